/*
 * Draws one frame: cameras render in depth order into a scaled off-screen target or their own
 * texture, and the result is then copied to the output framebuffer under any overlays. For each
 * camera it publishes the shader globals, clears, culls the renderers into a sorted draw list, and
 * asks the features for passes. Those passes run in event order around the opaque and transparent
 * draws. The context, pass queue and draw list are refilled for each camera. Code that touches GL
 * directly is followed by a batcher invalidation, so the batcher does not rely on state that has
 * since changed.
 */
#include "engine/render/Pipeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"

namespace engine {

namespace {

// Not owned. It changes at the end of a drawn frame, so a frame of zero size leaves the earlier
// pipeline in place.
const Pipeline* lastPresented = nullptr;

// A stable insertion sort for the few cameras and passes of a frame: std::stable_sort asks for a
// temporary buffer even for one element.
template <class T, class Less>
void StableSortSmall(std::vector<T>& v, Less less) {
  for (size_t i = 1; i < v.size(); ++i) {
    T item = v[i];
    size_t j = i;
    // Stops at an equal item, which keeps the sort stable: with depths 0, 5, 0 the last item
    // passes the 5 and settles behind the first 0.
    for (; j > 0 && less(item, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = item;
  }
}

// A point p is on the inner side when Dot(n, p) + d >= 0. The normal need not have unit length,
// because Intersects scales both sides of its test by it.
struct Plane {
  Vector3 n;
  float d;
};

// The six planes of the clip volume -w <= x, y, z <= w, pointing inwards.
void FrustumPlanes(const Matrix4x4& m, Plane out[6]) {
  Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
  // Row 3 yields w and row 0 yields x, so r3 + r0 is the plane where w + x = 0, the limit -w <= x.
  // The other five follow the same pattern.
  Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) out[i] = {p[i].XYZ(), p[i].w};
}

// May keep a box that is just out of view near a corner, since it rejects only boxes wholly behind
// a single plane. It does not reject a box that reaches into the volume.
bool Intersects(const Plane planes[6], const Bounds& b) {
  for (int i = 0; i < 6; ++i) {
    const Plane& p = planes[i];
    // How far the box reaches along the normal. With n = (1, 0, 0), d = 1 and extents.x = 2, a
    // centre at x = -4 gives -3 < -2 and is rejected, while x = -2.5 gives -1.5 and is kept.
    float r = std::fabs(p.n.x) * b.extents.x + std::fabs(p.n.y) * b.extents.y + std::fabs(p.n.z) * b.extents.z;
    if (Vector3::Dot(p.n, b.center) + p.d < -r) return false;
  }
  return true;
}

struct Ids {
  int viewProj = Shader::PropertyToId("_ViewProj");
  int view = Shader::PropertyToId("_View");
  int projection = Shader::PropertyToId("_Projection");
  int cameraPosition = Shader::PropertyToId("_CameraPosition");
  int lightDirection = Shader::PropertyToId("_LightDirection");
  int lightColor = Shader::PropertyToId("_LightColor");
  int ambient = Shader::PropertyToId("_AmbientColor");
  int fogColor = Shader::PropertyToId("_FogColor");
  int fogParams = Shader::PropertyToId("_FogParams");
  int time = Shader::PropertyToId("_Time");
  int screenParams = Shader::PropertyToId("_ScreenParams");
  int skyTop = Shader::PropertyToId("_SkyTop");
  int skyBottom = Shader::PropertyToId("_SkyBottom");
};
// The ids are looked up on the first call, not during static initialisation, and are kept from
// then on.
const Ids& I() {
  static Ids ids;
  return ids;
}

}  // namespace

Pipeline::Pipeline() : context_(*this) {
  blitMaterial_ = std::make_unique<Material>(ShaderLibrary::Instance().Find("Hidden/Blit"));
  skyMaterial_ = std::make_unique<Material>(ShaderLibrary::Instance().Find("Hidden/Sky"));
}

Pipeline::~Pipeline() {
  // Keeps LastPresented from returning a destroyed pipeline.
  if (lastPresented == this) lastPresented = nullptr;
}

const Pipeline* Pipeline::LastPresented() { return lastPresented; }

float Pipeline::RenderScale() const {
  const RenderPipelineAsset* asset = asset_.Get();
  return asset ? asset->RenderScale() : renderScale_;
}

void Pipeline::SetRenderScale(float scale) {
  // With an asset set, the scale is stored there and renderScale_ keeps its value, which applies
  // again once the asset is gone.
  if (RenderPipelineAsset* asset = asset_.Get()) {
    asset->SetRenderScale(scale);
    return;
  }
  // NaN differs from itself, so it is ignored here and the previous scale stays.
  if (scale == scale) renderScale_ = Clamp(scale, RenderPipelineAsset::kMinRenderScale, RenderPipelineAsset::kMaxRenderScale);
}

// Null detaches the asset: the pipeline's own render scale and the RGBA8 format then apply.
void Pipeline::SetAsset(RenderPipelineAsset* asset) {
  asset_.Reset(asset);
  if (!asset) return;
  for (auto& feature : asset->Features())
    if (feature) CreateFeature(*feature);
}

void Pipeline::CreateFeature(RendererFeature& feature) {
  if (feature.Created()) return;
  // Marked before Create runs, so a nested call for the same feature returns at once. The mark
  // lives on the feature, so one shared by several pipelines is created once.
  feature.MarkCreated();
  feature.Create();
}

void Pipeline::AddFeature(std::shared_ptr<RendererFeature> feature) {
  if (!feature) return;
  CreateFeature(*feature);
  features_.push_back(std::move(feature));
}

void Pipeline::RemoveFeature(const RendererFeature& feature) {
  std::erase_if(features_, [&](const auto& f) { return f.get() == &feature; });
}

// Keeps a bare pointer, so the pass must live until its FrameCleanup has run. Call it from
// AddPasses: RenderCamera empties the queue just before asking the features, and adding while
// RunPasses walks the queue could invalidate its iteration.
void Pipeline::EnqueuePass(RenderPass& pass) { queued_.push_back(&pass); }

// Ids count upwards and are not reused after removal. Overlays are drawn in the order they were
// added.
int Pipeline::AddOverlay(Overlay overlay) {
  overlays_.emplace_back(nextOverlay_, std::move(overlay));
  return nextOverlay_++;
}

void Pipeline::RemoveOverlay(int id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

RenderTexture* Pipeline::AcquireTemporary(int nameId, const RenderTextureDescriptor& d) {
  // A name holds one texture at a time. The old one goes to the spares first, so asking again with
  // the same size and format can get it straight back, and pointers from the earlier call must no
  // longer be used.
  ReleaseTemporary(nameId);
  const int width = std::max(1, d.width), height = std::max(1, d.height);
  const bool depth = d.depthBufferBits > 0;
  std::unique_ptr<RenderTexture> tex;
  for (auto it = freeTemporaries_.begin(); it != freeTemporaries_.end(); ++it) {
    if ((*it)->Width() == width && (*it)->Height() == height && (*it)->HasDepth() == depth &&
        (*it)->Format() == d.format) {
      tex = std::move(*it);
      freeTemporaries_.erase(it);
      break;
    }
  }
  if (!tex) tex = std::make_unique<RenderTexture>(width, height, depth, d.format);
  // The filter is not part of the match above, so a reused texture may still have another user's
  // setting. Its old contents are not cleared here either.
  tex->SetFilter(d.filter);
  RenderTexture* raw = tex.get();
  temporaries_.push_back({nameId, std::move(tex)});
  Shader::SetGlobalTexture(nameId, raw);
  return raw;
}

void Pipeline::ReleaseTemporary(int nameId) {
  for (auto it = temporaries_.begin(); it != temporaries_.end(); ++it) {
    if (it->nameId != nameId) continue;
    // The name may have been pointed at another texture since, and that binding must survive.
    if (Shader::GlobalTexture(nameId) == it->texture.get()) Shader::SetGlobalTexture(nameId, nullptr);
    freeTemporaries_.push_back(std::move(it->texture));
    temporaries_.erase(it);
    // A few spares cover the passes of a frame; more would only hold memory.
    if (freeTemporaries_.size() > 8) freeTemporaries_.erase(freeTemporaries_.begin());
    // The erase above invalidated the iterator, so the loop must not go on.
    return;
  }
}

RenderTexture* Pipeline::FindTemporary(int nameId) const {
  for (const Temporary& t : temporaries_)
    if (t.nameId == nameId) return t.texture.get();
  return nullptr;
}

// Names are unique in the list, so each call removes exactly the last entry and the loop ends.
void Pipeline::ReleaseAllTemporaries() {
  while (!temporaries_.empty()) ReleaseTemporary(temporaries_.back().nameId);
}

void Pipeline::Render(const FrameInput& frame) {
  profiler_.BeginFrame();
  ++frameNumber_;
  // A replacement present material lasts for one frame and has to be set again in the next.
  presentMaterial_ = nullptr;
  // An output without area, such as a minimised window, draws nothing, but the frame is still
  // counted and the profiler's frame is still closed.
  if (frame.width > 0 && frame.height > 0) {
    ProfileScope total(profiler_, "Render");
    Camera::SetScreenSize(frame.width, frame.height);
    outputFramebuffer_ = frame.framebuffer;
    outputWidth_ = frame.width;
    outputHeight_ = frame.height;
    batcher_.Invalidate();
    glFrontFace(GL_CW);  // left-handed space: front faces wind clockwise on screen
    // Meshes without a colour or normal array read these constants instead: white, which leaves a
    // multiplied colour unchanged, and a zero normal.
    glVertexAttrib4f(Mesh::kColor, 1, 1, 1, 1);
    glVertexAttrib3f(Mesh::kNormal, 0, 0, 0);

    const float scale = RenderScale();
    // Rounds to the nearest pixel: a width of 1366 at scale 0.75 is 1024.5 and becomes 1025. Each
    // side stays at least 1.
    scaledWidth_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.width) * scale)));
    scaledHeight_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(frame.height) * scale)));
    // A large screen at a scale above 1 can ask for more than the driver makes: keep the aspect.
    if (int limit = RenderTexture::MaxSize(); limit > 0 && std::max(scaledWidth_, scaledHeight_) > limit) {
      // With a limit of 8192, a 10240 × 5760 target gets fit = 0.8 and becomes 8192 × 4608. The
      // clamps catch float rounding and a thin side that would truncate to 0.
      float fit = static_cast<float>(limit) / static_cast<float>(std::max(scaledWidth_, scaledHeight_));
      scaledWidth_ = std::clamp(static_cast<int>(static_cast<float>(scaledWidth_) * fit), 1, limit);
      scaledHeight_ = std::clamp(static_cast<int>(static_cast<float>(scaledHeight_) * fit), 1, limit);
    }
    const RenderPipelineAsset* asset = asset_.Get();
    const RenderTextureFormat format = asset && asset->Hdr() ? RenderTextureFormat::RGBA16F : RenderTextureFormat::RGBA8;
    if (!colorTarget_) {
      colorTarget_ = std::make_unique<RenderTexture>(scaledWidth_, scaledHeight_, true, format);
    } else {
      colorTarget_->Resize(scaledWidth_, scaledHeight_);
      colorTarget_->SetFormat(format);
    }
    {
      ProfileScope setup(profiler_, "Setup");
      glBindFramebuffer(GL_FRAMEBUFFER, colorTarget_->GlFramebuffer());
      glViewport(0, 0, scaledWidth_, scaledHeight_);
      // glClear obeys the depth mask, so a draw that left depth writes off would otherwise keep
      // the old depth.
      glDepthMask(GL_TRUE);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    if (frame.renderers)
      for (Renderer* r : *frame.renderers) r->SetVisible(false);
    // Sorting a copy leaves the caller's camera order alone.
    cameras_.assign(frame.cameras.begin(), frame.cameras.end());
    StableSortSmall(cameras_, [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });
    for (Camera* camera : cameras_) {
      if (!camera || !camera->IsActiveAndEnabled()) continue;
      // A camera with its own texture does not reach the screen directly, but a camera of higher
      // depth can sample what it drew.
      RenderTexture* own = camera->TargetTexture().get();
      RenderCamera(*camera, frame, own ? *own : *colorTarget_);
    }
    // Presenting comes before the release, because the present material may read a temporary
    // through its global name.
    Present(frame);
    ReleaseAllTemporaries();
    lastPresented = this;
  }
  profiler_.EndFrame();
}

// Call after context_.Begin, since the screen size comes from the context's target, which can
// differ from the window.
void Pipeline::SetGlobals(const Camera& camera, const Matrix4x4& view, const Matrix4x4& projection,
                          const FrameInput& frame) {
  const Ids& ids = I();
  Shader::SetGlobalMatrix(ids.viewProj, projection * view);
  Shader::SetGlobalMatrix(ids.view, view);
  Shader::SetGlobalMatrix(ids.projection, projection);
  Shader::SetGlobalVector(ids.cameraPosition, Vector4(camera.GetTransform().Position(), 1));
  if (frame.light) {
    Color c = frame.light->GetColor() * frame.light->Intensity();
    Shader::SetGlobalVector(ids.lightDirection, Vector4(frame.light->Direction(), 0));
    Shader::SetGlobalColor(ids.lightColor, c);
  } else {
    Shader::SetGlobalVector(ids.lightDirection, {0, -1, 0, 0});
    Shader::SetGlobalColor(ids.lightColor, Color::Black());
  }
  const RenderSettings& s = frame.settings ? *frame.settings : RenderSettings::Current();
  Shader::SetGlobalColor(ids.ambient, s.ambientColor);
  Shader::SetGlobalColor(ids.fogColor, s.fogColor);
  // 0 means no fog; otherwise the mode is the enum value plus one, so the shader's numbering
  // depends on the order of the fogMode enum.
  float mode = s.fog ? 1.0f + static_cast<float>(static_cast<int>(s.fogMode)) : 0.0f;
  Shader::SetGlobalVector(ids.fogParams, {mode, s.fogDensity, s.fogStartDistance, s.fogEndDistance});
  float t = static_cast<float>(frame.time);
  Shader::SetGlobalVector(ids.time, {t / 20.0f, t, t * 2.0f, t * 3.0f});
  Shader::SetGlobalVector(ids.screenParams, {static_cast<float>(context_.TargetWidth()),
                                             static_cast<float>(context_.TargetHeight()), frame.deltaTime, 0});
}

void Pipeline::Cull(Camera& camera, const Matrix4x4& viewProjection, const FrameInput& frame) {
  ProfileScope scope(profiler_, "Cull");
  Plane planes[6];
  FrustumPlanes(viewProjection, planes);
  const Transform& t = camera.GetTransform();
  drawList_.Begin(t.Position(), t.Forward());
  LayerMask mask = camera.CullingMask();
  if (frame.renderers) {
    for (Renderer* r : *frame.renderers) {
      if (!r->IsActiveAndEnabled() || !mask.Contains(r->Layer())) continue;
      Bounds b = r->WorldBounds();
      if (!Intersects(planes, b)) {
        // Counted per camera, so a renderer missed by two cameras adds two.
        ++profiler_.Counters().culled;
        continue;
      }
      // Render reset this flag for the whole frame, so it ends up true when at least one camera
      // saw the renderer.
      r->SetVisible(true);
      drawList_.SetRenderer(r, b.center, r->SortingOrder(), r->Layer());
      r->Submit(drawList_, camera);
    }
  }
  // The swap passes the items on without copying and gives the draw list the context's previous
  // vector.
  context_.Draws().swap(drawList_.Items());
  // Sort returns the index of the first transparent item, where RenderCamera splits its two draws.
  context_.SetTransparentStart(Batcher::Sort(context_.Draws()));
}

// Both ends of the event range are included. The queue must already be sorted, as passes run in
// the order they are stored.
void Pipeline::RunPasses(RenderPassEvent from, RenderPassEvent to, const RenderTextureDescriptor& cameraTarget) {
  bool ran = false;
  for (RenderPass* pass : queued_) {
    if (pass->Event() < from || pass->Event() > to) continue;
    ProfileScope scope(profiler_, pass->Name());
    // Drops the target chosen for an earlier camera, so a pass that configures none draws to the
    // current camera's target.
    pass->ResetTarget();
    pass->Configure(context_, cameraTarget);
    if (pass->HasTarget()) {
      context_.SetRenderTarget(pass->Target());
    } else {
      context_.BindCameraTarget();
    }
    const int clear = static_cast<int>(pass->Clear());
    if (clear) {
      context_.ClearRenderTarget(clear & static_cast<int>(ClearFlag::Depth), clear & static_cast<int>(ClearFlag::Color),
                                 pass->ClearColor());
    }
    batcher_.Invalidate();
    // Set after the clear, which a scissor would otherwise confine to its rectangle.
    if (pass->HasScissor()) {
      const PixelRect& r = pass->Scissor();
      context_.SetScissor(r.x, r.y, r.width, r.height);
    }
    pass->Execute(context_);
    context_.ClearScissor();
    // A pass that drew from another point of view (a shadow map) leaves the camera's behind it.
    const Matrix4x4* viewProj = Shader::GlobalMatrix(I().viewProj);
    if (!viewProj || !(*viewProj == cameraViewProj_)) context_.SetViewProjectionMatrices(context_.View(), context_.Projection());
    ran = true;
  }
  // Without a pass in this range, the target and the batcher's state are still good and stay as
  // they are.
  if (ran) {
    context_.BindCameraTarget();
    batcher_.Invalidate();
  }
}

void Pipeline::RenderCamera(Camera& camera, const FrameInput& frame, RenderTexture& target) {
  ProfileScope scope(profiler_, "Camera");
  currentCamera_ = &camera;
  Matrix4x4 view = camera.WorldToCameraMatrix();
  Matrix4x4 projection = camera.ProjectionMatrix();
  context_.Begin(camera, target, view, projection);
  SetGlobals(camera, view, projection, frame);
  // Kept so that RunPasses can tell whether a pass replaced the camera's matrices.
  cameraViewProj_ = projection * view;
  context_.BindCameraTarget();
  {
    ProfileScope clearScope(profiler_, "Clear");
    switch (camera.ClearFlags()) {
      case CameraClear::SolidColor:
        context_.ClearRenderTarget(true, true, camera.BackgroundColor());
        break;
      case CameraClear::Sky:
        // Only depth is cleared, since the full-screen sky covers the colour.
        context_.ClearRenderTarget(true, false, Color::Black());
        skyMaterial_->SetColor(I().skyTop, camera.SkyTopColor());
        skyMaterial_->SetColor(I().skyBottom, camera.SkyBottomColor());
        context_.DrawFullScreen(*skyMaterial_);
        break;
      // Keeps the colour already in the target, so this camera draws on top of earlier ones
      // whatever their depth values were.
      case CameraClear::Depth:
        context_.ClearRenderTarget(true, false, Color::Black());
        break;
      case CameraClear::Nothing:
        break;
    }
  }
  Cull(camera, projection * view, frame);

  queued_.clear();
  if (const RenderPipelineAsset* asset = asset_.Get()) {
    for (auto& feature : asset->Features()) {
      if (!feature || !feature->IsActive()) continue;
      // Catches features that joined the asset after SetAsset created the others.
      CreateFeature(*feature);
      feature->AddPasses(*this);
    }
  }
  for (auto& feature : features_)
    if (feature->IsActive()) feature->AddPasses(*this);
  // Being stable, it runs passes of the same event in the order they were queued, the asset's
  // features before those from AddFeature.
  StableSortSmall(queued_, [](const RenderPass* a, const RenderPass* b) { return a->Event() < b->Event(); });

  std::vector<DrawItem>& draws = context_.Draws();
  size_t split = context_.TransparentStart();
  const RenderTextureDescriptor desc = target.Descriptor();
  RunPasses(RenderPassEvent::BeforeRendering, RenderPassEvent::BeforeOpaque, desc);
  {
    ProfileScope s(profiler_, "Opaque");
    batcher_.Draw(draws, 0, split, nullptr, 0, profiler_);
  }
  RunPasses(RenderPassEvent::AfterOpaque, RenderPassEvent::BeforeTransparent, desc);
  {
    ProfileScope s(profiler_, "Transparent");
    batcher_.Draw(draws, split, draws.size(), nullptr, 0, profiler_);
  }
  RunPasses(RenderPassEvent::AfterTransparent, RenderPassEvent::AfterRendering, desc);
  if (!queued_.empty()) {
    ProfileScope cleanupScope(profiler_, "Cleanup");
    // Cleanup waits until the last pass has run, so a later pass can still read a temporary made
    // by an earlier one.
    for (RenderPass* pass : queued_) pass->FrameCleanup(context_);
    context_.BindCameraTarget();
    batcher_.Invalidate();
  }
  queued_.clear();
  currentCamera_ = nullptr;
}

void Pipeline::Present(const FrameInput& frame) {
  {
    ProfileScope scope(profiler_, "Present");
    glBindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer);
    glViewport(0, 0, frame.width, frame.height);
    // Drawn over the whole output, so this step scales the image back to the window size.
    batcher_.DrawFullScreen(presentMaterial_ ? *presentMaterial_ : *blitMaterial_, presentMaterial_ ? presentPass_ : 0,
                            colorTarget_.get(), profiler_);
  }
  if (overlays_.empty()) return;
  ProfileScope scope(profiler_, "Overlay");
  for (auto& [id, overlay] : overlays_) {
    // An overlay may change the framebuffer, viewport or other GL state, so these are set afresh
    // for each one. Overlays draw at the full output size, whatever the render scale.
    batcher_.Invalidate();
    glBindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer);
    glViewport(0, 0, frame.width, frame.height);
    overlay(frame.width, frame.height);
  }
  batcher_.Invalidate();
}

}  // namespace engine
