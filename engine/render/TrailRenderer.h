// A trail left by a moving object (jet streams, sword swishes): the transform's world positions
// recorded over time, drawn as a camera-facing strip from the newest point to the oldest. Points
// older than Time() seconds drop off; width and colour run over a point's age (0 new, 1 oldest).
#pragma once

#include <vector>

#include "engine/render/RibbonRenderer.h"

namespace engine {

// Width and colour run over a point's age: start is the newest, end the oldest.
class TrailRenderer : public RibbonRenderer {
 public:
  TrailRenderer();

  // Seconds a point lives.
  float Time() const { return time_; }
  void SetTime(float seconds) { time_ = seconds; }
  // A new point is recorded once the object has moved this far from the last one.
  float MinVertexDistance() const { return minVertexDistance_; }
  void SetMinVertexDistance(float d) { minVertexDistance_ = d; }
  // While false no points are added; the recorded ones still age and drop off.
  bool Emitting() const { return emitting_; }
  void SetEmitting(bool on) { emitting_ = on; }

  // Recorded points, oldest first (the object's current position is drawn as the head besides).
  int PositionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;
  // Forgets every point (after a teleport, or when an object comes back from a pool).
  void Clear() { points_.clear(); }
  // Ages the points and records the transform at `now` (seconds of scaled time); OnLateFrame
  // calls it with the world's time.
  void Record(double now);

  const Mesh& BuildMesh(const RibbonView& view) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;
  Bounds WorldBounds() const override;
  // Designer fields: time, minVertexDistance, emitting, startWidth, endWidth, widthCurve,
  // widthMultiplier, colorGradient, textureMode, alignment, and the renderer's (materials).
  void Visit(FieldVisitor& v) override;

 protected:
  bool HasStrip() const override { return !points_.empty(); }

 private:
  struct TrailPoint {
    Vector3 position;
    double time = 0;
  };

  float time_ = 5.0f;
  float minVertexDistance_ = 0.1f;
  bool emitting_ = true;

  std::vector<TrailPoint> points_;
  double now_ = 0;
  std::vector<float> ages_;
};

}  // namespace engine
