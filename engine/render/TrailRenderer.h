// A trail left by a moving object (jet streams, sword swishes): the transform's world positions
// recorded over time, drawn as a camera-facing strip from the newest point to the oldest. Points
// older than Time() seconds drop off; width and colour run over a point's age (0 new, 1 oldest).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/RibbonBuilder.h"

namespace engine {

class TrailRenderer : public Renderer {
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

  // Width over age: the width curve times the multiplier when the curve has keys, else start
  // (newest) and end (oldest) widths blended.
  float StartWidth() const { return startWidth_; }
  void SetStartWidth(float w) { startWidth_ = w; }
  float EndWidth() const { return endWidth_; }
  void SetEndWidth(float w) { endWidth_ = w; }
  const AnimationCurve& WidthCurve() const { return widthCurve_; }
  void SetWidthCurve(AnimationCurve curve) { widthCurve_ = std::move(curve); }
  float WidthMultiplier() const { return widthMultiplier_; }
  void SetWidthMultiplier(float m) { widthMultiplier_ = m; }
  float WidthAt(float age) const;
  // Colour over age.
  const Gradient& ColorGradient() const { return colorGradient_; }
  void SetColorGradient(Gradient g) { colorGradient_ = std::move(g); }
  void SetStartColor(Color c);
  void SetEndColor(Color c);
  LineTextureMode TextureMode() const { return textureMode_; }
  void SetTextureMode(LineTextureMode m) { textureMode_ = m; }
  LineAlignment Alignment() const { return alignment_; }
  void SetAlignment(LineAlignment a) { alignment_ = a; }

  // Recorded points, oldest first (the object's current position is drawn as the head besides).
  int PositionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;
  // Forgets every point (after a teleport, or when an object comes back from a pool).
  void Clear() { points_.clear(); }
  // Ages the points and records the transform at `now` (seconds of scaled time); OnLateFrame
  // calls it with the world's time.
  void Record(double now);

  const Mesh& BuildMesh(const RibbonView& view);
  const Mesh& GeometryMesh() const { return *mesh_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;
  Bounds WorldBounds() const override;
  void Submit(DrawList& list, const Camera& camera) override;
  // Designer fields: time, minVertexDistance, emitting, startWidth, endWidth, widthCurve,
  // widthMultiplier, colorGradient, textureMode, alignment, and the renderer's (materials).
  void Visit(FieldVisitor& v) override;

 private:
  struct TrailPoint {
    Vector3 position;
    double time = 0;
  };

  float time_ = 5.0f;
  float minVertexDistance_ = 0.1f;
  bool emitting_ = true;
  float startWidth_ = 1.0f;
  float endWidth_ = 1.0f;
  AnimationCurve widthCurve_;
  float widthMultiplier_ = 1.0f;
  Gradient colorGradient_;
  LineTextureMode textureMode_ = LineTextureMode::Stretch;
  LineAlignment alignment_ = LineAlignment::View;

  std::vector<TrailPoint> points_;
  double now_ = 0;
  std::unique_ptr<Mesh> mesh_;
  RibbonBuilder builder_;
  std::vector<RibbonPoint> ribbon_;
  std::vector<float> ages_;
  std::vector<float> along_;
};

}  // namespace engine
