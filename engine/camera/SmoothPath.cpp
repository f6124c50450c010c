/*
 * Turns waypoints into one cubic per segment and a table of cumulative lengths, both built by the
 * first query after a change. A query converts its position to path units through that table,
 * finds the segment and evaluates the cubic in local space; world results then go through the
 * object's transform. Setters that change the curve drop the built data and refresh the debug
 * line, which samples the curve and so builds it again when shown.
 */
#include "engine/camera/SmoothPath.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/FieldVisitor.h"
#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"

namespace engine {

void SmoothPath::SetWaypoints(std::vector<Vector3> points) {
  waypoints_ = std::move(points);
  Invalidate();
}

void SmoothPath::SetLooped(bool looped) {
  looped_ = looped;
  Invalidate();
}

void SmoothPath::SetResolution(int samples) {
  // At least one sample per segment, because the table and both conversions divide or multiply by
  // this number.
  resolution_ = std::clamp(samples, 1, kMaxResolution);
  Invalidate();
}

void SmoothPath::SetDrawDebugLine(bool on) {
  drawDebugLine_ = on;
  UpdateDebugLine();
}

void SmoothPath::Invalidate() {
  built_ = false;
  UpdateDebugLine();
}

// Uniform Catmull-Rom: the tangent at a waypoint is half the chord between its neighbours; an open
// end borrows a mirrored neighbour, so a two-point path is a straight line at constant speed.
void SmoothPath::Build() const {
  built_ = true;
  segments_.clear();
  // The table starts with a single 0, so Length() can read its last entry even when fewer than two
  // waypoints leave no segments.
  distances_.assign(1, 0.0f);
  const int n = static_cast<int>(waypoints_.size());
  if (n < 2) return;
  auto point = [&](int i) {
    // The second modulo brings a negative index back into range: with four waypoints, -1 gives 3,
    // the last one.
    if (looped_) return waypoints_[static_cast<size_t>(((i % n) + n) % n)];
    if (i < 0) return waypoints_[0] * 2.0f - waypoints_[1];
    if (i >= n) return waypoints_[static_cast<size_t>(n - 1)] * 2.0f - waypoints_[static_cast<size_t>(n - 2)];
    return waypoints_[static_cast<size_t>(i)];
  };
  // A looped path has one segment more, from the last waypoint back to the first.
  const int count = looped_ ? n : n - 1;
  segments_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // For two points at 0 and 10 on an axis, an open path gets p0 = -10 and p3 = 20. That makes b
    // = 10 and both c and d = 0, so p(t) = 10t.
    Vector3 p0 = point(i - 1), p1 = point(i), p2 = point(i + 1), p3 = point(i + 2);
    segments_.push_back({p1, (p2 - p0) * 0.5f, (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * 0.5f,
                         (p1 * 3.0f - p0 - p2 * 3.0f + p3) * 0.5f});
  }
  distances_.reserve(static_cast<size_t>(count * resolution_ + 1));
  float total = 0.0f;
  // Sums straight chords between samples. Entry k belongs to path position k / resolution_: two
  // segments at resolution 20 give 41 entries, and entry 30 is position 1.5. The conversions below
  // rely on this layout.
  for (const Segment& s : segments_) {
    Vector3 previous = s.a;
    for (int k = 1; k <= resolution_; ++k) {
      float t = static_cast<float>(k) / static_cast<float>(resolution_);
      Vector3 p = s.a + (s.b + (s.c + s.d * t) * t) * t;
      total += Vector3::Distance(previous, p);
      distances_.push_back(total);
      previous = p;
    }
  }
}

float SmoothPath::Length() const {
  if (!built_) Build();
  return distances_.back();
}

float SmoothPath::MaxPathPosition() const {
  if (!built_) Build();
  return static_cast<float>(segments_.size());
}

float SmoothPath::Standardize(float position, PathUnits units) const {
  float end = units == PathUnits::Normalized ? 1.0f
              : units == PathUnits::Distance ? Length()
                                             : MaxPathPosition();
  // An empty range or a position that is infinite or not a number becomes 0, so nothing unusable
  // reaches the table lookups.
  if (!(end > 0.0f) || !std::isfinite(position)) return 0.0f;
  if (looped_) {
    float wrapped = Repeat(position, end);
    // On a loop the end is the same place as the start, so it is reported as 0.
    return wrapped >= end ? 0.0f : wrapped;
  }
  return Clamp(position, 0.0f, end);
}

// Goes through the distance table, since equal steps in path units are not equal distances. At
// resolution 20, a distance halfway between entries 24 and 25 gives (24 + 0.5) / 20 = 1.225.
float SmoothPath::ToPathUnits(float position, PathUnits from) const {
  if (from == PathUnits::PathUnits) return Standardize(position, from);
  float distance = from == PathUnits::Distance ? Standardize(position, from) : Standardize(position, from) * Length();
  if (!built_) Build();
  if (distances_.size() < 2) return 0.0f;
  // First sample at or beyond the distance; the place between it and the one before is linear.
  auto it = std::lower_bound(distances_.begin() + 1, distances_.end(), distance);
  if (it == distances_.end()) return MaxPathPosition();
  size_t k = static_cast<size_t>(it - distances_.begin());
  float d0 = distances_[k - 1], d1 = distances_[k];
  // Waypoints at the same place can give two equal entries; the test avoids dividing by zero
  // there.
  float f = d1 > d0 ? (distance - d0) / (d1 - d0) : 0.0f;
  return (static_cast<float>(k - 1) + f) / static_cast<float>(resolution_);
}

float SmoothPath::FromPathUnits(float pathPosition, PathUnits to) const {
  float p = Standardize(pathPosition, PathUnits::PathUnits);
  if (to == PathUnits::PathUnits) return p;
  if (!built_) Build();
  if (distances_.size() < 2) return 0.0f;
  float scaled = p * static_cast<float>(resolution_);
  // Capped so that entry k + 1 exists. At the end of a two-segment path with resolution 20, scaled
  // is 40 and k is held at 39, so the blend factor of 1 picks entry 40.
  size_t k = std::min(static_cast<size_t>(scaled), distances_.size() - 2);
  float distance = LerpUnclamped(distances_[k], distances_[k + 1], scaled - static_cast<float>(k));
  if (to == PathUnits::Distance) return distance;
  return Length() > 0.0f ? distance / Length() : 0.0f;
}

const SmoothPath::Segment* SmoothPath::Locate(float pathPosition, float& t) const {
  if (!built_) Build();
  if (segments_.empty()) return nullptr;
  float p = std::max(pathPosition, 0.0f);
  // The very end belongs to the last segment: position 2 on two segments gives index 1 with t = 1.
  size_t i = std::min(static_cast<size_t>(p), segments_.size() - 1);
  t = Clamp01(p - static_cast<float>(i));
  return &segments_[i];
}

Vector3 SmoothPath::EvaluateLocalPosition(float position, PathUnits units) const {
  float t = 0.0f;
  const Segment* s = Locate(ToPathUnits(position, units), t);
  // With no segments a lone waypoint is the whole path, and an empty path sits at the local
  // origin.
  if (!s) return waypoints_.empty() ? Vector3::Zero() : waypoints_[0];
  return s->a + (s->b + (s->c + s->d * t) * t) * t;
}

Vector3 SmoothPath::EvaluatePosition(float position, PathUnits units) const {
  return GetTransform().TransformPoint(EvaluateLocalPosition(position, units));
}

Vector3 SmoothPath::EvaluateTangent(float position, PathUnits units) const {
  float t = 0.0f;
  const Segment* s = Locate(ToPathUnits(position, units), t);
  if (!s) return Vector3::Zero();
  // The cubic's derivative, b + 2ct + 3dt^2. Its length varies along the curve, so only the
  // direction is kept.
  Vector3 local = s->b + (s->c * 2.0f + s->d * (3.0f * t)) * t;
  return GetTransform().TransformVector(local).Normalized();
}

Quaternion SmoothPath::EvaluateOrientation(float position, PathUnits units) const {
  Vector3 forward = EvaluateTangent(position, units);
  // Without a direction of travel there is nothing to look along, so the object's own rotation is
  // used.
  if (forward == Vector3::Zero()) return GetTransform().Rotation();
  return Quaternion::LookRotation(forward, GetTransform().Up());
}

void SmoothPath::OnEnable() {
  woken_ = true;
  UpdateDebugLine();
}

// The line lies in local space, so it moves with the path and is rebuilt only when the curve changes.
void SmoothPath::UpdateDebugLine() {
  // Until the first OnEnable no renderer is looked up or added, so setting the path up beforehand
  // leaves the object's components alone.
  if (!woken_) return;
  if (!drawDebugLine_) {
    // Only a line this path drew is hidden; a line the path never filled is someone else's.
    if (LineRenderer* drawn = line_.Get()) drawn->SetEnabled(false);
    return;
  }
  LineRenderer* line = Object().GetComponent<LineRenderer>();
  // Only a renderer added here gets the material, widths and colours; one already on the object
  // keeps its own.
  if (!line) {
    line = &Object().AddComponent<LineRenderer>();
    line->SetSharedMaterial(std::make_shared<Material>("Unlit"));
    line->SetStartWidth(0.06f);
    line->SetEndWidth(0.06f);
    line->SetStartColor(Color(1.0f, 0.85f, 0.2f, 1.0f));
    line->SetEndColor(Color(1.0f, 0.85f, 0.2f, 1.0f));
  }
  line_.Reset(line);
  line->SetEnabled(true);
  line->SetUseWorldSpace(false);
  line->SetLoop(looped_);
  std::vector<Vector3> points;
  const float end = MaxPathPosition();
  // Twelve steps per segment: two segments give 25 points when open and 24 when looped. Without
  // segments there are no steps and a single point is set.
  const int steps = static_cast<int>(end) * 12;
  for (int k = 0; k <= steps; ++k) {
    // A looped line closes itself, so its last sample would double the first.
    if (looped_ && k == steps && steps > 0) break;
    float t = steps > 0 ? end * static_cast<float>(k) / static_cast<float>(steps) : 0.0f;
    points.push_back(EvaluateLocalPosition(t, PathUnits::PathUnits));
  }
  line->SetPositions(std::move(points));
}

void SmoothPath::Visit(FieldVisitor& v) {
  v.Field("waypoints", waypoints_);
  v.Field("looped", looped_);
  v.Field("resolution", resolution_);
  v.Field("drawDebugLine", drawDebugLine_);
  if (v.IsReading()) {
    if (waypoints_.size() < 2)
      v.ReportError("waypoints", "a path needs at least two points, found " + std::to_string(waypoints_.size()));
    if (resolution_ < 1 || resolution_ > kMaxResolution) {
      v.ReportError("resolution", "must be from 1 to " + std::to_string(kMaxResolution));
      // Corrected even after the error is reported, because building the table divides by it.
      resolution_ = std::clamp(resolution_, 1, kMaxResolution);
    }
    // Fields were written directly, past the setters, so the built data must be dropped here.
    built_ = false;
  }
}

}  // namespace engine
