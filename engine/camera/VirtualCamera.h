// Virtual cameras: places the real camera can be put, each with a priority and a field of view.
// The pose is the object's own transform, which follow and look-at targets move with damping. The
// CameraBrain on the real camera moves them and blends between them; a virtual camera draws nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

// What the real camera takes from a virtual one, and what blends between two.
struct CameraState {
  Vector3 position;
  Quaternion rotation;
  float fieldOfView = 60.0f;
  // What the camera looks at, when it has a look-at target.
  bool hasLookPoint = false;
  Vector3 lookPoint;
  // Between two cameras that both look at something, the blend looks at the blended point (level,
  // without roll), so a subject both keep in view stays in view; otherwise the rotations slerp.
  static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

// How the follow offset is read: along world axes, or turning with the target.
enum class FollowSpace { World, Target };

class VirtualCamera : public Component {
 public:
  // Enabled virtual cameras on active objects, in the order they were enabled.
  static const std::vector<VirtualCamera*>& Live();

  int Priority() const { return priority_; }
  void SetPriority(int priority) { priority_ = priority; }
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }

  Transform* Follow() const { return follow_.Get(); }
  void SetFollow(Transform* target) { follow_.Reset(target); }
  Vector3 FollowOffset() const { return followOffset_; }
  void SetFollowOffset(Vector3 offset) { followOffset_ = offset; }
  FollowSpace GetFollowSpace() const { return followSpace_; }
  void SetFollowSpace(FollowSpace space) { followSpace_ = space; }
  // Seconds to close most (95%) of the gap to the target; 0 sticks to it.
  float FollowDamping() const { return followDamping_; }
  void SetFollowDamping(float seconds) { followDamping_ = seconds; }
  Transform* LookAt() const { return lookAt_.Get(); }
  void SetLookAt(Transform* target) { lookAt_.Reset(target); }
  float LookAtDamping() const { return lookAtDamping_; }
  void SetLookAtDamping(float seconds) { lookAtDamping_ = seconds; }

  // Moves the pose toward the targets by dt seconds of damping; the first update after enabling
  // lands on them, so a camera never swings in from where it was left.
  void UpdatePose(float dt);
  CameraState State() const;

  void OnEnable() override;
  void OnDisable() override;
  ~VirtualCamera() override;
  // Designer fields: priority, fieldOfView, follow, followOffset, followSpace, followDamping,
  // lookAt, lookAtDamping.
  void Visit(FieldVisitor& v) override;

 private:
  int priority_ = 10;
  float fieldOfView_ = 60.0f;
  Ref<Transform> follow_;
  Vector3 followOffset_{0.0f, 0.0f, -10.0f};
  FollowSpace followSpace_ = FollowSpace::World;
  float followDamping_ = 0.5f;
  Ref<Transform> lookAt_;
  float lookAtDamping_ = 0.2f;
  bool snap_ = true;
  int64_t updatedFrame_ = -1;
  bool listed_ = false;
};

}  // namespace engine

SKYRAIL_ENUM(engine::FollowSpace, World, Target);
