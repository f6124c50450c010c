/*
 * Gives render passes their drawing commands for one camera: choosing and clearing targets,
 * borrowing temporary textures, drawing the visible list and copying images. Begin sets the
 * camera, target and matrices and empties the draw list, so it comes before the other calls for
 * that camera. Targets are named by id and turned into textures by Resolve, where null stands for
 * the screen. Draws go through the pipeline's batcher into whatever is bound, so a pass picks its
 * target first. The viewport and scissor are remembered here because clears have to be confined to
 * them.
 */
#include "engine/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/Material.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderState.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {
struct Viewport {
  int x, y, w, h;
};
// The last viewport set through SetViewport. glClear ignores the GL viewport, so ClearRenderTarget
// turns this rectangle into a scissor; a direct glViewport call would leave it out of date.
Viewport current{0, 0, 1, 1};
void SetViewport(Viewport v) {
  current = v;
  glViewport(v.x, v.y, v.w, v.h);
}
}  // namespace

RenderProfiler& RenderContext::Profiler() const { return pipeline_.Profiler(); }
int RenderContext::TargetWidth() const { return cameraTarget_ ? cameraTarget_->Width() : 0; }
int RenderContext::TargetHeight() const { return cameraTarget_ ? cameraTarget_->Height() : 0; }

// Keeps pointers to the camera and target, so both must outlive their use here. With the list
// empty and transparentStart_ at 0, DrawRenderers finds nothing until the list is filled again.
void RenderContext::Begin(Camera& camera, RenderTexture& target, const Matrix4x4& view, const Matrix4x4& projection) {
  camera_ = &camera;
  cameraTarget_ = &target;
  view_ = view;
  projection_ = projection;
  draws_.clear();
  transparentStart_ = 0;
}

void RenderContext::ExecuteCommandBuffer(const CommandBuffer& commands) {
  ProfileScope scope(Profiler(), commands.Name());
  commands.Run(*this);
}

RenderTexture* RenderContext::GetTemporaryRT(int nameId, int width, int height, FilterMode filter, bool depth) {
  // Each side falls back on its own: 0 by 64 with a 320 by 180 camera target gives 320 by 64.
  if (width <= 0) width = TargetWidth();
  if (height <= 0) height = TargetHeight();
  return pipeline_.AcquireTemporary(nameId, width, height, filter, depth);
}

RenderTexture* RenderContext::GetTemporaryRT(int nameId, RenderTextureDescriptor d) {
  if (d.width <= 0) d.width = TargetWidth();
  if (d.height <= 0) d.height = TargetHeight();
  return pipeline_.AcquireTemporary(nameId, d);
}

RenderTextureDescriptor RenderContext::CameraTargetDescriptor() const {
  if (!cameraTarget_) return {};
  RenderTextureDescriptor d = cameraTarget_->Descriptor();
  // Asks for depth even when the camera target's own descriptor has none.
  d.depthBufferBits = 24;
  return d;
}

void RenderContext::ReleaseTemporaryRT(int nameId) { pipeline_.ReleaseTemporary(nameId); }

// The rectangle is in target pixels and stays in force across target changes until ClearScissor.
// Negative sizes become 0, which draws nothing; GL would reject them and keep the old rectangle.
void RenderContext::SetScissor(int x, int y, int width, int height) {
  scissor_ = true;
  scissorRect_[0] = x;
  scissorRect_[1] = y;
  scissorRect_[2] = std::max(0, width);
  scissorRect_[3] = std::max(0, height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, scissorRect_[2], scissorRect_[3]);
}

void RenderContext::ClearScissor() {
  if (!scissor_) return;
  scissor_ = false;
  glDisable(GL_SCISSOR_TEST);
}

// Replaces the shader globals only; view_ and projection_ keep the values given to Begin. The
// product applies the view first, then the projection.
void RenderContext::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
  static const int viewId = Shader::PropertyToId("_View");
  static const int projectionId = Shader::PropertyToId("_Projection");
  static const int viewProjId = Shader::PropertyToId("_ViewProj");
  Shader::SetGlobalMatrix(viewId, view);
  Shader::SetGlobalMatrix(projectionId, projection);
  Shader::SetGlobalMatrix(viewProjId, projection * view);
}

// Null can mean the screen or a temporary that was not found, so callers check the id's kind
// before taking null as the screen.
RenderTexture* RenderContext::Resolve(const RenderTargetId& id) const {
  switch (id.kind) {
    case RenderTargetId::Kind::CameraTarget:
      return cameraTarget_;
    case RenderTargetId::Kind::Texture:
      return id.texture;
    case RenderTargetId::Kind::Screen:
      return nullptr;
    case RenderTargetId::Kind::Temporary: {
      RenderTexture* t = pipeline_.FindTemporary(id.nameId);
      if (!t) LogWarning("render target '" + Shader::PropertyName(id.nameId) + "' is not a temporary render texture");
      return t;
    }
  }
  return nullptr;
}

void RenderContext::Bind(RenderTexture* target) {
  if (!target) {
    glBindFramebuffer(GL_FRAMEBUFFER, pipeline_.OutputFramebuffer());
    SetViewport({0, 0, pipeline_.OutputWidth(), pipeline_.OutputHeight()});
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target->GlFramebuffer());
  SetViewport({0, 0, target->Width(), target->Height()});
}

void RenderContext::BindCameraTarget() {
  if (!cameraTarget_ || !camera_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, cameraTarget_->GlFramebuffer());
  const ViewportRect& r = camera_->Rect();
  float w = static_cast<float>(cameraTarget_->Width()), h = static_cast<float>(cameraTarget_->Height());
  // Rounds the edges, not the size, so that neighbouring cameras meet without a gap or overlap. On
  // a target 101 wide, halves split at 50.5, which rounds to 51 for both: the left gets 0 to 51,
  // the right 51 to 101.
  int x0 = static_cast<int>(std::lround(r.x * w)), y0 = static_cast<int>(std::lround(r.y * h));
  int x1 = static_cast<int>(std::lround((r.x + r.width) * w)), y1 = static_cast<int>(std::lround((r.y + r.height) * h));
  SetViewport({x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)});
}

void RenderContext::SetRenderTarget(const RenderTargetId& target) {
  if (target.kind == RenderTargetId::Kind::CameraTarget) {
    BindCameraTarget();
    return;
  }
  // An unknown temporary leaves the previous target bound; passed on to Bind, its null would
  // select the screen.
  if (target.kind == RenderTargetId::Kind::Temporary && !Resolve(target)) return;
  Bind(Resolve(target));
}

void RenderContext::ClearRenderTarget(bool depth, bool color, Color background) {
  if (!depth && !color) return;
  // Clears obey the depth mask and the scissor: open both for the viewport alone (within a
  // scissor of the pass).
  glEnable(GL_SCISSOR_TEST);
  if (scissor_) {
    // The overlap of viewport and scissor: a viewport of 0, 0, 100, 100 with a scissor of 80, 80,
    // 40, 40 clears 80, 80, 20, 20. Without overlap the size is 0 and nothing is cleared.
    const int x0 = std::max(current.x, scissorRect_[0]), y0 = std::max(current.y, scissorRect_[1]);
    const int x1 = std::min(current.x + current.w, scissorRect_[0] + scissorRect_[2]);
    const int y1 = std::min(current.y + current.h, scissorRect_[1] + scissorRect_[3]);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  } else {
    glScissor(current.x, current.y, current.w, current.h);
  }
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(background.r, background.g, background.b, background.a);
  glClear((depth ? GL_DEPTH_BUFFER_BIT : 0u) | (color ? GL_COLOR_BUFFER_BIT : 0u));
  // Puts the pass's own scissor back, or turns the test off if it had none.
  if (scissor_) {
    glScissor(scissorRect_[0], scissorRect_[1], scissorRect_[2], scissorRect_[3]);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  // The masks were changed by direct GL calls, so the cached state can no longer be relied on.
  GlStateCache::Invalidate();
}

void RenderContext::DrawRenderers(LayerMask layers, Material* overrideMaterial, int overridePass, QueueRange range) {
  // Opaque draws lie before transparentStart_ and transparent ones from it on; any other range
  // takes the whole list. Filtering into scratch_ keeps the order.
  size_t begin = range == QueueRange::Transparent ? transparentStart_ : 0;
  size_t end = range == QueueRange::Opaque ? transparentStart_ : draws_.size();
  scratch_.clear();
  for (size_t i = begin; i < end; ++i)
    if (layers.Contains(draws_[i].layer)) scratch_.push_back(draws_[i]);
  pipeline_.GetBatcher().Draw(scratch_, 0, scratch_.size(), overrideMaterial, overridePass, Profiler());
}

void RenderContext::DrawRenderers(const DrawingSettings& drawing, const FilteringSettings& filtering) {
  size_t begin = filtering.range == QueueRange::Transparent ? transparentStart_ : 0;
  size_t end = filtering.range == QueueRange::Opaque ? transparentStart_ : draws_.size();
  scratch_.clear();
  for (size_t i = begin; i < end; ++i) {
    const DrawItem& d = draws_[i];
    if (!filtering.layerMask.Contains(d.layer)) continue;
    if (!drawing.shaderPassTags.empty()) {
      const Shader* shader = d.material ? d.material->GetShader() : nullptr;
      // The tag is that of the draw's own pass, even when an override material will draw it. A
      // draw without a shader gets -1, so it is dropped unless the list holds -1.
      const int tag = shader ? shader->PassTag(d.pass) : -1;
      if (std::find(drawing.shaderPassTags.begin(), drawing.shaderPassTags.end(), tag) == drawing.shaderPassTags.end())
        continue;
    }
    scratch_.push_back(d);
  }
  pipeline_.GetBatcher().Draw(scratch_, 0, scratch_.size(), drawing.overrideMaterial, drawing.overridePass, Profiler());
}

// Without a material this is a framebuffer copy, scaled if the sizes differ; with one, a
// full-screen draw that reads the source. Either way the destination stays bound afterwards with a
// viewport over all of it, even for the camera target, where SetRenderTarget would use the
// camera's rectangle.
void RenderContext::Blit(const RenderTargetId& src, const RenderTargetId& dst, Material* material, int pass) {
  RenderTexture* from = Resolve(src);
  RenderTexture* to = Resolve(dst);
  if ((src.kind == RenderTargetId::Kind::Temporary && !from) || (dst.kind == RenderTargetId::Kind::Temporary && !to))
    return;
  unsigned fromFbo = from ? from->GlFramebuffer() : pipeline_.OutputFramebuffer();
  int fw = from ? from->Width() : pipeline_.OutputWidth(), fh = from ? from->Height() : pipeline_.OutputHeight();
  if (!material) {
    unsigned toFbo = to ? to->GlFramebuffer() : pipeline_.OutputFramebuffer();
    int tw = to ? to->Width() : pipeline_.OutputWidth(), th = to ? to->Height() : pipeline_.OutputHeight();
    // Also covers screen to screen, where both are null.
    if (from == to) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fromFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, toFbo);
    glBlitFramebuffer(0, 0, fw, fh, 0, 0, tw, th, GL_COLOR_BUFFER_BIT, (fw == tw && fh == th) ? GL_NEAREST : GL_LINEAR);
    // The copy left different framebuffers bound for reading and drawing; this binds the
    // destination for both.
    Bind(to);
    return;
  }
  static const int texelSizeId = Shader::PropertyToId("_MainTex_TexelSize");
  // Describes the source, not the destination: 200 by 100 gives 0.005, 0.01, 200, 100.
  Shader::SetGlobalVector(texelSizeId, {1.0f / static_cast<float>(std::max(1, fw)), 1.0f / static_cast<float>(std::max(1, fh)),
                                        static_cast<float>(fw), static_cast<float>(fh)});
  Texture* source = from;
  if (!from || from == to) {
    // A pass cannot sample what it draws into (nor the screen): read from a copy.
    static const int copyId = Shader::PropertyToId("_BlitSourceCopy");
    RenderTexture* copy = pipeline_.AcquireTemporary(copyId, fw, fh, FilterMode::Bilinear, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fromFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy->GlFramebuffer());
    glBlitFramebuffer(0, 0, fw, fh, 0, 0, fw, fh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    Bind(to);
    pipeline_.GetBatcher().DrawFullScreen(*material, pass, copy, Profiler());
    // Released only after the draw that samples it.
    pipeline_.ReleaseTemporary(copyId);
    return;
  }
  Bind(to);
  pipeline_.GetBatcher().DrawFullScreen(*material, pass, source, Profiler());
}

void RenderContext::DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int pass) {
  pipeline_.GetBatcher().DrawMesh(mesh, matrix, material, pass, Profiler());
}

void RenderContext::DrawFullScreen(Material& material, int pass) {
  pipeline_.GetBatcher().DrawFullScreen(material, pass, nullptr, Profiler());
}

}  // namespace engine
