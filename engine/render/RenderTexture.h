// Render targets: a framebuffer with a colour texture and, optionally, a depth texture, both
// readable by later passes. Made lazily at the size asked; resizing remakes them.
#pragma once

#include "engine/render/Texture.h"

namespace engine {

class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, bool withDepth = true);
  ~RenderTexture() override;
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  // The longest side a render target may have on the current context (the least of the texture,
  // renderbuffer and viewport limits); 0 without a context.
  static int MaxSize();

  bool HasDepth() const { return withDepth_; }
  void Resize(int width, int height);
  unsigned GlTexture() override;
  unsigned GlDepthTexture();
  // The framebuffer to draw into; 0 when it could not be made complete.
  unsigned GlFramebuffer();

 private:
  void Create();
  void Release();
  bool withDepth_;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  uint32_t epoch_ = 0;
  bool valid_ = false;
};

}  // namespace engine
