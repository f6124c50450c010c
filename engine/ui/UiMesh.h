// The vertices one frame of the interface draws: textured, coloured quads in screen pixels (four
// vertices each: lower-left, lower-right, upper-right, upper-left), cut into batches wherever the
// texture or the clip rectangle changes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Texture;

struct UiVertex {
  float x, y, u, v;
  uint8_t r, g, b, a;
};

struct UiBatch {
  Texture* texture = nullptr;
  bool clipped = false;
  UiRect clip;
  uint32_t firstQuad = 0;
  uint32_t quadCount = 0;
};

class UiMesh {
 public:
  void Clear();
  // Later quads are cut to this rectangle (or not cut).
  void SetClip(bool clipped, const UiRect& clip);
  // uv: lower-left corner and size in texture coordinates. A null texture is plain colour.
  void AddQuad(Texture* texture, const UiRect& rect, const UiRect& uv, Color color);
  const std::vector<UiVertex>& Vertices() const { return vertices_; }
  const std::vector<UiBatch>& Batches() const { return batches_; }
  size_t QuadCount() const { return vertices_.size() / 4; }

 private:
  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
  bool clipped_ = false;
  UiRect clip_;
};

}  // namespace engine
