/*
 * Collects the quads of a frame and groups consecutive ones that share a texture and clip state
 * into batches. SetClip affects only quads added after it, and drawing order is kept: a quad never
 * joins an earlier batch than the last.
 */
#include "engine/ui/UiMesh.h"

#include <algorithm>

#include "engine/render/Texture.h"
#include "engine/ui/UiAtlas.h"

namespace engine {

void UiMesh::Clear() {
  vertices_.clear();
  batches_.clear();
  clipped_ = false;
}

void UiMesh::SetClip(bool clipped, const UiRect& clip) {
  clipped_ = clipped;
  clip_ = clip;
}

void UiMesh::AddQuad(Texture* texture, const UiRect& rectIn, const UiRect& uvIn, Color color) {
  if (rectIn.width <= 0 || rectIn.height <= 0 || color.a <= 0) return;
  UiRect rect = rectIn, uv = uvIn;
  // Plain colour samples the atlas's white, so it batches with shapes and text.
  if (!texture) {
    texture = UiAtlas::Instance().Texture().get();
    uv = UiAtlas::Instance().WhiteUv();
  }
  if (clipped_) {
    // Only tests for overlap: a partly covered quad is stored whole, and its batch carries the
    // clip rectangle.
    UiRect cut = UiRect::Intersect(rect, clip_);
    if (cut.width <= 0 || cut.height <= 0) return;
  }
  if (batches_.empty() || batches_.back().texture != texture || batches_.back().clipped != clipped_ ||
      (clipped_ && !(batches_.back().clip == clip_))) {
    // The new batch starts at the current quad count, so this must come before the vertices are
    // added.
    batches_.push_back({texture, clipped_, clip_, static_cast<uint32_t>(vertices_.size() / 4), 0});
  }
  // Adding 0.5 rounds to nearest: 0.5 becomes 128.
  auto byte = [](float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
  uint8_t r = byte(color.r), g = byte(color.g), b = byte(color.b), a = byte(color.a);
  UiVertex v00{rect.x, rect.y, uv.x, uv.y, r, g, b, a};
  UiVertex v10{rect.XMax(), rect.y, uv.XMax(), uv.y, r, g, b, a};
  UiVertex v01{rect.x, rect.YMax(), uv.x, uv.YMax(), r, g, b, a};
  UiVertex v11{rect.XMax(), rect.YMax(), uv.XMax(), uv.YMax(), r, g, b, a};
  vertices_.insert(vertices_.end(), {v00, v10, v11, v01});
  batches_.back().quadCount += 1;
}

}  // namespace engine
