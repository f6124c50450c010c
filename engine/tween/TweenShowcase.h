// The "TweenDemo" scene's moving parts: each object shows one kind of tween, started on its first
// frame and looping for ever. Where the app made no tween system the showcases share one of their own.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

namespace engine {

class TweenSystem;

// Banner, Fill and Fade act on the interface: the object's rect transform, image or canvas group.
enum class TweenShowcaseKind : uint8_t { Bob, Punch, Spin, Pulse, Tint, Sequence, Banner, Fill, Fade };

class TweenShowcase : public Component {
 public:
  void Visit(FieldVisitor& v) override;
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDestroy() override;

  TweenShowcaseKind kind = TweenShowcaseKind::Bob;
  float amount = 1;
  float duration = 1;
  Color color = Color::White();

 private:
  std::shared_ptr<TweenSystem> ownSystem_;
};

}  // namespace engine

SKYRAIL_ENUM(engine::TweenShowcaseKind, Bob, Punch, Spin, Pulse, Tint, Sequence, Banner, Fill, Fade);
