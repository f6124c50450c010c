// A panel on the win screen that hands over to the screen's main part when its control is pressed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
}

namespace Assets::Project::Scripts::UI {

class SuitProgressView : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::CanvasGroup> mainWinPart;

  void Switch();
  void Visit(engine::FieldVisitor& v) override;
};

}  // namespace Assets::Project::Scripts::UI
