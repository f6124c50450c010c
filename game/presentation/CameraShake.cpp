#include "game/presentation/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"

namespace {
float Next(uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return static_cast<float>(x) / 2147483648.0f - 1.0f;  // -1 .. 1
}
}  // namespace

void CameraShake::OnCreate() { instance_.Reset(this); }

void CameraShake::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset(nullptr);
}

void CameraShake::OnDisable() { Restore(); }

void CameraShake::Shake(float amplitude, float seconds) {
  if (!(amplitude > 0) || !(seconds > 0)) return;
  // What is left of the running shake, against the new one.
  const float now = duration_ > 0 ? amplitude_ * (left_ / duration_) : 0;
  if (amplitude <= now) return;
  amplitude_ = amplitude;
  duration_ = seconds;
  left_ = seconds;
  engine::trace::Write("feedback", "CameraShake.Shake", engine::trace::Args().Add(amplitude).Add(seconds));
}

void CameraShake::Restore() {
  if (!wrote_) return;
  engine::Transform& t = GetTransform();
  // Moved by someone else since: their place stands.
  if ((t.Position() - written_).SqrMagnitude() < 1e-10f) t.SetPosition(t.Position() - applied_);
  applied_ = {};
  wrote_ = false;
}

void CameraShake::OnLateFrame() {
  engine::Transform& t = GetTransform();
  engine::Vector3 base = t.Position();
  if (wrote_ && (base - written_).SqrMagnitude() < 1e-10f) base = base - applied_;
  if (left_ <= 0) {
    if (wrote_) t.SetPosition(base);
    applied_ = {};
    wrote_ = false;
    return;
  }
  const float dt = engine::Time::UnscaledDeltaTime();
  left_ = std::max(0.0f, left_ - dt);
  const float strength = amplitude_ * (left_ / duration_) * (left_ / duration_);
  // A quick jitter: a fresh direction every frame, smoothed a little with the last; little along x,
  // which is depth in the side view.
  const engine::Vector3 jitter{Next(noise_) * 0.3f, Next(noise_), Next(noise_)};
  applied_ = (applied_ * 0.35f + jitter * 0.65f) * strength;
  written_ = base + applied_;
  t.SetPosition(written_);
  wrote_ = true;
}
