// Smooth paths: a curve through waypoints given in the object's local space, with tangents chosen
// automatically from the neighbouring points, open or looped. Positions along it are measured in
// path units (0 at the first waypoint, 1 at the second, ...), in distance units or normalised 0..1.
// Past the end an open path clamps and a looped one wraps. Flyers, cameras and carts follow it.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

class LineRenderer;

enum class PathUnits { PathUnits, Distance, Normalized };

class SmoothPath : public Component {
 public:
  const std::vector<Vector3>& Waypoints() const { return waypoints_; }
  void SetWaypoints(std::vector<Vector3> points);
  bool Looped() const { return looped_; }
  void SetLooped(bool looped);
  // Samples per segment in the distance table; more is more exact and slower to build.
  static constexpr int kMaxResolution = 1000;
  int Resolution() const { return resolution_; }
  void SetResolution(int samples);
  // Shows the curve through a LineRenderer on this object (one is added when there is none).
  bool DrawDebugLine() const { return drawDebugLine_; }
  void SetDrawDebugLine(bool on);

  // Length in distance units: the object's local units (paths are placed unscaled).
  float Length() const;
  // The last position in path units: the number of segments.
  float MaxPathPosition() const;
  // A position clamped (open) or wrapped (looped) into 0..end of its units.
  float Standardize(float position, PathUnits units) const;
  float ToPathUnits(float position, PathUnits from) const;
  float FromPathUnits(float pathPosition, PathUnits to) const;

  Vector3 EvaluateLocalPosition(float position, PathUnits units = PathUnits::Distance) const;
  Vector3 EvaluatePosition(float position, PathUnits units = PathUnits::Distance) const;
  // Unit direction of travel in world space (zero on a path of one point).
  Vector3 EvaluateTangent(float position, PathUnits units = PathUnits::Distance) const;
  // Forward along the tangent, up as close to the object's up as it can be.
  Quaternion EvaluateOrientation(float position, PathUnits units = PathUnits::Distance) const;

  void OnEnable() override;
  // Designer fields: waypoints (at least two), looped, resolution, drawDebugLine.
  void Visit(FieldVisitor& v) override;

 private:
  struct Segment {
    Vector3 a, b, c, d;  // p(t) = a + b t + c t^2 + d t^3, t in 0..1
  };
  void Invalidate();
  void Build() const;
  // Splits a path-unit position into a segment index and the place inside it.
  const Segment* Locate(float pathPosition, float& t) const;
  void UpdateDebugLine();

  std::vector<Vector3> waypoints_;
  bool looped_ = false;
  int resolution_ = 20;
  bool drawDebugLine_ = false;
  bool woken_ = false;
  Ref<LineRenderer> line_;  // the line this path drew on (its own, or one the designer styled)

  mutable bool built_ = false;
  mutable std::vector<Segment> segments_;
  mutable std::vector<float> distances_;  // cumulative length at every 1/resolution of a path unit
};

}  // namespace engine

SKYRAIL_ENUM(engine::PathUnits, PathUnits, Distance, Normalized);
