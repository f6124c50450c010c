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
#include "engine/render/RenderProfiler.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"

namespace engine {

namespace {

struct Ids {
  int glowPass = Shader::PropertyToId("Glow");
  int glowTarget = Shader::PropertyToId("_GlowTarget");
  int depth = Shader::PropertyToId("_CameraDepthTexture");
  int bloomParams = Shader::PropertyToId("_BloomParams");
  int composite = Shader::PropertyToId("_Composite");
  int bloomAdd = Shader::PropertyToId("_BloomAdd");
  int glow = Shader::PropertyToId("_GlowTex");
  int levels[BloomFeature::kMaxIterations];
  Ids() {
    levels[0] = Shader::PropertyToId("_BloomTex");
    for (int i = 1; i < BloomFeature::kMaxIterations; ++i) levels[i] = Shader::PropertyToId("_BloomTex" + std::to_string(i + 1));
  }
};
const Ids& I() {
  static Ids ids;
  return ids;
}

// Passes of "Hidden/Bloom".
enum BloomPassIndex { kDown = 0, kUp = 1, kAdd = 2 };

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

// The present step's material for the look, set for the frame being drawn only, so a feature
// switched off leaves nothing behind. _Composite: y vignette, z desaturation, w the image's aspect.
class Composite {
 public:
  static Composite& Of(Pipeline& pipeline) {
    static Composite composite;
    if (composite.pipeline_ != &pipeline || composite.frame_ != pipeline.FrameNumber()) {
      composite.pipeline_ = &pipeline;
      composite.frame_ = pipeline.FrameNumber();
      composite.values_ = Vector4();
    }
    return composite;
  }
  void SetLook(float vignette, float desaturation, float aspect) {
    values_.y = vignette;
    values_.z = desaturation;
    values_.w = aspect;
  }
  // Hands the material to the pipeline for this frame's present step.
  void Use() {
    if (!material_) material_ = std::make_unique<Material>(ShaderLibrary::Instance().Find("Hidden/PostComposite"));
    if (values_.w <= 0) values_.w = 1;
    material_->SetVector(I().composite, values_);
    pipeline_->SetPresentMaterial(material_.get());
  }

 private:
  Pipeline* pipeline_ = nullptr;
  uint64_t frame_ = 0;
  Vector4 values_;
  std::unique_ptr<Material> material_;
};

// The part of the camera target the draws cover, grown by pad pixels on every side, as a uv rect
// (x0, y0, x1, y1) within the target; false when they cover none of it.
bool GlowRect(const RenderContext& context, const std::vector<DrawItem>& draws, int pad, Vector4& out) {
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
    out = {0, 0, 1, 1};
    return true;
  }
  const float p = static_cast<float>(pad);
  x0 = std::clamp(x0 - p, 0.0f, w);
  y0 = std::clamp(y0 - p, 0.0f, h);
  x1 = std::clamp(x1 + p, 0.0f, w);
  y1 = std::clamp(y1 + p, 0.0f, h);
  if (x1 <= x0 || y1 <= y0) return false;
  out = {x0 / w, y0 / h, x1 / w, y1 / h};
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
  bloomRectPixels_ = 0;
  Pipeline& pipeline = context.GetPipeline();
  RenderTexture& target = context.CameraTarget();
  if (!material_ || &target != pipeline.ColorTarget() || !target.HasDepth() || settings_.intensity <= 0.0f) return;
  glow_.clear();
  for (const DrawItem& d : context.VisibleDraws()) {
    int pass = GlowPass(d);
    if (pass < 0) continue;
    glow_.push_back(d);
    glow_.back().pass = pass;
  }
  if (glow_.empty()) return;  // nothing glows: the image stays as it is, at no cost
  const int shift = std::clamp(settings_.downsample, 1, 4);
  const int levels = std::clamp(settings_.iterations, 0, kMaxIterations);
  Vector4 rect;
  // The added light reaches a few of the smallest level's texels beyond what glows.
  if (!GlowRect(context, glow_, 2 << (shift + levels), rect)) return;
  glowDraws_ = static_cast<int>(glow_.size());

  const int w = std::max(1, target.Width() >> shift), h = std::max(1, target.Height() >> shift);
  RenderTextureDescriptor d{w, h, RenderTextureFormat::RGBA8, 0, FilterMode::Bilinear};
  // What glows above the threshold, small, where the camera saw it. Without blur steps the glow
  // target is itself what the present step adds.
  const int glowId = levels == 0 ? ids.levels[0] : ids.glow;
  context.GetTemporaryRT(glowId, d);
  context.SetRenderTarget(glowId);
  context.ClearRenderTarget(false, true, Color(0, 0, 0, 0));
  depth_.Set(&target);
  Shader::SetGlobalTexture(ids.depth, &depth_);
  const Camera& camera = context.GetCamera();
  float nearZ = camera.NearClipPlane(), farZ = camera.FarClipPlane();
  Shader::SetGlobalVector(ids.glowTarget, {1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h),
                                           camera.Orthographic() ? -nearZ : nearZ, farZ});
  float threshold = std::max(0.0f, settings_.threshold);
  Shader::SetGlobalVector(ids.bloomParams, {threshold, std::max(threshold * 0.5f, 0.0001f), 0, 0});
  pipeline.GetBatcher().Invalidate();
  {
    ProfileScope scope(context.Profiler(), "Bloom glow");
    pipeline.GetBatcher().Draw(glow_, 0, glow_.size(), nullptr, 0, context.Profiler());
  }
  Shader::SetGlobalTexture(ids.depth, nullptr);
  depth_.Set(nullptr);

  // Down the chain, each level half the one before, then back up: each adds the blurred one below.
  int made = 0;
  for (int i = 0; i < levels; ++i) {
    RenderTextureDescriptor level = d;
    level.width = std::max(1, w >> (i + 1));
    level.height = std::max(1, h >> (i + 1));
    context.GetTemporaryRT(ids.levels[i], level);
    context.Blit(i == 0 ? RenderTargetId(ids.glow) : RenderTargetId(ids.levels[i - 1]), ids.levels[i], material_.get(), kDown);
    ++made;
    if (level.width == 1 && level.height == 1) break;
  }
  for (int i = made - 1; i > 0; --i) context.Blit(ids.levels[i], ids.levels[i - 1], material_.get(), kUp);
  for (int i = 1; i < made; ++i) context.ReleaseTemporaryRT(ids.levels[i]);
  if (glowId != ids.levels[0]) context.ReleaseTemporaryRT(ids.glow);
  // The first level added onto the 3D image, only over the part the glow reaches. Its own pass at
  // the 3D image's scale, not folded into the present: the present then stays a plain copy, which
  // the software driver draws far quicker, and the added work shrinks with the render scale.
  const float tw = static_cast<float>(target.Width()), th = static_cast<float>(target.Height());
  const int x0 = static_cast<int>(std::floor(rect.x * tw)), y0 = static_cast<int>(std::floor(rect.y * th));
  const int x1 = static_cast<int>(std::ceil(rect.z * tw)), y1 = static_cast<int>(std::ceil(rect.w * th));
  material_->SetVector(ids.bloomAdd, {settings_.intensity, 0, 0, 0});
  ProfileScope scope(context.Profiler(), "Bloom add");
  context.SetScissor(x0, y0, x1 - x0, y1 - y0);
  context.Blit(ids.levels[0], RenderTargetId::CameraTarget(), material_.get(), kAdd);
  context.ClearScissor();
  bloomRectPixels_ = (x1 - x0) * (y1 - y0);
  context.ReleaseTemporaryRT(ids.levels[0]);
}

SlowMotionLookFeature::SlowMotionLookFeature(const SlowMotionLookSettings& settings)
    : RendererFeature(kName), settings_(settings), pass_(*this) {}
SlowMotionLookFeature::~SlowMotionLookFeature() = default;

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
      if (std::fabs(goal - weight_) < 0.001f) weight_ = goal;
    }
  }
  Pipeline& pipeline = context.GetPipeline();
  if (weight_ <= 0.0f || &context.CameraTarget() != pipeline.ColorTarget()) return;
  const float aspect = static_cast<float>(context.TargetWidth()) / static_cast<float>(std::max(1, context.TargetHeight()));
  Composite& composite = Composite::Of(pipeline);
  composite.SetLook(settings_.vignette * weight_, settings_.desaturation * weight_, aspect);
  composite.Use();
}

}  // namespace engine
