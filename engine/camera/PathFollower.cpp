/*
 * Adds speed times frame time to a distance and puts the object at that point of the path.
 * Enabling, setting the distance and each frame all end in the same placement step.
 */
#include "engine/camera/PathFollower.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/RefField.h"

namespace engine {

void PathFollower::SetDistance(float distance) {
  distance_ = distance;
  Place();
}

void PathFollower::OnEnable() { Place(); }

void PathFollower::OnFrame() {
  distance_ += speed_ * Time::DeltaTime();
  Place();
}

void PathFollower::Place() {
  SmoothPath* path = path_.Get();
  // Without a path the object stays where it is, though the frame step still adds to the distance.
  if (!path) return;
  // Kept within the path's range so a long run does not lose float precision.
  distance_ = path->Standardize(distance_, PathUnits::Distance);
  Transform& t = GetTransform();
  if (orientToPath_)
    t.SetPositionAndRotation(path->EvaluatePosition(distance_), path->EvaluateOrientation(distance_));
  else
    t.SetPosition(path->EvaluatePosition(distance_));
}

void PathFollower::Visit(FieldVisitor& v) {
  v.Field("path", path_);
  v.Field("speed", speed_);
  v.Field("distance", distance_);
  v.Field("orientToPath", orientToPath_);
}

}  // namespace engine
