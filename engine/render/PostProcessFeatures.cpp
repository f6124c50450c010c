#include "engine/render/PostProcessFeatures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/Renderer.h"
#include "engine/render/Material.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"

namespace engine {

namespace {

struct Ids {
  int glow = Shader::PropertyToId("_GlowTex");
  int glowPass = Shader::PropertyToId("Glow");
  int glowTarget = Shader::PropertyToId("_GlowTarget");
  int depth = Shader::PropertyToId("_CameraDepthTexture");
  int bloomParams = Shader::PropertyToId("_BloomParams");
  int lookParams = Shader::PropertyToId("_LookParams");
  int levels[BloomFeature::kMaxIterations];
  Ids() {
    for (int i = 0; i < BloomFeature::kMaxIterations; ++i) levels[i] = Shader::PropertyToId("_BloomTex" + std::to_string(i + 1));
  }
};
const Ids& I() {
  static Ids ids;
  return ids;
}

// Passes of "Hidden/Bloom".
enum BloomPassIndex { kPrefilter = 0, kDown = 1, kUp = 2, kComposite = 3 };

// The pass a draw glows with, or -1: an emissive material whose shader has a "Glow" pass.
int GlowPass(const DrawItem& d) {
  if (!d.mesh || !d.material) return -1;
  const Shader* shader = d.material->GetShader();
  if (!shader) return -1;
  int bit = shader->KeywordBit("_EMISSION");
  if (bit < 0 || !(d.material->KeywordMask() & (1u << bit))) return -1;
  for (int p = 0; p < shader->PassCount(); ++p)
    if (shader->PassTag(p) == I().glowPass) return p;
  return -1;
}

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The camera target's pixels the draws cover, grown by pad on every side and kept inside the
// target; false when they cover none of it.
bool GlowRect(const RenderContext& context, const std::vector<DrawItem>& draws, int pad, ScreenRect& out) {
  const float w = static_cast<float>(context.TargetWidth()), h = static_cast<float>(context.TargetHeight());
  const Matrix4x4 viewProjection = context.Projection() * context.View();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  bool whole = false;
  for (const DrawItem& d : draws) {
    if (!d.renderer) {
      whole = true;
      break;
    }
    Bounds b = d.renderer->WorldBounds();
    for (int i = 0; i < 8 && !whole; ++i) {
      Vector3 corner = b.center + Vector3((i & 1) ? b.extents.x : -b.extents.x, (i & 2) ? b.extents.y : -b.extents.y,
                                          (i & 4) ? b.extents.z : -b.extents.z);
      Vector4 clip = viewProjection * Vector4(corner, 1.0f);
      if (clip.w <= 0.0001f) {
        whole = true;  // behind the camera: its projection wraps, so take the whole image
        break;
      }
      float px = (clip.x / clip.w * 0.5f + 0.5f) * w, py = (clip.y / clip.w * 0.5f + 0.5f) * h;
      x0 = std::min(x0, px);
      y0 = std::min(y0, py);
      x1 = std::max(x1, px);
      y1 = std::max(y1, py);
    }
    if (whole) break;
  }
  if (whole) {
    x0 = y0 = -1e30f;
    x1 = y1 = 1e30f;
  }
  const float p = static_cast<float>(pad);
  int ix0 = static_cast<int>(std::clamp(std::floor(x0 - p), 0.0f, w));
  int iy0 = static_cast<int>(std::clamp(std::floor(y0 - p), 0.0f, h));
  int ix1 = static_cast<int>(std::clamp(std::ceil(x1 + p), 0.0f, w));
  int iy1 = static_cast<int>(std::clamp(std::ceil(y1 + p), 0.0f, h));
  if (ix1 <= ix0 || iy1 <= iy0) return false;
  out = {ix0, iy0, ix1 - ix0, iy1 - iy0};
  return true;
}

}  // namespace

void BloomFeature::DepthView::Set(RenderTexture* target) {
  target_ = target;
  width_ = target ? target->Width() : 0;
  height_ = target ? target->Height() : 0;
}

unsigned BloomFeature::DepthView::GlTexture() { return target_ ? target_->GlDepthTexture() : 0; }

BloomFeature::BloomFeature(const BloomSettings& settings) : RendererFeature(kName), settings_(settings), pass_(*this) {}
BloomFeature::~BloomFeature() = default;

void BloomFeature::Create() { material_ = std::make_unique<Material>(ShaderLibrary::Instance().Find("Hidden/Bloom")); }

void BloomFeature::AddPasses(Pipeline& pipeline) { pipeline.EnqueuePass(pass_); }

void BloomFeature::Run(RenderContext& context) {
  const Ids& ids = I();
  glowDraws_ = 0;
  RenderTexture& target = context.CameraTarget();
  if (!material_ || !target.HasDepth() || settings_.intensity <= 0.0f) return;
  glow_.clear();
  for (const DrawItem& d : context.VisibleDraws()) {
    int pass = GlowPass(d);
    if (pass < 0) continue;
    glow_.push_back(d);
    glow_.back().pass = pass;
  }
  if (glow_.empty()) return;  // nothing glows: the image stays as it is, at no cost
  glowDraws_ = static_cast<int>(glow_.size());

  const int shift = std::clamp(settings_.downsample, 1, 4);
  const int levels = std::clamp(settings_.iterations, 1, kMaxIterations);
  const int w = std::max(1, target.Width() >> shift), h = std::max(1, target.Height() >> shift);
  RenderTextureDescriptor d{w, h, RenderTextureFormat::RGBA8, 0, FilterMode::Bilinear};

  // What glows, small, where the camera saw it.
  context.GetTemporaryRT(ids.glow, d);
  context.SetRenderTarget(ids.glow);
  context.ClearRenderTarget(false, true, Color(0, 0, 0, 0));
  depth_.Set(&target);
  Shader::SetGlobalTexture(ids.depth, &depth_);
  const Camera& camera = context.GetCamera();
  float nearZ = camera.NearClipPlane(), farZ = camera.FarClipPlane();
  Shader::SetGlobalVector(ids.glowTarget, {1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h),
                                           camera.Orthographic() ? -nearZ : nearZ, farZ});
  context.GetPipeline().GetBatcher().Invalidate();
  context.GetPipeline().GetBatcher().Draw(glow_, 0, glow_.size(), nullptr, 0, context.Profiler());

  // Bright-pass into the first level, then each level half the one before.
  float threshold = std::max(0.0f, settings_.threshold);
  Shader::SetGlobalVector(ids.bloomParams, {threshold, std::max(threshold * 0.5f, 0.0001f), settings_.intensity, 0});
  int made = 0;
  for (int i = 0; i < levels; ++i) {
    RenderTextureDescriptor level = d;
    level.width = std::max(1, w >> (i + 1));
    level.height = std::max(1, h >> (i + 1));
    context.GetTemporaryRT(ids.levels[i], level);
    context.Blit(i == 0 ? RenderTargetId(ids.glow) : RenderTargetId(ids.levels[i - 1]), ids.levels[i], material_.get(),
                 i == 0 ? kPrefilter : kDown);
    ++made;
    if (level.width == 1 && level.height == 1) break;
  }
  // Back up: each level adds the blurred one below it.
  for (int i = made - 1; i > 0; --i) context.Blit(ids.levels[i], ids.levels[i - 1], material_.get(), kUp);
  // Onto the image only around what glows: the added light reaches a few of the smallest level's
  // texels beyond it.
  ScreenRect rect;
  if (GlowRect(context, glow_, (2 << (shift + made)), rect)) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.w, rect.h);
    context.Blit(ids.levels[0], RenderTargetId::CameraTarget(), material_.get(), kComposite);
    glDisable(GL_SCISSOR_TEST);
  }

  for (int i = 0; i < made; ++i) context.ReleaseTemporaryRT(ids.levels[i]);
  context.ReleaseTemporaryRT(ids.glow);
  Shader::SetGlobalTexture(ids.depth, nullptr);
  depth_.Set(nullptr);
}

SlowMotionLookFeature::SlowMotionLookFeature(const SlowMotionLookSettings& settings)
    : RendererFeature(kName), settings_(settings), pass_(*this) {}
SlowMotionLookFeature::~SlowMotionLookFeature() = default;

void SlowMotionLookFeature::Create() {
  material_ = std::make_unique<Material>(ShaderLibrary::Instance().Find("Hidden/SlowMotionLook"));
}

void SlowMotionLookFeature::AddPasses(Pipeline& pipeline) { pipeline.EnqueuePass(pass_); }

void SlowMotionLookFeature::Run(RenderContext& context) {
  const TimeState& time = context.GetCamera().Object().GetWorld().GetTime();
  if (time.frameCount != lastFrame_) {
    lastFrame_ = time.frameCount;
    // Slow motion is a time scale between 0 and 1; a pause (0) holds the look where it was.
    if (time.timeScale > 0.0f) {
      float goal = time.timeScale < 0.999f ? 1.0f : 0.0f;
      float step = settings_.fadeSeconds > 0.0f ? time.unscaledDeltaTime / settings_.fadeSeconds : 1.0f;
      weight_ = goal > weight_ ? std::min(goal, weight_ + step) : std::max(goal, weight_ - step);
      if (std::fabs(goal - weight_) < 0.001f) weight_ = goal;  // no pass for a look nobody can see
    }
  }
  if (weight_ <= 0.0f || !material_) return;
  const float aspect = static_cast<float>(context.TargetWidth()) / static_cast<float>(std::max(1, context.TargetHeight()));
  Shader::SetGlobalVector(I().lookParams, {settings_.vignette * weight_, settings_.desaturation * weight_, aspect, 0});
  context.Blit(RenderTargetId::CameraTarget(), RenderTargetId::CameraTarget(), material_.get(), 0);
}

}  // namespace engine
