/*
 * Keeps a list of the enabled cameras and moves each one: first the damped follow, then the damped
 * turn, which aims from the place just reached. The pose lives in the object's transform; State()
 * copies it out with the field of view and look point, and Lerp blends two such copies. UpdatePose
 * must run before State() for the copy to show the current frame.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/RefField.h"

namespace engine {

namespace {
// Created on first use, so the order in which static objects are constructed does not matter. It
// holds plain pointers, so a camera must leave it before it is gone.
std::vector<VirtualCamera*>& List() {
  static std::vector<VirtualCamera*> list;
  return list;
}

// The share of the remaining gap to close this frame: 95% of it over `seconds`, whatever the frame rate.
float DampingStep(float seconds, float dt) {
  // Zero seconds means no damping: the whole gap closes at once, and the division below is
  // avoided.
  if (seconds <= 0.0f) return 1.0f;
  // With seconds = 1, a step of 0.5 leaves e^-1.5, about 22% of the gap. Two such steps leave
  // about 5%, the same as a single step of 1.
  return 1.0f - std::exp(-3.0f * dt / seconds);
}
}  // namespace

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
  CameraState out;
  out.position = Vector3::LerpUnclamped(a.position, b.position, t);
  out.rotation = Quaternion::SlerpUnclamped(a.rotation, b.rotation, t);
  out.fieldOfView = LerpUnclamped(a.fieldOfView, b.fieldOfView, t);
  // When both cameras have a look point, the blend aims at the point between them instead of using
  // the blended rotation.
  if (a.hasLookPoint && b.hasLookPoint) {
    out.hasLookPoint = true;
    out.lookPoint = Vector3::LerpUnclamped(a.lookPoint, b.lookPoint, t);
    Vector3 forward = out.lookPoint - out.position;
    // World up: two level cameras blend without rolling the horizon.
    if (forward.SqrMagnitude() > 1e-8f) out.rotation = Quaternion::LookRotation(forward, Vector3::Up());
  }
  return out;
}

const std::vector<VirtualCamera*>& VirtualCamera::Live() { return List(); }

VirtualCamera::~VirtualCamera() {
  // Covers a camera destroyed while still listed; otherwise the list would keep a dangling
  // pointer.
  if (listed_) std::erase(List(), this);
}

void VirtualCamera::OnEnable() {
  if (!listed_) List().push_back(this);
  listed_ = true;
  // The first update after enabling jumps straight to the wanted pose instead of gliding from
  // wherever the object was.
  snap_ = true;
}

void VirtualCamera::OnDisable() {
  if (listed_) std::erase(List(), this);
  listed_ = false;
}

void VirtualCamera::UpdatePose(float dt) {
  // Once a frame, however many brains look at this camera.
  const int64_t frame = Time::FrameCount();
  // A pending snap gets through, so a camera enabled again in a frame it was already updated in
  // still jumps.
  if (frame == updatedFrame_ && !snap_) return;
  updatedFrame_ = frame;
  Transform& t = GetTransform();
  Vector3 position = t.Position();
  if (Transform* target = follow_.Get()) {
    // In target space the offset turns with the target, staying behind its back for instance;
    // otherwise it keeps to the world axes.
    Vector3 offset = followSpace_ == FollowSpace::Target ? target->Rotation() * followOffset_ : followOffset_;
    Vector3 wanted = target->Position() + offset;
    position = snap_ ? wanted : Vector3::LerpUnclamped(position, wanted, DampingStep(followDamping_, dt));
    t.SetPosition(position);
  }
  if (Transform* target = lookAt_.Get()) {
    Vector3 toTarget = target->Position() - position;
    // A target on the camera has no direction to look in; keep the last rotation.
    if (toTarget.SqrMagnitude() > 1e-8f) {
      Quaternion wanted = Quaternion::LookRotation(toTarget);
      t.SetRotation(snap_ ? wanted : Quaternion::Slerp(t.Rotation(), wanted, DampingStep(lookAtDamping_, dt)));
    }
  }
  snap_ = false;
}

CameraState VirtualCamera::State() const {
  const Transform& t = GetTransform();
  CameraState state;
  state.position = t.Position();
  state.rotation = t.Rotation();
  state.fieldOfView = fieldOfView_;
  if (const Transform* target = lookAt_.Get()) {
    state.hasLookPoint = true;
    // The target's own position, which a damped rotation may not have caught up with yet.
    state.lookPoint = target->Position();
  }
  return state;
}

void VirtualCamera::Visit(FieldVisitor& v) {
  v.Field("priority", priority_);
  v.Field("fieldOfView", fieldOfView_);
  v.Field("follow", follow_);
  v.Field("followOffset", followOffset_);
  v.Field("followSpace", followSpace_);
  v.Field("followDamping", followDamping_);
  v.Field("lookAt", lookAt_);
  v.Field("lookAtDamping", lookAtDamping_);
  if (v.IsReading()) {
    if (!(fieldOfView_ > 0.0f && fieldOfView_ < 180.0f)) v.ReportError("fieldOfView", "must be between 0 and 180 degrees");
    if (followDamping_ < 0.0f) v.ReportError("followDamping", "must not be negative");
    if (lookAtDamping_ < 0.0f) v.ReportError("lookAtDamping", "must not be negative");
  }
}

}  // namespace engine
