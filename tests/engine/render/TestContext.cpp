/*
 * Keeps one offscreen GL context for all the tests, reads single pixels back from a framebuffer
 * and names a pixel's dominant colour. Creation is tried once: after a failure each later Get
 * returns null, so the tests skip without trying again. A Get that succeeds makes the context
 * current and resizes it if the size differs, so it has to come before Read.
 */
#include "tests/engine/render/TestContext.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/render/Gl.h"

namespace engine::test {

char Pixel::Dominant() const {
  // The margin leaves greys and near ties undecided: with g and b at 40, r must exceed 2 * 40 + 20
  // = 100, so 100 still gives 0.
  if (r > 2 * g + 20 && r > 2 * b + 20) return 'r';
  if (g > 2 * r + 20 && g > 2 * b + 20) return 'g';
  if (b > 2 * r + 20 && b > 2 * g + 20) return 'b';
  return 0;
}

OffscreenContext* TestContext::Get(int width, int height) {
  static std::unique_ptr<OffscreenContext> context;
  static bool tried = false;
  if (!tried) {
    tried = true;
    context = std::make_unique<OffscreenContext>();
    std::string error;
    if (!context->Create(width, height, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      context.reset();
    }
  }
  if (!context) return nullptr;
  context->MakeCurrent();
  if (context->Width() != width || context->Height() != height) context->Resize(width, height);
  return context.get();
}

Pixel TestContext::Read(uint32_t framebuffer, int x, int y) {
  unsigned char px[4] = {0, 0, 0, 0};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  return {px[0], px[1], px[2], px[3]};
}

}  // namespace engine::test
