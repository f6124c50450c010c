/*
 * Loads fonts through FreeType and renders glyphs on demand into the one atlas texture that fonts
 * share. Load hands back a font still in use for the same path. GetGlyph looks in the font's own
 * cache and on a miss renders the character, copies its bitmap into the atlas and stores its
 * measurements and texture rectangle. Each font remembers the atlas generation its rectangles
 * belong to and drops its cached glyphs when that changes.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiAtlas.h"

namespace engine {

namespace {

FT_Library Library() {
  // Started once, on first use. A failed start is remembered as null and not tried again.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

// Weak pointers let a font go with its last user; Load then replaces the expired entry.
std::unordered_map<std::string, std::weak_ptr<Font>>& Loaded() {
  static std::unordered_map<std::string, std::weak_ptr<Font>> fonts;
  return fonts;
}

}  // namespace

namespace {
std::string& DefaultPathSlot() {
  static std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  return path;
}
// Kept for the whole run: every label without a font of its own shares it.
std::shared_ptr<Font>& DefaultFont() {
  static std::shared_ptr<Font> font;
  return font;
}
}  // namespace

const std::string& Font::DefaultPath() { return DefaultPathSlot(); }

bool Font::SetDefaultPath(const std::string& path, std::string* error) {
  // Loaded before anything is changed, so a bad path leaves the old default path and font in
  // place.
  auto font = Load(path, error);
  if (!font) return false;
  DefaultPathSlot() = path;
  DefaultFont() = std::move(font);
  return true;
}

std::shared_ptr<Font> Font::Default(std::string* error) {
  // A failed load leaves the slot empty, so the next call tries again.
  if (!DefaultFont()) DefaultFont() = Load(DefaultPath(), error);
  return DefaultFont();
}

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
  if (auto it = Loaded().find(path); it != Loaded().end())
    if (auto f = it->second.lock()) return f;
  auto fail = [&](const std::string& reason) {
    if (error) *error = path + ": " + reason;
    return nullptr;
  };
  // Tried first so that a file that cannot be opened gets a different message from one with
  // unreadable contents.
  if (!std::ifstream(path, std::ios::binary)) return fail("cannot open the font file");
  FT_Library library = Library();
  if (!library) return fail("FreeType did not start");
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return fail("not a font file FreeType can read");
  std::shared_ptr<Font> font(new Font());
  font->path_ = path;
  font->face_ = face;
  font->generation_ = UiAtlas::Instance().Generation();
  Loaded()[path] = font;
  return font;
}

Font::~Font() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

Texture2D* Font::Atlas() const { return UiAtlas::Instance().Texture().get(); }

uint32_t Font::AtlasGeneration() const { return UiAtlas::Instance().Generation(); }

void Font::SyncAtlas() {
  if (generation_ == UiAtlas::Instance().Generation()) return;
  glyphs_.clear();
  generation_ = UiAtlas::Instance().Generation();
}

void Font::SetSize(int pixelSize) {
  // A face has one current size at a time, so both metrics and glyph rendering must pass through
  // here before reading it.
  if (currentSize_ == pixelSize) return;
  FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, static_cast<FT_UInt>(pixelSize));
  currentSize_ = pixelSize;
}

Font::Metrics Font::GetMetrics(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 256);
  if (auto it = metrics_.find(pixelSize); it != metrics_.end()) return it->second;
  SetSize(pixelSize);
  const FT_Size_Metrics& m = static_cast<FT_Face>(face_)->size->metrics;
  // FreeType gives these in 64ths of a pixel: 1216 becomes 19.
  Metrics out{static_cast<float>(m.ascender) / 64.0f, static_cast<float>(m.descender) / 64.0f,
              static_cast<float>(m.height) / 64.0f};
  metrics_[pixelSize] = out;
  return out;
}

const Font::Glyph& Font::GetGlyph(uint32_t codepoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 256);
  SyncAtlas();
  // Size in the upper half, character in the lower: size 16 and character 65 give 16 * 2^32 + 65.
  // No two pairs collide.
  uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  SetSize(pixelSize);
  FT_Face face = static_cast<FT_Face>(face_);
  Glyph g;
  if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) == 0) {
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    // A blank such as a space has no bitmap; it keeps its advance and takes no atlas room.
    if (g.width > 0 && g.height > 0) {
      UiAtlas& atlas = UiAtlas::Instance();
      int x = 0, y = 0;
      if (!atlas.Allocate(g.width, g.height, x, y)) {
        // Full: start again with only what the next frames ask for (labels lay out anew).
        atlas.ClearGlyphs();
        // Takes over the new generation before this glyph is cached; otherwise the next call would
        // throw it away again.
        SyncAtlas();
        // A bitmap too big even for the emptied atlas is left with no size, so it draws nothing
        // but still advances the text.
        if (!atlas.Allocate(g.width, g.height, x, y)) g.width = g.height = 0;
      }
      Texture2D& tex = *atlas.Texture();
      for (int row = 0; row < g.height; ++row) {
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        // Bitmap rows run top-down, texture rows bottom-up.
        int ty = y + g.height - 1 - row;
        for (int col = 0; col < g.width; ++col) tex.SetPixel(x + col, ty, Color32(255, 255, 255, src[col]));
      }
      tex.Apply();
      float s = static_cast<float>(UiAtlas::kSize);
      g.uv = {x / s, y / s, g.width / s, g.height / s};
    }
  }
  // Failed loads are cached as well, as empty glyphs. The reference points into the cache, so a
  // later call that clears it makes the reference invalid.
  return glyphs_[key] = g;
}

}  // namespace engine
