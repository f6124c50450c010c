/*
 * Runs once per late frame: it notes whether someone else moved the camera, updates the virtual
 * cameras, picks one, blends if the pick changed, and writes the result to the transform and
 * Camera. Because it overwrites the same transform that holds the camera's own pose, it keeps that
 * pose separately and compares the transform with its last write to tell the two apart. When no
 * virtual camera is left and no blend runs, it restores the own pose and stops writing.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace engine {

float CameraBlend::Weight(float elapsed) const {
  // A full weight at once also avoids dividing by a zero time.
  if (style == BlendStyle::Cut || time <= 0.0f) return 1.0f;
  float t = Clamp01(elapsed / time);
  // The eased curve starts and ends with zero slope: t = 0.25 gives 0.0625 × 2.5 = 0.156.
  return style == BlendStyle::Linear ? t : t * t * (3.0f - 2.0f * t);
}

void CameraBlend::Visit(FieldVisitor& v) {
  v.Field("style", style);
  v.Field("time", time);
  if (v.IsReading() && time < 0.0f) v.ReportError("time", "must not be negative");
}

void CameraBrain::OnCreate() {
  // Has to precede AdoptOwnPose, which reads the field of view through camera_.
  camera_.Reset(GetComponent<Camera>());
  AdoptOwnPose();
}

VirtualCamera* CameraBrain::Choose() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : VirtualCamera::Live()) {
    if (&c->Object().GetWorld() != &Object().GetWorld() || !c->IsActiveAndEnabled()) continue;
    // With >= the later entry in Live() wins among equal priorities.
    if (!best || c->Priority() >= best->Priority()) best = c;
  }
  return best;
}

void CameraBrain::AdoptOwnPose() {
  const Transform& t = GetTransform();
  ownPosition_ = t.LocalPosition();
  ownRotation_ = t.LocalRotation();
  if (Camera* c = camera_.Get()) ownFieldOfView_ = c->FieldOfView();
}

CameraState CameraBrain::OwnState() const {
  const Transform* parent = GetTransform().Parent();
  CameraState state;
  // The own pose is stored in local space, so it follows a moving parent even while a virtual
  // camera is shown.
  state.position = parent ? parent->TransformPoint(ownPosition_) : ownPosition_;
  state.rotation = parent ? parent->Rotation() * ownRotation_ : ownRotation_;
  state.fieldOfView = ownFieldOfView_;
  return state;
}

void CameraBrain::Write(const CameraState& state) {
  Transform& t = GetTransform();
  t.SetPositionAndRotation(state.position, state.rotation);
  // Read back rather than copied from state: OnLateFrame compares exactly, and the conversion to
  // local space can round.
  writtenPosition_ = t.LocalPosition();
  writtenRotation_ = t.LocalRotation();
  if (Camera* c = camera_.Get()) {
    c->SetFieldOfView(state.fieldOfView);
    writtenFieldOfView_ = c->FieldOfView();
  }
  wrote_ = true;
}

void CameraBrain::OnLateFrame() {
  const float dt = ignoreTimeScale_ ? Time::UnscaledDeltaTime() : Time::DeltaTime();
  const Transform& t = GetTransform();
  Camera* camera = camera_.Get();
  // Each part on its own: a controller that pins only the position keeps the own rotation.
  if (!wrote_ || t.LocalPosition() != writtenPosition_) ownPosition_ = t.LocalPosition();
  if (!wrote_ || t.LocalRotation() != writtenRotation_) ownRotation_ = t.LocalRotation();
  if (camera && (!wrote_ || camera->FieldOfView() != writtenFieldOfView_)) ownFieldOfView_ = camera->FieldOfView();
  if (!started_) output_ = OwnState();

  for (VirtualCamera* c : VirtualCamera::Live())
    if (&c->Object().GetWorld() == &Object().GetWorld() && c->IsActiveAndEnabled()) c->UpdatePose(dt);

  VirtualCamera* next = Choose();
  if (next != active_.Get()) {
    VirtualCamera* outgoing = active_.Get();
    active_.Reset(next);
    // Kept as the start in case the source is not live, as when one blend interrupts another.
    from_ = output_;
    // A camera destroyed while shown leaves no live source: the picture it left is the start.
    fromKind_ = blending_ ? From::Snapshot : outgoing ? From::Camera : hadActive_ ? From::Snapshot : From::Own;
    fromCamera_.Reset(outgoing);
    hadActive_ = next != nullptr;
    // The first view of a scene is not blended into from wherever the camera was placed.
    blend_ = (!started_ || cutRequested_) ? CameraBlend{BlendStyle::Cut, 0.0f} : defaultBlend_;
    blendElapsed_ = 0.0f;
    // False for a cut or a zero time, so the new view shows this very frame.
    blending_ = blend_.Weight(0.0f) < 1.0f;
    cutRequested_ = false;
    if (next || outgoing) onCameraActivated.Invoke(next, outgoing);
  } else if (cutRequested_) {
    blending_ = false;
    cutRequested_ = false;
  }
  started_ = true;

  CameraState target = next ? next->State() : OwnState();
  if (blending_) {
    // Time counts from the first frame: with a 1 s linear blend and dt 0.1, that frame already
    // shows weight 0.1.
    blendElapsed_ += dt;
    float w = blend_.Weight(blendElapsed_);
    if (w >= 1.0f) blending_ = false;
    // If the outgoing camera is destroyed midway, from_ keeps its last state and the blend goes
    // on.
    if (fromKind_ == From::Camera && fromCamera_) from_ = fromCamera_->State();
    if (fromKind_ == From::Own) from_ = OwnState();
    output_ = blending_ ? CameraState::Lerp(from_, target, w) : target;
  } else {
    output_ = target;
  }

  if (!next && !blending_) {
    // Back on its own transform: hand the pose back once and stop writing.
    if (wrote_) {
      Transform& own = GetTransform();
      own.SetLocalPositionAndRotation(ownPosition_, ownRotation_);
      if (camera) camera->SetFieldOfView(ownFieldOfView_);
      wrote_ = false;
    }
    return;
  }
  Write(output_);
}

void CameraBrain::Visit(FieldVisitor& v) {
  v.Field("defaultBlend", defaultBlend_);
  v.Field("ignoreTimeScale", ignoreTimeScale_);
}

}  // namespace engine
