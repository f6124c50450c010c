/*
 * Loads images into CPU pixels and hands them to GL when a texture is first bound. LoadPng decodes
 * a file to RGBA8 and, if that fails, puts the reason into words, walking the PNG's chunks itself
 * when the decoder's message is unreadable. After that the CPU pixels are the master copy: edits
 * mark them dirty, and GlTexture uploads them again after an edit or in a new gl::Epoch.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

#include "engine/render/Gl.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

// Works on whatever is bound to target, so the texture must be bound first. Neither minifying
// filter uses mipmaps, so the single uploaded level is enough for sampling.
void Texture::ApplySampler(unsigned target) {
  GLint filter = filter_ == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  GLint wrap = wrap_ == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
  samplerDirty_ = false;
}

// Sizes below 1 become 1, so there is at least one pixel and the clamping in GetPixel has a valid
// range.
Texture2D::Texture2D(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Color32(255, 255, 255, 255));
}

Texture2D::~Texture2D() {
  // A name from an earlier epoch may by now belong to another texture, so it is left alone.
  if (id_ && epoch_ == gl::Epoch()) glDeleteTextures(1, &id_);
}

namespace {

// Printable ASCII only; an empty text counts as unreadable.
bool Readable(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Where a PNG's chunk framing breaks: the decoder names a chunk type read at a wrong offset by its
// raw bytes, which after a wrong length are garbage or empty. Empty when the framing holds.
std::string PngFramingProblem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  // A file that cannot be opened gives no bytes and ends here too, with no framing problem to
  // report.
  if (b.size() < 8 || !std::equal(kSignature, kSignature + 8, b.begin())) return {};
  for (size_t at = 8; at < b.size();) {
    // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum, so even an empty one
    // takes 12.
    if (b.size() - at < 12) return "the file ends inside the chunk at byte " + std::to_string(at);
    // The length is stored high byte first: 0, 0, 1, 2 is 258.
    const uint32_t length = uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
    const std::string type(b.begin() + static_cast<std::ptrdiff_t>(at) + 4, b.begin() + static_cast<std::ptrdiff_t>(at) + 8);
    if (!std::all_of(type.begin(), type.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }))
      return "no chunk type at byte " + std::to_string(at + 4) + ": the length of the chunk before it is wrong";
    // Subtracting from the size cannot wrap, as at least 12 bytes are known to be left; adding to
    // a huge length could.
    if (length > b.size() - at - 12)
      return "the " + type + " chunk at byte " + std::to_string(at) + " claims " + std::to_string(length) +
             " bytes, past the end of the file";
    if (type == "IEND") return {};
    // A first chunk at byte 8 with 13 bytes of data puts the next one at 8 + 12 + 13 = 33.
    at += 12 + length;
  }
  return "no IEND chunk";
}

}  // namespace

std::shared_ptr<Texture2D> Texture2D::LoadPng(const std::string& path, std::string* reason) {
  int w = 0, h = 0, comps = 0;
  // Image files store the top row first, while Pixels() runs from the bottom up.
  stbi_set_flip_vertically_on_load(1);
  // The 4 asks for RGBA whatever the file holds, which the copy into Color32 below relies on.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &comps, 4);
  if (!data) {
    if (!reason) return nullptr;
    std::string why = stbi_failure_reason() ? stbi_failure_reason() : "";
    if (!Readable(why)) {
      why = PngFramingProblem(path);
      if (why.empty()) why = "unknown";
    }
    *reason = "cannot read image (" + why + ")";
    return nullptr;
  }
  auto tex = std::make_shared<Texture2D>(w, h);
  std::vector<Color32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::copy(data, data + px.size() * 4, reinterpret_cast<unsigned char*>(px.data()));
  stbi_image_free(data);
  tex->SetPixels(std::move(px));
  tex->SetName(path);
  return tex;
}

// Never freed: they may be referenced until the very end of the program.
Texture2D& Texture2D::White() {
  static Texture2D* t = [] {
    auto* w = new Texture2D(1, 1);
    w->SetName("white");
    return w;
  }();
  return *t;
}

Texture2D& Texture2D::Black() {
  static Texture2D* t = [] {
    auto* b = new Texture2D(1, 1);
    b->SetPixels({Color32(0, 0, 0, 255)});
    b->SetName("black");
    return b;
  }();
  return *t;
}

void Texture2D::SetPixels(std::vector<Color32> pixels) {
  // Pixels of another count are ignored: the upload reads width x height of them from this array.
  if (pixels.size() != pixels_.size()) return;
  pixels_ = std::move(pixels);
  dirty_ = true;
}

// Outside coordinates read the nearest edge pixel, whereas SetPixel ignores them.
Color32 Texture2D::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Row by row: in a texture 4 wide, (1, 2) is index 2 * 4 + 1 = 9. The change waits for Apply
  // before it is uploaded.
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = c;
}

unsigned Texture2D::GlTexture() {
  if (epoch_ != gl::Epoch()) {
    id_ = 0;
    epoch_ = gl::Epoch();
    // A new epoch starts with no GL objects of ours, so both pixels and sampler settings are sent
    // again.
    dirty_ = samplerDirty_ = true;
  }
  if (!id_) glGenTextures(1, &id_);
  if (dirty_ || samplerDirty_) {
    glBindTexture(GL_TEXTURE_2D, id_);
    if (dirty_) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
      dirty_ = false;
    }
    ApplySampler(GL_TEXTURE_2D);
  }
  return id_;
}

}  // namespace engine
