// An image: a texture or a region of one (a sprite), tinted by its colour, drawn stretched,
// nine-sliced (corners kept, edges and middle stretched) or filled (bars that grow from one side).
// Sprites are texture paths: image files, procedural texture assets, or the built-in shapes
// "ui/Rounded", "ui/Circle" and "ui/Ring".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Vector4.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Texture;

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
 public:
  const std::string& Sprite() const { return sprite_; }
  // False (and no change) when no texture has that path; an empty path draws plain colour.
  bool SetSprite(std::string_view path);
  Texture* GetTexture() const { return texture_.get(); }
  // The region of the texture in pixels (x, y from the bottom-left, width, height); zero size: all of it
  // (of a built-in shape: the whole shape).
  Vector4 SpriteRect() const { return spriteRect_; }
  void SetSpriteRect(Vector4 r) { spriteRect_ = r; }
  ImageType Type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  // Sliced: the borders in texture pixels (left, bottom, right, top).
  Vector4 Border() const { return border_; }
  void SetBorder(Vector4 b) { border_ = b; }
  // Texture pixels per reference unit, for sliced borders and the native size.
  float PixelsPerUnit() const { return pixelsPerUnit_; }
  void SetPixelsPerUnit(float p);
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  // 0: fill from the left (or bottom), 1: from the right (or top).
  int FillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int o) { fillOrigin_ = o; }
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float f);
  bool PreserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on) { preserveAspect_ = on; }
  // Sizes the rectangle to the sprite's pixels (divided by pixels per unit).
  void SetNativeSize();

  void Populate(UiMesh& mesh, float alpha) override;
  void Visit(FieldVisitor& v) override;

 private:
  // The sprite region in texture coordinates and its size in pixels.
  void Region(UiRect& uv, Vector2& pixels) const;

  std::string sprite_;
  std::shared_ptr<Texture> texture_;
  Vector4 base_{0, 0, 0, 0};  // a built-in shape's block of the atlas
  Vector4 spriteRect_{0, 0, 0, 0};
  ImageType type_ = ImageType::Simple;
  Vector4 border_{0, 0, 0, 0};
  float pixelsPerUnit_ = 1;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  float fillAmount_ = 1;
  bool preserveAspect_ = false;
};

// A whole texture with a UV rectangle (x, y, width, height in texture coordinates).
class RawImage : public Graphic {
 public:
  const std::string& TexturePath() const { return texturePath_; }
  bool SetTexturePath(std::string_view path);
  void SetTexture(std::shared_ptr<Texture> texture);
  Texture* GetTexture() const { return texture_.get(); }
  Vector4 UvRect() const { return uvRect_; }
  void SetUvRect(Vector4 r) { uvRect_ = r; }

  void Populate(UiMesh& mesh, float alpha) override;
  void Visit(FieldVisitor& v) override;

 private:
  std::string texturePath_;
  std::shared_ptr<Texture> texture_;
  Vector4 uvRect_{0, 0, 1, 1};
};

// Registers the built-in interface shapes with the texture library (once).
void EnsureBuiltinSprites();

}  // namespace engine

SKYRAIL_ENUM(engine::ImageType, Simple, Sliced, Filled);
SKYRAIL_ENUM(engine::FillMethod, Horizontal, Vertical);
