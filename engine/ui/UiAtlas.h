// One texture for nearly everything the interface draws: the built-in shapes, a block of white for
// plain colour, and the glyphs of every font. Sharing it keeps a screen of mixed widgets to a few
// draw calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Vector4.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Texture2D;

class UiAtlas {
 public:
  static UiAtlas& Instance();
  static constexpr int kSize = 1024;

  const std::shared_ptr<Texture2D>& Texture() const { return texture_; }
  // Texture coordinates of a block of white texels.
  const UiRect& WhiteUv() const { return white_; }
  // The pixel rectangle (x, y, width, height) of a built-in shape: "ui/Rounded", "ui/Circle",
  // "ui/Ring"; false for other names.
  bool FindBuiltin(std::string_view name, Vector4& pixels) const;

  // Room for a block of glyph pixels; false when the atlas is full.
  bool Allocate(int width, int height, int& x, int& y);
  // Forgets every glyph (fonts notice the generation rise); the shapes stay.
  void ClearGlyphs();
  uint32_t Generation() const { return generation_; }

 private:
  UiAtlas();
  std::shared_ptr<Texture2D> texture_;
  UiRect white_;
  Vector4 rounded_, circle_, ring_;
  int glyphTop_ = 0;  // first row glyphs may use
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  uint32_t generation_ = 1;
};

}  // namespace engine
