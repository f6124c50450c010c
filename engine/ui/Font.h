// A font face read with FreeType, its glyphs rasterised on demand into one shared atlas texture
// (white, coverage in alpha) at the pixel sizes labels ask for. Fonts load once per path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/UiRect.h"

namespace engine {

class Texture2D;

class Font {
 public:
  // The font of labels that name none: DejaVu Sans at its Debian path unless the project names one.
  static const std::string& DefaultPath();
  // Takes effect for labels that load their font afterwards; false (and the default kept) with the
  // path and the reason in error when the file cannot be read.
  static bool SetDefaultPath(const std::string& path, std::string* error);
  // The font at a path, loaded on first use; null with the path and the reason in error.
  static std::shared_ptr<Font> Load(const std::string& path, std::string* error);
  static std::shared_ptr<Font> Default(std::string* error = nullptr);

  struct Glyph {
    float advance = 0;
    int left = 0, top = 0;  // bearing from the pen position to the bitmap's top-left corner
    int width = 0, height = 0;
    UiRect uv;
  };
  struct Metrics {
    float ascender = 0, descender = 0, lineHeight = 0;
  };
  // Pixel sizes are clamped to 1..256.
  const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
  Metrics GetMetrics(int pixelSize);
  // The shared interface atlas the glyphs live in.
  Texture2D* Atlas() const;
  // Rises when the atlas was cleared to make room: cached glyph positions are stale.
  uint32_t AtlasGeneration() const;
  const std::string& Path() const { return path_; }

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

 private:
  Font() = default;
  void SetSize(int pixelSize);
  // Forgets the glyphs when the atlas was cleared since they were made.
  void SyncAtlas();

  std::string path_;
  void* face_ = nullptr;  // FT_Face
  int currentSize_ = 0;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::unordered_map<int, Metrics> metrics_;
  uint32_t generation_ = 0;
};

}  // namespace engine
