// One offscreen GL context for the whole test program (EGL surfaceless, GL 3.3 core, drawing into
// its own framebuffer), and pixel reads for checking pictures.
#pragma once

#include <cstdint>

#include "engine/render/OffscreenContext.h"

namespace engine::test {

struct Pixel {
  int r = 0, g = 0, b = 0, a = 0;
  // The channel that clearly dominates: 'r', 'g', 'b', or 0 when none does.
  char Dominant() const;
};

class TestContext {
 public:
  // The shared context at this size, current; null (the test should skip) when GL is unavailable.
  static OffscreenContext* Get(int width, int height);
  // A pixel of a framebuffer, x and y from the bottom-left.
  static Pixel Read(uint32_t framebuffer, int x, int y);
};

}  // namespace engine::test

// Skips the test when the machine has no offscreen GL.
#define SKYRAIL_REQUIRE_GL(ctx, w, h)                         \
  ::engine::OffscreenContext* ctx = ::engine::test::TestContext::Get(w, h); \
  if (!ctx) GTEST_SKIP() << "no offscreen GL context"
