// An interface graphic that draws nothing and still catches touches.
#pragma once

#include "engine/ui/Graphic.h"

namespace Orvik::Runtime::InterfaceSystem {

class NonDrawingGraphic : public engine::Graphic {
 public:
  void Populate(engine::UiMesh& mesh, float alpha) override;
};

}  // namespace Orvik::Runtime::InterfaceSystem
