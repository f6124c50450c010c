// The loading screen that covers scene loads. One instance lives for the whole run (kept across
// scene loads); a later copy removes itself. It shows itself when made and stays up until Hide().
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class Canvas;
class RectTransform;
}

namespace Skyrail::UI {

class LoadingCanvas : public engine::Component {
 public:
  engine::Ref<engine::Canvas> canvas;
  // The dot that slides along the bar while the screen is up (optional).
  engine::Ref<engine::RectTransform> slider;
  float slideDistance = 300;

  static LoadingCanvas* Instance();
  void Show();
  void Hide();
  bool Shown() const;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Tween slide_;
};

}  // namespace Skyrail::UI
