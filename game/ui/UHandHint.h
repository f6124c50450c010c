// The pointing hand of a tutorial overlay: it moves by `move` and back, again and again, on real
// time, since the overlay it sits on may pause the game.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/tween/Tween.h"

class UHandHint : public engine::Component {
 public:
  // Reference units; a tap is a short move down, a drag a longer one sideways.
  engine::Vector2 move{0, -40};
  // Seconds of one way.
  float moveTime = 0.35f;

  void Visit(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Tween tween_;
  engine::Vector2 rest_{};
  bool hasRest_ = false;
};
