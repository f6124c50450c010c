// A polyline drawn as a camera-facing strip (laser beams, aim guides): points in world or local
// space, a width along the length (start and end widths, or a curve), a colour gradient along the
// length and u running along it so a material's texture offset can scroll the strip.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/RibbonBuilder.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  LineRenderer();

  int PositionCount() const { return static_cast<int>(positions_.size()); }
  // New points repeat the last one (or the origin).
  void SetPositionCount(int count);
  Vector3 GetPosition(int index) const;
  // Out-of-range indices are ignored.
  void SetPosition(int index, Vector3 position);
  const std::vector<Vector3>& Positions() const { return positions_; }
  void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }

  // World positions are used as they are; local ones go through the object's transform.
  bool UseWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool on) { useWorldSpace_ = on; }
  // A closed loop joins the last point back to the first.
  bool Loop() const { return loop_; }
  void SetLoop(bool on) { loop_ = on; }

  // Width at a place t (0 start, 1 end): the width curve times the multiplier when the curve has
  // keys, else start and end widths blended.
  float StartWidth() const { return startWidth_; }
  void SetStartWidth(float w) { startWidth_ = w; }
  float EndWidth() const { return endWidth_; }
  void SetEndWidth(float w) { endWidth_ = w; }
  const AnimationCurve& WidthCurve() const { return widthCurve_; }
  void SetWidthCurve(AnimationCurve curve) { widthCurve_ = std::move(curve); }
  float WidthMultiplier() const { return widthMultiplier_; }
  void SetWidthMultiplier(float m) { widthMultiplier_ = m; }
  float WidthAt(float t) const;

  // Colour along the length, multiplied into the material's colour through the vertex colours.
  const Gradient& ColorGradient() const { return colorGradient_; }
  void SetColorGradient(Gradient g) { colorGradient_ = std::move(g); }
  Color StartColor() const { return colorGradient_.Evaluate(0.0f); }
  Color EndColor() const { return colorGradient_.Evaluate(1.0f); }
  // Each replaces the gradient with a two-key blend from start to end.
  void SetStartColor(Color c);
  void SetEndColor(Color c);

  LineTextureMode TextureMode() const { return textureMode_; }
  void SetTextureMode(LineTextureMode m) { textureMode_ = m; }
  LineAlignment Alignment() const { return alignment_; }
  void SetAlignment(LineAlignment a) { alignment_ = a; }

  // Builds the strip as seen from `view` (Submit does this for each camera) and returns it.
  const Mesh& BuildMesh(const RibbonView& view);
  const Mesh& GeometryMesh() const { return *mesh_; }

  Bounds WorldBounds() const override;
  void Submit(DrawList& list, const Camera& camera) override;
  // Designer fields: positions, useWorldSpace, loop, startWidth, endWidth, widthCurve,
  // widthMultiplier, colorGradient, textureMode, alignment, and the renderer's (materials).
  void Visit(FieldVisitor& v) override;

 private:
  void SetEnds(Color start, Color end);

  std::vector<Vector3> positions_;
  bool useWorldSpace_ = true;
  bool loop_ = false;
  float startWidth_ = 1.0f;
  float endWidth_ = 1.0f;
  AnimationCurve widthCurve_;
  float widthMultiplier_ = 1.0f;
  Gradient colorGradient_;
  LineTextureMode textureMode_ = LineTextureMode::Stretch;
  LineAlignment alignment_ = LineAlignment::View;

  std::unique_ptr<Mesh> mesh_;
  RibbonBuilder builder_;
  std::vector<RibbonPoint> points_;
  std::vector<float> along_;
};

}  // namespace engine
