#include "engine/ui/UiAtlas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

namespace {

// Anti-aliased coverage of a rounded square (radius = half: a disc; ring width > 0: a ring) into a
// block of the atlas whose lower-left pixel is (ox, oy).
void DrawShape(std::vector<Color32>& px, int ox, int oy, int size, float radius, float ringWidth) {
  float half = size * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float dx = std::max(std::fabs(x + 0.5f - half) - (half - radius), 0.0f);
      float dy = std::max(std::fabs(y + 0.5f - half) - (half - radius), 0.0f);
      float d = std::sqrt(dx * dx + dy * dy) - radius;  // signed distance to the outline
      float a = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (ringWidth > 0) a = std::min(a, std::clamp(d + ringWidth + 0.5f, 0.0f, 1.0f));
      px[static_cast<size_t>(oy + y) * UiAtlas::kSize + static_cast<size_t>(ox + x)] =
          Color32(255, 255, 255, static_cast<uint8_t>(a * 255.0f + 0.5f));
    }
  }
}

}  // namespace

UiAtlas& UiAtlas::Instance() {
  static UiAtlas atlas;
  return atlas;
}

UiAtlas::UiAtlas() {
  texture_ = std::make_shared<Texture2D>(kSize, kSize);
  texture_->SetName("interface atlas");
  texture_->SetWrap(WrapMode::Clamp);
  // Transparent white, so filtering at the edge of a glyph or shape never darkens its colour.
  std::vector<Color32> px(static_cast<size_t>(kSize) * kSize, Color32(255, 255, 255, 0));
  // Row 0: the shapes, two pixels apart so filtering never mixes them.
  DrawShape(px, 2, 2, 96, 32, 0);
  rounded_ = {2, 2, 96, 96};
  DrawShape(px, 100, 2, 128, 64, 0);
  circle_ = {100, 2, 128, 128};
  DrawShape(px, 230, 2, 128, 64, 8);
  ring_ = {230, 2, 128, 128};
  for (int y = 2; y < 10; ++y)
    for (int x = 360; x < 368; ++x) px[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)] = Color32(255, 255, 255, 255);
  const float s = static_cast<float>(kSize);
  white_ = {362 / s, 4 / s, 4 / s, 4 / s};
  texture_->SetPixels(std::move(px));
  glyphTop_ = 134;
  shelfX_ = 1;
  shelfY_ = glyphTop_;
}

bool UiAtlas::FindBuiltin(std::string_view name, Vector4& pixels) const {
  if (name == "ui/Rounded") pixels = rounded_;
  else if (name == "ui/Circle") pixels = circle_;
  else if (name == "ui/Ring") pixels = ring_;
  else return false;
  return true;
}

bool UiAtlas::Allocate(int w, int h, int& x, int& y) {
  if (w + 2 > kSize || h + 2 > kSize - glyphTop_) return false;
  if (shelfX_ + w + 1 > kSize) {
    shelfY_ += shelfHeight_ + 1;
    shelfX_ = 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + 1 > kSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

void UiAtlas::ClearGlyphs() {
  for (int y = glyphTop_; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) texture_->SetPixel(x, y, Color32(255, 255, 255, 0));
  texture_->Apply();
  shelfX_ = 1;
  shelfY_ = glyphTop_;
  shelfHeight_ = 0;
  ++generation_;
}

}  // namespace engine
