// Camera-facing strips for lines and trails: a polyline with a width, colour and texture
// coordinate per point becomes two vertices per point, built on the CPU into a dynamic mesh.
// Shared by LineRenderer and TrailRenderer; it needs no GL context.
#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/RenderState.h"

namespace engine {

class Camera;
class Mesh;

// Which way a strip faces: the viewer, or the -z axis of the renderer's transform (flat on a plane).
enum class LineAlignment { View, TransformZ };
// How u runs along a strip: 0..1 over the whole length, one repeat per world unit, 0..1 spread
// over the points, or one repeat per segment.
enum class LineTextureMode { Stretch, Tile, DistributePerSegment, RepeatPerSegment };

// Where the strip is seen from.
struct RibbonView {
  Vector3 position;
  Vector3 forward = Vector3::Forward();
  bool orthographic = false;
  static RibbonView Of(const Camera& camera);
};

struct RibbonPoint {
  Vector3 position;
  float width = 1.0f;
  Color32 color;
  float u = 0.0f;
};

class RibbonBuilder {
 public:
  // u for each point (by mode) from the points' positions; also returns each point's 0..1 place
  // along the length in `along` (by distance, by index when the length is zero).
  static void TexCoords(std::vector<RibbonPoint>& points, LineTextureMode mode, std::vector<float>& along);

  // Fills `mesh` with the strip; fewer than two distinct points leave it empty. With `facing` set
  // (TransformZ alignment) the strip's front looks along that vector; otherwise at the viewer.
  // `closed` means the last point repeats the first, so the ends share one direction.
  void Build(const std::vector<RibbonPoint>& points, const RibbonView& view, const Vector3* facing, bool closed,
             Mesh& mesh);

 private:
  std::vector<Vector3> positions_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uvs_;
  std::vector<Color32> colors_;
  std::vector<uint32_t> indices_;
};

}  // namespace engine

SKYRAIL_ENUM(engine::LineAlignment, View, TransformZ);
SKYRAIL_ENUM(engine::LineTextureMode, Stretch, Tile, DistributePerSegment, RepeatPerSegment);
