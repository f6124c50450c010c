/*
 * Fills a texture on the CPU: each pixel gets a blend factor t from the chosen pattern, and t
 * mixes colorA into colorB. The noise is built from an integer hash, so the same settings and seed
 * give the same pixels.
 */
#include "engine/render/ProceduralTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// Unsigned arithmetic wraps, so large or negative inputs are well defined. The low 24 bits fit a
// float exactly, giving 0 to 1 with both ends included.
float Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Smooth value noise that tiles over `period` cells.
float ValueNoise(float x, float y, int period, int seed) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  // The % of a negative number is negative or zero in C++, hence the second step: with a period of
  // 8, -1 becomes 7 and 8 becomes 0.
  auto wrap = [period](int i) { return ((i % period) + period) % period; };
  float a = Hash(wrap(x0), wrap(y0), seed), b = Hash(wrap(x0 + 1), wrap(y0), seed);
  float c = Hash(wrap(x0), wrap(y0 + 1), seed), d = Hash(wrap(x0 + 1), wrap(y0 + 1), seed);
  // Eases the blend so its slope is zero at cell borders, which hides the grid lines.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

}  // namespace

void ProceduralTexture::Visit(FieldVisitor& v) {
  v.Field("kind", kind);
  v.Field("width", width);
  v.Field("height", height);
  v.Field("colorA", colorA);
  v.Field("colorB", colorB);
  v.Field("scale", scale);
  v.Field("vertical", vertical);
  v.Field("seed", seed);
  v.Field("pointFilter", pointFilter);
}

std::shared_ptr<Texture2D> ProceduralTexture::Generate() const {
  int w = std::clamp(width, 1, 4096), h = std::clamp(height, 1, 4096);
  auto tex = std::make_shared<Texture2D>(w, h);
  std::vector<Color32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  float cells = std::max(1.0f, scale);
  // Noise can only tile over whole cells, so a scale of 7.6 gives 8.
  int period = std::max(1, static_cast<int>(std::lround(cells)));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Samples pixel centres: a width of 4 gives 0.125, 0.375, 0.625 and 0.875.
      float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
      float t = 0;
      switch (kind) {
        case ProceduralTextureKind::Gradient:
          t = vertical ? v : u;
          break;
        case ProceduralTextureKind::Noise: {
          // Three octaves, each tiling at its own period so the whole texture tiles.
          float sum = 0, amp = 0.5f, norm = 0;
          for (int o = 0; o < 3; ++o) {
            // The period doubles and the weight halves each time: 8, 16 and 32 cells at 0.5, 0.25
            // and 0.125. Dividing by their sum, 0.875, brings t back to 0..1.
            int p = period << o;
            sum += ValueNoise(u * p, v * p, p, seed + o) * amp;
            norm += amp;
            amp *= 0.5f;
          }
          t = sum / norm;
          break;
        }
        case ProceduralTextureKind::Checker:
          // Odd sums of column and row take colorB, so the square at the origin is colorA.
          t = ((static_cast<int>(std::floor(u * cells)) + static_cast<int>(std::floor(v * cells))) & 1) ? 1.0f : 0.0f;
          break;
      }
      px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          Color32::FromColor(Color::LerpUnclamped(colorA, colorB, t));
    }
  }
  tex->SetPixels(std::move(px));
  if (pointFilter) tex->SetFilter(FilterMode::Point);
  return tex;
}

}  // namespace engine
