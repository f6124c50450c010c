// Keeps interface canvases out of the way of an overlay drawn over the same screen (the store on
// the start screen): while the watched canvas is enabled, the listed canvases are switched off,
// and they come back when it closes. Only what it switched off is switched on again.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Canvas;
}

class UHideWhileShown : public engine::Component {
 public:
  engine::Ref<engine::Canvas> watched;
  std::vector<engine::Ref<engine::Canvas>> canvases;

  void Visit(engine::FieldVisitor& v) override;
  void OnLateFrame() override;

 private:
  bool hidden_ = false;
};
