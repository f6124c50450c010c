// Moves its object along a smooth path at a steady speed in distance units, optionally turned along
// the path. A plain mover for carts, props and camera dollies; the hero's flight has its own logic.
#pragma once

#include "engine/camera/SmoothPath.h"
#include "engine/core/Component.h"

namespace engine {

class PathFollower : public Component {
 public:
  SmoothPath* Path() const { return path_.Get(); }
  void SetPath(SmoothPath* path) { path_.Reset(path); }
  float Speed() const { return speed_; }
  void SetSpeed(float unitsPerSecond) { speed_ = unitsPerSecond; }
  // Distance travelled along the path; on a looped path it stays within one lap.
  float Distance() const { return distance_; }
  void SetDistance(float distance);
  bool OrientToPath() const { return orientToPath_; }
  void SetOrientToPath(bool on) { orientToPath_ = on; }

  void OnEnable() override;
  void OnFrame() override;
  // Designer fields: path, speed, distance (where it starts), orientToPath.
  void Visit(FieldVisitor& v) override;

 private:
  void Place();

  Ref<SmoothPath> path_;
  float speed_ = 5.0f;
  float distance_ = 0.0f;
  bool orientToPath_ = true;
};

}  // namespace engine
