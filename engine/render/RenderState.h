// Fixed-function state a shader pass draws with: blending, depth writes and tests, face culling.
#pragma once

#include "engine/core/FieldVisitor.h"

namespace engine {

enum class BlendMode { Opaque, Alpha, Additive, Premultiplied, Multiply };
enum class CullMode { Back, Front, Off };

// Render queues: below kTransparentQueue draws front to back with depth writes, from it back to front.
inline constexpr int kBackgroundQueue = 1000;
inline constexpr int kGeometryQueue = 2000;
inline constexpr int kAlphaTestQueue = 2450;
inline constexpr int kTransparentQueue = 2500;
inline constexpr int kDefaultTransparentQueue = 3000;
inline constexpr int kOverlayQueue = 4000;

struct RenderState {
  BlendMode blend = BlendMode::Opaque;
  bool zWrite = true;
  bool zTest = true;  // less-or-equal
  CullMode cull = CullMode::Back;
};

// Applies state, skipping what is already set. The cache is reset when a frame begins because
// other code (the interface) may touch GL state between frames.
class GlStateCache {
 public:
  static void Apply(const RenderState& s);
  static void Invalidate();
};

}  // namespace engine

SKYRAIL_ENUM(engine::BlendMode, Opaque, Alpha, Additive, Premultiplied, Multiply);
SKYRAIL_ENUM(engine::CullMode, Back, Front, Off);
