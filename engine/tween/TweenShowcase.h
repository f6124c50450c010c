// The "TweenDemo" scene's moving parts: each object shows one kind of tween, started on its first
// frame and looping for ever. A world without a tween system gets one with its first showcase.
#pragma once

#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

namespace engine {

// Banner, Fill and Fade act on the interface: the object's rect transform, image or canvas group.
enum class TweenShowcaseKind : uint8_t { Bob, Punch, Spin, Pulse, Tint, Sequence, Banner, Fill, Fade };

class TweenShowcase : public Component {
 public:
  void Visit(FieldVisitor& v) override;
  void OnCreate() override;
  void OnFirstFrame() override;

  TweenShowcaseKind kind = TweenShowcaseKind::Bob;
  float amount = 1;
  float duration = 1;
  Color color = Color::White();
};

}  // namespace engine

SKYRAIL_ENUM(engine::TweenShowcaseKind, Bob, Punch, Spin, Pulse, Tint, Sequence, Banner, Fill, Fade);
