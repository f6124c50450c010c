/*
 * Resolves sprite paths to textures and turns images into quads for the interface mesh. For an
 * Image, a built-in shape's name gives a block of the shared atlas, kept in base_, and other paths
 * go to the texture library; a RawImage asks the library for both. Region combines the block with
 * the sprite rectangle, and both drawing and native sizing rely on its result. Loading passes
 * paths through the setters, so that path and texture change together, then replaces unusable
 * numbers with defaults.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureLibrary.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiMesh.h"

namespace engine {

namespace {

// Registers the built-in shapes before the lookup, so their names resolve even right after the
// library was cleared.
std::shared_ptr<Texture> FindTexture(std::string_view path) {
  EnsureBuiltinSprites();
  return TextureLibrary::Instance().Find(path);
}

// A built-in shape as a texture of its own (raw images, materials), copied from the atlas.
std::shared_ptr<Texture2D> CopyBuiltin(std::string_view name) {
  // The name must be a built-in one: the block found here gives the new texture its size as well
  // as its pixels.
  Vector4 r;
  UiAtlas::Instance().FindBuiltin(name, r);
  int w = static_cast<int>(r.z), h = static_cast<int>(r.w);
  auto tex = std::make_shared<Texture2D>(w, h);
  const Texture2D& atlas = *UiAtlas::Instance().Texture();
  std::vector<Color32> px;
  px.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.push_back(atlas.GetPixel(static_cast<int>(r.x) + x, static_cast<int>(r.y) + y));
  tex->SetPixels(std::move(px));
  // Clamping keeps filtering at an edge from blending in the opposite edge.
  tex->SetWrap(WrapMode::Clamp);
  tex->SetName(std::string(name));
  return tex;
}

// Why a named image file gave no texture (missing or damaged): the decoder's reason.
std::string Why(std::string_view path) {
  // The result is appended straight to a message, so it brings its own separator, or is empty when
  // no reason is known.
  std::string failure = TextureLibrary::Instance().Failure(path);
  return failure.empty() ? failure : ": " + failure;
}

}  // namespace

void EnsureBuiltinSprites() {
  TextureLibrary& library = TextureLibrary::Instance();
  // Registered again after a library clear (tests clear it).
  static Texture* rounded = nullptr;
  // The three shapes are registered together, so finding the same texture under one name stands
  // for all. The pointer is only compared, never followed, as the library may have dropped that
  // texture.
  if (rounded && library.Find("ui/Rounded").get() == rounded) return;
  for (const char* name : {"ui/Rounded", "ui/Circle", "ui/Ring"}) {
    auto t = CopyBuiltin(name);
    if (std::string_view(name) == "ui/Rounded") rounded = t.get();
    library.Register(name, t);
  }
}

// --- Image -------------------------------------------------------------------------------------

bool Image::SetSprite(std::string_view path) {
  if (path.empty()) {
    sprite_.clear();
    texture_.reset();
    base_ = {0, 0, 0, 0};
    return true;
  }
  // The built-in shapes draw from the interface atlas, so they batch with text.
  Vector4 builtin;
  if (UiAtlas::Instance().FindBuiltin(path, builtin)) {
    sprite_ = path;
    texture_ = UiAtlas::Instance().Texture();
    base_ = builtin;
    return true;
  }
  base_ = {0, 0, 0, 0};
  auto t = FindTexture(path);
  if (!t) return false;
  sprite_ = path;
  texture_ = std::move(t);
  return true;
}

// Zero, negative and non-finite values are ignored because borders and native size are divided by
// this number.
void Image::SetPixelsPerUnit(float p) {
  if (p > 0 && std::isfinite(p)) pixelsPerUnit_ = p;
}

void Image::SetFillAmount(float f) {
  // std::clamp would let NaN through, since comparisons with it are false; infinities do clamp, to
  // 0 or 1.
  if (std::isnan(f)) return;
  fillAmount_ = std::clamp(f, 0.0f, 1.0f);
}

// Picks the atlas block or the whole texture, then places the sprite rectangle relative to that
// region's corner. In a 256-pixel atlas, block (64, 32, 64, 64) with sprite rectangle (16, 16, 32,
// 32) gives pixels (80, 48, 32, 32) and coordinates (0.3125, 0.1875, 0.125, 0.125).
void Image::Region(UiRect& uv, Vector2& pixels) const {
  float tw = texture_ ? static_cast<float>(texture_->Width()) : 1;
  float th = texture_ ? static_cast<float>(texture_->Height()) : 1;
  Vector4 r = base_.z > 0 && base_.w > 0 ? base_ : Vector4(0, 0, tw, th);
  if (texture_ && spriteRect_.z > 0 && spriteRect_.w > 0) r = {r.x + spriteRect_.x, r.y + spriteRect_.y, spriteRect_.z, spriteRect_.w};
  if (!texture_) {
    uv = {0, 0, 1, 1};
    pixels = {tw, th};
    return;
  }
  uv = {r.x / tw, r.y / th, r.z / tw, r.w / th};
  pixels = {r.z, r.w};
}

void Image::SetNativeSize() {
  RectTransform* rt = GetRectTransform();
  if (!rt || !texture_) return;
  UiRect uv;
  Vector2 pixels;
  Region(uv, pixels);
  // The anchors are brought together first, so the size delta is the full size and not an addition
  // to a stretched one. 128 pixels at 2 per unit give 64.
  rt->SetAnchorMax(rt->AnchorMin());
  rt->SetSizeDelta(pixels / pixelsPerUnit_);
}

void Image::Populate(UiMesh& mesh, float alpha) {
  RectTransform* rt = GetRectTransform();
  if (!rt) return;
  UiRect rect = rt->ScreenRect();
  engine::Color color = DrawColor(alpha);
  Texture* tex = texture_.get();
  UiRect uv;
  Vector2 pixels;
  Region(uv, pixels);

  // Sliced images return from this branch, so aspect and fill settings don't affect them. Without
  // a texture they fall through to the plain quad.
  if (type_ == ImageType::Sliced && tex) {
    Vector2 scale = rt->PixelScale();
    // Borders on screen; shrunk together when the rect is smaller than both borders.
    float l = border_.x / pixelsPerUnit_ * scale.x, r = border_.z / pixelsPerUnit_ * scale.x;
    float b = border_.y / pixelsPerUnit_ * scale.y, t = border_.w / pixelsPerUnit_ * scale.y;
    if (l + r > rect.width && l + r > 0) {
      // With borders of 30 and 10 in a width of 20, k is 0.5: they become 15 and 5, and the middle
      // column has no width.
      float k = rect.width / (l + r);
      l *= k;
      r *= k;
    }
    if (b + t > rect.height && b + t > 0) {
      float k = rect.height / (b + t);
      b *= k;
      t *= k;
    }
    float xs[4] = {rect.x, rect.x + l, rect.XMax() - r, rect.XMax()};
    float ys[4] = {rect.y, rect.y + b, rect.YMax() - t, rect.YMax()};
    // Texture cuts use the unshrunk borders, so a corner squeezed on screen still shows its whole
    // picture. A 16-pixel border of a 64-pixel sprite takes a quarter of the width.
    float us[4] = {uv.x, uv.x + border_.x / pixels.x * uv.width, uv.XMax() - border_.z / pixels.x * uv.width, uv.XMax()};
    float vs[4] = {uv.y, uv.y + border_.y / pixels.y * uv.height, uv.YMax() - border_.w / pixels.y * uv.height, uv.YMax()};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        mesh.AddQuad(tex, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                     {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, color);
    return;
  }

  // Shrinks the longer side and shares the spare room by the pivot. A square sprite in 200 by 100
  // becomes 100 wide and, with pivot 0.5, moves right by 50. This comes before filling, so the
  // fill is a fraction of the fitted picture.
  if (preserveAspect_ && tex && pixels.x > 0 && pixels.y > 0 && rect.width > 0 && rect.height > 0) {
    float aspect = pixels.x / pixels.y;
    if (rect.width / rect.height > aspect) {
      float w = rect.height * aspect;
      rect.x += (rect.width - w) * rt->Pivot().x;
      rect.width = w;
    } else {
      float h = rect.width / aspect;
      rect.y += (rect.height - h) * rt->Pivot().y;
      rect.height = h;
    }
  }

  if (type_ == ImageType::Filled) {
    // Rectangle and texture coordinates are cut by the same fraction, so the picture is uncovered,
    // not squashed. At 0.25 a width of 200 draws 50.
    float f = fillAmount_;
    if (fillMethod_ == FillMethod::Horizontal) {
      float w = rect.width * f, uw = uv.width * f;
      // The far edge must be read before the width is reduced, as XMax depends on it.
      if (fillOrigin_ == 1) {
        rect.x = rect.XMax() - w;
        uv.x = uv.XMax() - uw;
      }
      rect.width = w;
      uv.width = uw;
    } else {
      float h = rect.height * f, vh = uv.height * f;
      if (fillOrigin_ == 1) {
        rect.y = rect.YMax() - h;
        uv.y = uv.YMax() - vh;
      }
      rect.height = h;
      uv.height = vh;
    }
  }
  mesh.AddQuad(tex, rect, uv, color);
}

void Image::Visit(FieldVisitor& v) {
  Graphic::Visit(v);
  // Read into a copy, because writing sprite_ directly would change the name without its texture.
  std::string sprite = sprite_;
  v.Field("sprite", sprite);
  v.Field("spriteRect", spriteRect_);
  v.Field("imageType", type_);
  v.Field("border", border_);
  v.Field("pixelsPerUnit", pixelsPerUnit_);
  v.Field("fillMethod", fillMethod_);
  v.Field("fillOrigin", fillOrigin_);
  v.Field("fillAmount", fillAmount_);
  v.Field("preserveAspect", preserveAspect_);
  if (!v.IsReading()) return;
  if (sprite != sprite_ && !SetSprite(sprite)) v.ReportError("sprite", "no texture or sprite '" + sprite + "'" + Why(sprite));
  // Loading writes the fields without their setters, so the limits are checked again here. The
  // negated comparison also catches NaN.
  if (!(pixelsPerUnit_ > 0) || !std::isfinite(pixelsPerUnit_)) {
    v.ReportError("pixelsPerUnit", "must be a positive number");
    pixelsPerUnit_ = 1;
  }
  if (!(fillAmount_ >= 0 && fillAmount_ <= 1)) {
    v.ReportError("fillAmount", "must be between 0 and 1");
    fillAmount_ = 1;
  }
  if (fillOrigin_ != 0 && fillOrigin_ != 1) {
    v.ReportError("fillOrigin", "must be 0 or 1");
    fillOrigin_ = 0;
  }
  // One bad number clears both rectangles, and the break keeps it to a single report.
  for (float f : {spriteRect_.x, spriteRect_.y, spriteRect_.z, spriteRect_.w, border_.x, border_.y, border_.z, border_.w}) {
    if (!std::isfinite(f)) {
      v.ReportError("spriteRect", "sprite rect and border must be finite numbers");
      spriteRect_ = border_ = {0, 0, 0, 0};
      break;
    }
  }
}

// --- RawImage ----------------------------------------------------------------------------------

bool RawImage::SetTexturePath(std::string_view path) {
  if (path.empty()) {
    texturePath_.clear();
    texture_.reset();
    return true;
  }
  // Looked up before anything is assigned, so a failed path leaves the old texture and name in
  // place.
  auto t = FindTexture(path);
  if (!t) return false;
  texturePath_ = path;
  texture_ = std::move(t);
  return true;
}

void RawImage::SetTexture(std::shared_ptr<Texture> texture) {
  texture_ = std::move(texture);
  // The texture's name becomes the path, which is what Visit then writes; a null texture clears
  // it.
  texturePath_ = texture_ ? texture_->Name() : std::string();
}

void RawImage::Populate(UiMesh& mesh, float alpha) {
  if (RectTransform* rt = GetRectTransform())
    mesh.AddQuad(texture_.get(), rt->ScreenRect(), {uvRect_.x, uvRect_.y, uvRect_.z, uvRect_.w}, DrawColor(alpha));
}

void RawImage::Visit(FieldVisitor& v) {
  Graphic::Visit(v);
  std::string path = texturePath_;
  v.Field("texture", path);
  v.Field("uvRect", uvRect_);
  if (!v.IsReading()) return;
  if (path != texturePath_ && !SetTexturePath(path)) v.ReportError("texture", "no texture '" + path + "'" + Why(path));
  if (!std::isfinite(uvRect_.x) || !std::isfinite(uvRect_.y) || !std::isfinite(uvRect_.z) || !std::isfinite(uvRect_.w)) {
    v.ReportError("uvRect", "must be four finite numbers");
    uvRect_ = {0, 0, 1, 1};
  }
}

}  // namespace engine
