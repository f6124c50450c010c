// A depth-only render target read through depth comparisons (a sampler2DShadow): the sun's shadow
// map. Linear filtering makes each lookup a 2 x 2 comparison blend, the base of the soft edge.
#pragma once

#include <cstdint>

#include "engine/render/Texture.h"

namespace engine {

class ShadowMap : public Texture {
 public:
  explicit ShadowMap(int size);
  ~ShadowMap() override;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  void Resize(int size);
  unsigned GlTexture() override;
  // 0 when the framebuffer could not be made complete.
  unsigned GlFramebuffer();

  // A 1 x 1 map at the far plane: everything compared against it is in the sun.
  static ShadowMap& Unshadowed();

 private:
  void Create();
  void Release();
  unsigned fbo_ = 0, depth_ = 0;
  uint32_t epoch_ = 0;
  bool valid_ = false;
};

}  // namespace engine
