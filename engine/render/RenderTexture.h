// Render targets: a framebuffer with a colour texture and, optionally, a depth texture, both
// readable by later passes. Made lazily at the size asked; resizing remakes them.
#pragma once

#include "engine/render/Texture.h"

namespace engine {

// RGBA16F keeps values above 1 (light before tone mapping); drawing into it on OpenGL ES 3.0 needs
// the half-float colour-buffer extension, which phones that matter have.
enum class RenderTextureFormat { RGBA8, RGBA16F };

// What a render target is made of. A pass asks for temporaries by one of these; the camera
// target's own is handed to every pass's Configure.
struct RenderTextureDescriptor {
  int width = 0;
  int height = 0;
  RenderTextureFormat format = RenderTextureFormat::RGBA8;
  int depthBufferBits = 0;  // 0: no depth; anything else: 24-bit depth
  FilterMode filter = FilterMode::Bilinear;
  bool operator==(const RenderTextureDescriptor&) const = default;
};

class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, bool withDepth = true,
                RenderTextureFormat format = RenderTextureFormat::RGBA8);
  explicit RenderTexture(const RenderTextureDescriptor& d);
  ~RenderTexture() override;
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  // The longest side a render target may have on the current context (the least of the texture,
  // renderbuffer and viewport limits); 0 without a context.
  static int MaxSize();

  bool HasDepth() const { return withDepth_; }
  RenderTextureFormat Format() const { return format_; }
  RenderTextureDescriptor Descriptor() const { return {width_, height_, format_, withDepth_ ? 24 : 0, filter_}; }
  void Resize(int width, int height);
  // Changes the colour format; the GL objects are remade at the next use.
  void SetFormat(RenderTextureFormat format);
  unsigned GlTexture() override;
  unsigned GlDepthTexture();
  // The framebuffer to draw into; 0 when it could not be made complete.
  unsigned GlFramebuffer();

 private:
  void Create();
  void Release();
  bool withDepth_;
  RenderTextureFormat format_;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  uint32_t epoch_ = 0;
  bool valid_ = false;
};

}  // namespace engine
