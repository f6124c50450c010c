// Textures the renderer samples: images kept as RGBA8 pixels on the CPU and uploaded lazily
// (Texture2D), and render targets (RenderTexture). Both answer their GL name for binding. A texture
// is a handle target, so what only points at one (shader globals, recorded commands) sees it go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Ref.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

class Texture : public RefTarget {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  FilterMode Filter() const { return filter_; }
  void SetFilter(FilterMode f) {
    filter_ = f;
    samplerDirty_ = true;
  }
  WrapMode Wrap() const { return wrap_; }
  void SetWrap(WrapMode w) {
    wrap_ = w;
    samplerDirty_ = true;
  }
  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  // The GL texture to bind, made or refreshed first when needed; 0 when there is nothing to sample.
  virtual unsigned GlTexture() = 0;

 protected:
  void ApplySampler(unsigned target);
  int width_ = 0;
  int height_ = 0;
  FilterMode filter_ = FilterMode::Bilinear;
  WrapMode wrap_ = WrapMode::Repeat;
  bool samplerDirty_ = true;
  std::string name_;
};

class Texture2D : public Texture {
 public:
  Texture2D(int width, int height);
  ~Texture2D() override;

  // Reads a PNG (or any format the image reader knows); null with the decoder's reason
  // ("cannot read image (bad IHDR len)") in `reason`.
  static std::shared_ptr<Texture2D> LoadPng(const std::string& path, std::string* reason);
  // 1 x 1 textures shaders fall back on when a texture property is unset.
  static Texture2D& White();
  static Texture2D& Black();

  // Rows from the bottom up, as GL samples them.
  const std::vector<Color32>& Pixels() const { return pixels_; }
  void SetPixels(std::vector<Color32> pixels);
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 c);
  // Sends pending pixel changes at the next bind.
  void Apply() { dirty_ = true; }
  unsigned GlTexture() override;

 private:
  std::vector<Color32> pixels_;
  unsigned id_ = 0;
  uint32_t epoch_ = 0;
  bool dirty_ = true;
};

}  // namespace engine
