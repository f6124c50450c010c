// A debug label of the measured frame rate (the render-scale manager's windows, no level logic):
// the whole number, green above 30 frames a second, yellow at 30 and below. Release builds do not
// show it: the label removes its object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Label;
}

class UFPS : public engine::Component {
 public:
  static constexpr float kGreenAbove = 30;

  int frameCount = 0;
  double dt = 0;
  float fps = 0;
  float updateRate = 1;
  engine::Ref<engine::Label> txt;

  // The text and colour shown for a rate.
  static void Show(engine::Label& label, float fps);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFrame() override;
};
