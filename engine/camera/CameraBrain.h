// The brain on the real camera: each frame, after every other late update, it moves the enabled
// virtual cameras toward their targets and puts the camera where the one with the highest priority
// is (the latest enabled wins a tie), blending from the old view when that one changes. With none
// enabled the camera keeps the pose its own transform gives it.
#pragma once

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/FieldVisitor.h"

namespace engine {

class Camera;

enum class BlendStyle { Cut, EaseInOut, Linear };

struct CameraBlend {
  BlendStyle style = BlendStyle::EaseInOut;
  float time = 1.0f;
  // The weight of the new view after `elapsed` seconds of the blend, 0..1.
  float Weight(float elapsed) const;
  void Visit(FieldVisitor& v);
};

class CameraBrain : public Component {
 public:
  // After the components that move targets and virtual cameras in their late update.
  static constexpr int WakeOrder = 1000;

  const CameraBlend& DefaultBlend() const { return defaultBlend_; }
  void SetDefaultBlend(CameraBlend blend) { defaultBlend_ = blend; }
  // Real time, so blends run on while the game is paused or slowed.
  bool IgnoreTimeScale() const { return ignoreTimeScale_; }
  void SetIgnoreTimeScale(bool on) { ignoreTimeScale_ = on; }

  // The next change of view (or the blend running now) completes at once.
  void Cut() { cutRequested_ = true; }

  // The virtual camera shown (or blended to); null when the camera is on its own transform.
  VirtualCamera* ActiveVirtualCamera() const { return active_.Get(); }
  bool IsBlending() const { return blending_; }
  // What the camera shows now.
  const CameraState& Output() const { return output_; }

  // (incoming, outgoing): either may be null, which means the camera's own transform.
  Event<VirtualCamera*, VirtualCamera*> onCameraActivated{"CameraBrain.CameraActivated"};

  void OnCreate() override;
  void OnLateFrame() override;
  // Designer fields: defaultBlend {style, time}, ignoreTimeScale.
  void Visit(FieldVisitor& v) override;

 private:
  VirtualCamera* Choose() const;
  CameraState OwnState() const;
  void AdoptOwnPose();
  void Write(const CameraState& state);

  CameraBlend defaultBlend_;
  bool ignoreTimeScale_ = false;

  Ref<Camera> camera_;
  Ref<VirtualCamera> active_;
  bool hadActive_ = false;  // active_ was set, even if that camera is gone since
  bool started_ = false;
  bool cutRequested_ = false;
  bool blending_ = false;
  float blendElapsed_ = 0.0f;
  CameraBlend blend_;
  // Where a blend comes from: the outgoing camera, live (a disabled camera still answers with its
  // last pose and its target's place), the own pose, live, or, for a blend that cut into another
  // blend, the picture at that moment.
  enum class From { Snapshot, Camera, Own };
  From fromKind_ = From::Snapshot;
  Ref<VirtualCamera> fromCamera_;
  CameraState from_;
  CameraState output_;
  // The pose the camera's own transform gives it, and what the brain last wrote over it: a
  // transform that no longer holds what the brain wrote was moved by someone else, whose pose it is.
  bool wrote_ = false;
  Vector3 ownPosition_, writtenPosition_;
  Quaternion ownRotation_, writtenRotation_;
  float ownFieldOfView_ = 60.0f, writtenFieldOfView_ = 60.0f;
};

}  // namespace engine

SKYRAIL_ENUM(engine::BlendStyle, Cut, EaseInOut, Linear);
