// What lines and trails share: a camera-facing strip with a width (start and end widths, or a
// curve, times a multiplier), a colour gradient, a texture mode and an alignment. Subclasses say
// which points the strip runs through and what t means for width and colour along it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/RibbonBuilder.h"

namespace engine {

class RibbonRenderer : public Renderer {
 public:
  // Width at t, the place along a line or the age of a trail point (0 start, 1 end): the width
  // curve times the multiplier when the curve has keys, else start and end widths blended.
  float StartWidth() const { return startWidth_; }
  void SetStartWidth(float w) { startWidth_ = w; }
  float EndWidth() const { return endWidth_; }
  void SetEndWidth(float w) { endWidth_ = w; }
  const AnimationCurve& WidthCurve() const { return widthCurve_; }
  void SetWidthCurve(AnimationCurve curve) { widthCurve_ = std::move(curve); }
  float WidthMultiplier() const { return widthMultiplier_; }
  void SetWidthMultiplier(float m) { widthMultiplier_ = m; }
  float WidthAt(float t) const;

  // Colour over the same t, multiplied into the material's colour through the vertex colours.
  const Gradient& ColorGradient() const { return colorGradient_; }
  void SetColorGradient(Gradient g) { colorGradient_ = std::move(g); }
  // The gradient's alpha keys alone (Gradient::SetAlphaKeys): reshaping a fade every frame
  // allocates nothing.
  void SetAlphaKeys(std::span<const GradientAlphaKey> keys) { colorGradient_.SetAlphaKeys(keys); }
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
  virtual const Mesh& BuildMesh(const RibbonView& view) = 0;
  const Mesh& GeometryMesh() const { return *mesh_; }

  void Submit(DrawList& list, const Camera& camera) override;

 protected:
  explicit RibbonRenderer(const char* meshName);

  // Whether there are enough points for a strip; Submit draws nothing otherwise.
  virtual bool HasStrip() const = 0;
  // Gives the points in strip_ their widths, colours and u, then builds the mesh. Width and colour
  // follow `ages` when given (one per point), else the place along the strip.
  const Mesh& BuildStrip(const RibbonView& view, const std::vector<float>* ages, bool closed);
  // startWidth, endWidth, widthCurve, widthMultiplier, colorGradient, textureMode, alignment.
  void VisitRibbonFields(FieldVisitor& v);

  std::vector<RibbonPoint> strip_;

 private:
  void SetEnds(Color start, Color end);

  float startWidth_ = 1.0f;
  float endWidth_ = 1.0f;
  AnimationCurve widthCurve_;
  float widthMultiplier_ = 1.0f;
  Gradient colorGradient_;
  LineTextureMode textureMode_ = LineTextureMode::Stretch;
  LineAlignment alignment_ = LineAlignment::View;

  std::unique_ptr<Mesh> mesh_;
  RibbonBuilder builder_;
  std::vector<float> along_;
};

}  // namespace engine
