// A short shake of the camera it sits on, added after everything that places the camera (its
// controller and brain) as an offset, and taken away again: the framing code never sees it. A
// write by anyone else since the last shaken frame becomes the new place to shake about.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

class CameraShake : public engine::Component {
 public:
  // After the camera brain (1000), so the shake rides on the finished pose.
  static constexpr int WakeOrder = 1100;

  static CameraShake* Instance() { return instance_.Get(); }

  // Shakes by up to `amplitude` metres, dying away over `seconds` of real time; a weaker shake
  // while a stronger one runs changes nothing.
  void Shake(float amplitude, float seconds);
  bool Shaking() const { return left_ > 0; }
  engine::Vector3 Offset() const { return applied_; }

  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnLateFrame() override;

 private:
  void Restore();

  float amplitude_ = 0;
  float duration_ = 0;
  float left_ = 0;
  uint32_t noise_ = 0x9E3779B9u;  // its own numbers: a shake moves none of the game's
  engine::Vector3 applied_{};
  engine::Vector3 written_{};
  bool wrote_ = false;

  static inline engine::Ref<CameraShake> instance_;
};
