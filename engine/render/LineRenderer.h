// A polyline drawn as a camera-facing strip (laser beams, aim guides): points in world or local
// space, a width along the length (start and end widths, or a curve), a colour gradient along the
// length and u running along it so a material's texture offset can scroll the strip.
#pragma once

#include <span>
#include <vector>

#include "engine/render/RibbonRenderer.h"

namespace engine {

// Width and colour run over the place along the length (0 start, 1 end).
class LineRenderer : public RibbonRenderer {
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
  // The same, copied into the line's own storage.
  void AssignPositions(std::span<const Vector3> positions) { positions_.assign(positions.begin(), positions.end()); }

  // World positions are used as they are; local ones go through the object's transform.
  bool UseWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool on) { useWorldSpace_ = on; }
  // A closed loop joins the last point back to the first.
  bool Loop() const { return loop_; }
  void SetLoop(bool on) { loop_ = on; }

  const Mesh& BuildMesh(const RibbonView& view) override;

  Bounds WorldBounds() const override;
  // Designer fields: positions, useWorldSpace, loop, startWidth, endWidth, widthCurve,
  // widthMultiplier, colorGradient, textureMode, alignment, and the renderer's (materials).
  void Visit(FieldVisitor& v) override;

 protected:
  bool HasStrip() const override { return positions_.size() >= 2; }

 private:
  std::vector<Vector3> positions_;
  bool useWorldSpace_ = true;
  bool loop_ = false;
};

}  // namespace engine
