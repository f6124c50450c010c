/*
 * Turns a RenderState into GL calls, sending only the groups that differ from the state last
 * applied. That memory is shared by the whole process, so GL changes made elsewhere go unnoticed
 * until Invalidate forces a full apply.
 */
#include "engine/render/RenderState.h"

#include "engine/render/Gl.h"

namespace engine {

namespace {
struct Cached {
  bool valid = false;
  RenderState state;
};
Cached cache;
}  // namespace

void GlStateCache::Invalidate() { cache.valid = false; }

void GlStateCache::Apply(const RenderState& s) {
  // After Invalidate the cached values mean nothing, so every group is sent whether it differs or
  // not.
  bool all = !cache.valid;
  RenderState& c = cache.state;
  if (all || s.blend != c.blend) {
    if (s.blend == BlendMode::Opaque) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      switch (s.blend) {
        case BlendMode::Alpha:
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          break;
        case BlendMode::Additive:
          // Colour is scaled by source alpha and added; the alpha factors leave the target's own
          // alpha unchanged.
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
          break;
        case BlendMode::Premultiplied:
          glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          break;
        case BlendMode::Multiply:
          glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
          break;
        case BlendMode::Opaque:
          break;
      }
    }
  }
  if (all || s.zWrite != c.zWrite) glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
  if (all || s.zTest != c.zTest) {
    if (s.zTest) {
      glEnable(GL_DEPTH_TEST);
      // Less-or-equal lets a later pass over the same geometry draw at equal depth.
      glDepthFunc(GL_LEQUAL);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
  }
  if (all || s.cull != c.cull) {
    if (s.cull == CullMode::Off) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
  }
  c = s;
  cache.valid = true;
}

}  // namespace engine
