/*
 * Draws the scene's depth as seen from the main light into a shadow map, then publishes the shader
 * globals that lit surfaces sample it with. Create prepares the map, the depth-only material and
 * the coarse mesh copies, and must run before Draw has anything to work with. Draw fits a
 * light-space box around the camera's view, gathers the casters that reach into it, renders them
 * by swapping the global _ViewProj, and puts that matrix back. _ShadowParams doubles as the off
 * switch: a zero x makes the lit shader skip the map.
 */
#include "engine/render/ShadowFeature.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Pipeline.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderState.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShadowMap.h"

namespace engine {

namespace {

// How far towards the sun, beyond the fitted box, casters are still drawn: airships and tall props
// above the view cast into it.
constexpr float kCasterReach = 40.0f;

struct Ids {
  int viewProj = Shader::PropertyToId("_ViewProj");
  int matrix = Shader::PropertyToId("_ShadowMatrix");
  int map = Shader::PropertyToId("_ShadowMap");
  int params = Shader::PropertyToId("_ShadowParams");
  int fade = Shader::PropertyToId("_ShadowFade");
};
// The ids are looked up once, on the first call, and reused for every later frame.
const Ids& I() {
  static Ids ids;
  return ids;
}

// An axis-aligned box against the clip volume of m.
bool InClip(const Matrix4x4& m, const Bounds& b) {
  // The result is not divided by w, so the test holds only for affine matrices such as the
  // orthographic one from FitLightViewProjection.
  Vector4 c = m * Vector4(b.center, 1.0f);
  const Vector3& e = b.extents;
  float r[3];
  // Absolute matrix entries turn the extents into the box's half-size along each clip axis. With a
  // row of (0.1, 0, 0) and extents.x of 2, r is 0.2, so the box counts as inside while its centre
  // is within 1.2.
  for (int row = 0; row < 3; ++row)
    r[row] = std::fabs(m(row, 0)) * e.x + std::fabs(m(row, 1)) * e.y + std::fabs(m(row, 2)) * e.z;
  return std::fabs(c.x) <= 1.0f + r[0] && std::fabs(c.y) <= 1.0f + r[1] && std::fabs(c.z) <= 1.0f + r[2];
}

// Background-queue and transparent materials cast nothing, and neither do items lacking a mesh or
// material.
bool Casts(const DrawItem& d) {
  return d.mesh && d.material && d.material->RenderQueue() >= kGeometryQueue && !d.material->IsTransparent();
}

}  // namespace

ShadowFeature::ShadowFeature(const ShadowSettings& settings)
    : RendererFeature(kName), settings_(settings), drawPass_(*this) {}

ShadowFeature::~ShadowFeature() = default;

void ShadowFeature::Create() {
  map_ = std::make_unique<ShadowMap>(settings_.resolution);
  casterMaterial_ = std::make_unique<Material>(ShaderLibrary::Instance().Find("Hidden/ShadowCaster"));
  MeshLibrary& meshes = MeshLibrary::Instance();
  auto coarse = [&](const char* name, std::unique_ptr<Mesh> mesh) {
    // Names the library does not hold are skipped. The raw pointer serves as a key, compared by
    // address in CollectCasters.
    if (std::shared_ptr<Mesh> full = meshes.Find(name)) coarseMeshes_.emplace_back(full.get(), std::move(mesh));
  };
  coarse("Sphere", MeshPrimitives::Sphere(10, 6));
  coarse("Capsule", MeshPrimitives::Capsule(10, 3));
  coarse("Cylinder", MeshPrimitives::Cylinder(10));
  coarse("Cone", MeshPrimitives::Cone(10));
  coarse("Plane", MeshPrimitives::Plane(1));
}

void ShadowFeature::AddPasses(Pipeline& pipeline) {
  if (!pipeline.CurrentCamera()) return;
  pipeline.EnqueuePass(drawPass_);
  pipeline.EnqueuePass(endPass_);
}

ShadowFeature::Fit ShadowFeature::FitLightViewProjection(const Camera& camera, const Light& light, float distance,
                                                        int resolution) {
  const Transform& t = camera.GetTransform();
  Vector3 eye = t.Position();
  Quaternion rotation = t.Rotation();
  float nearZ = camera.NearClipPlane();
  // The far distance stays at least 0.01 beyond the near plane, so a tiny or negative shadow
  // distance still gives a box with depth.
  float farZ = std::max(nearZ + 0.01f, std::min(distance, camera.FarClipPlane()));
  float aspect = camera.Aspect();
  // Only the light's rotation counts, not its position. The light-space origin therefore stays put
  // as the camera moves, which the texel snapping below relies on.
  Matrix4x4 lightView = Matrix4x4::Rotate(Quaternion::Inverse(light.GetTransform().Rotation()));
  Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
  // The bits of i pick a corner of the view volume: i = 5 (binary 101) gives +hx, -hy at farZ.
  for (int i = 0; i < 8; ++i) {
    float z = (i & 4) ? farZ : nearZ;
    float hy = camera.Orthographic() ? camera.OrthographicSize() : z * std::tan(camera.FieldOfView() * kDeg2Rad * 0.5f);
    float hx = hy * aspect;
    Vector3 local((i & 1) ? hx : -hx, (i & 2) ? hy : -hy, z);
    Vector3 p = lightView.MultiplyPoint3x4(eye + rotation * local);
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
  }
  // Whole metres and whole texels: a camera that only moves keeps the same box, shifted by texels.
  float size = std::max(1.0f, std::ceil(std::max(hi.x - lo.x, hi.y - lo.y)));
  // With size 50 and resolution 2048 a texel is about 0.0244 wide, so a centre at 10.03 snaps down
  // to 410 texels, about 10.01.
  float texel = size / static_cast<float>(std::max(1, resolution));
  float cx = std::floor((lo.x + hi.x) * 0.5f / texel) * texel;
  float cy = std::floor((lo.y + hi.y) * 0.5f / texel) * texel;
  float h = size * 0.5f;
  return {Matrix4x4::Ortho(cx - h, cx + h, cy - h, cy + h, lo.z - kCasterReach, hi.z) * lightView, size};
}

void ShadowFeature::CollectCasters(RenderContext& context, const Matrix4x4& lightViewProjection) {
  casters_.clear();
  const std::vector<DrawItem>& draws = context.VisibleDraws();
  for (size_t i = 0; i < context.TransparentStart() && i < draws.size(); ++i)
    if (Casts(draws[i])) casters_.push_back(draws[i]);
  // Plain meshes the camera does not see may still throw a shadow into its view.
  Camera& camera = context.GetCamera();
  const World& world = camera.Object().GetWorld();
  LayerMask mask = camera.CullingMask();
  const Transform& ct = camera.GetTransform();
  extra_.Begin(ct.Position(), ct.Forward());
  for (Renderer* r : Renderer::All()) {
    // Visible renderers are skipped because their draws come from the context's list above.
    if (r->IsVisible() || &r->Object().GetWorld() != &world || !r->IsActiveAndEnabled()) continue;
    auto* mesh = dynamic_cast<MeshRenderer*>(r);
    if (!mesh || !mask.Contains(r->Layer())) continue;
    Bounds b = r->WorldBounds();
    if (!InClip(lightViewProjection, b)) continue;
    extra_.SetRenderer(r, b.center, r->SortingOrder(), r->Layer());
    r->Submit(extra_, camera);
  }
  // Submit may add items that should not cast, so these pass the same filter as the visible draws.
  for (const DrawItem& d : extra_.Items())
    if (Casts(d)) casters_.push_back(d);
  extra_.Clear();
  // Round primitives cast through coarser copies: a shadow map texel is centimetres wide.
  for (DrawItem& d : casters_)
    for (const auto& [full, coarse] : coarseMeshes_)
      if (d.mesh == full) {
        d.mesh = coarse.get();
        break;
      }
  // Same meshes side by side draw as one instanced call.
  std::sort(casters_.begin(), casters_.end(), [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
  casterCount_ = static_cast<int>(casters_.size());
}

void ShadowFeature::Draw(RenderContext& context) {
  const Ids& ids = I();
  Camera& camera = context.GetCamera();
  const Light* light = Light::MainOf(camera.Object().GetWorld());
  // Every early exit zeroes the parameters, otherwise lit surfaces would go on using the values of
  // an earlier draw.
  if (!light || !map_ || !casterMaterial_ || settings_.strength <= 0.0f) {
    Shader::SetGlobalVector(ids.params, {0, 0, 0, 0});
    return;
  }
  int resolution = std::clamp(settings_.resolution, 256, 4096);
  map_->Resize(resolution);
  unsigned fbo = map_->GlFramebuffer();
  if (!fbo) {
    Shader::SetGlobalVector(ids.params, {0, 0, 0, 0});
    return;
  }
  Fit fit = FitLightViewProjection(camera, *light, settings_.distance, resolution);
  const Matrix4x4& lightViewProjection = fit.viewProjection;
  CollectCasters(context, lightViewProjection);

  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, resolution, resolution);
  // glClear obeys the depth write mask, so with writes left off the old depths would survive the
  // clear.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  Pipeline& pipeline = context.GetPipeline();
  const Matrix4x4* cameraViewProjection = Shader::GlobalMatrix(ids.viewProj);
  // Copied by value before the global is overwritten, so the camera's matrix can be put back after
  // the casters are drawn.
  Matrix4x4 restore = cameraViewProjection ? *cameraViewProjection : Matrix4x4::Identity();
  Shader::SetGlobalMatrix(ids.viewProj, lightViewProjection);
  pipeline.GetBatcher().Invalidate();
  // Slope-scaled: surfaces steep to the light need the most offset to stay out of their own shadow.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(settings_.depthBias, settings_.depthBias);
  pipeline.GetBatcher().Draw(casters_, 0, casters_.size(), casterMaterial_.get(), 0, context.Profiler());
  glDisable(GL_POLYGON_OFFSET_FILL);
  Shader::SetGlobalMatrix(ids.viewProj, restore);
  pipeline.GetBatcher().Invalidate();

  // Map space: clip x, y, z from -1..1 to 0..1.
  Matrix4x4 toUnit = Matrix4x4::Translate({0.5f, 0.5f, 0.5f}) * Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
  // Applied right to left: world to clip, halve, then shift by 0.5, so clip x of -0.5 lands at
  // 0.25.
  worldToShadow_ = toUnit * lightViewProjection;
  float texelWorld = fit.size / static_cast<float>(resolution);
  float distance = std::min(settings_.distance, camera.FarClipPlane());
  Shader::SetGlobalMatrix(ids.matrix, worldToShadow_);
  Shader::SetGlobalTexture(ids.map, map_.get());
  // The normal bias is set in texels and converted to world units here: 2 texels of a 50 wide box
  // at 2048 push the receiver by about 0.05.
  Shader::SetGlobalVector(ids.params, {Clamp01(settings_.strength), 1.0f / static_cast<float>(resolution),
                                       settings_.softness, settings_.normalBias * texelWorld});
  // Shadows fade over the last fifth of the distance: at 50 they start to fade at 40, are half
  // gone at 45 and end at 50.
  Shader::SetGlobalVector(ids.fade, {distance * 0.8f, distance, 0, 0});
}

// Lit draws after this pass see a strength of 0 and count as fully in the sun, until Draw
// publishes new values.
void ShadowFeature::EndPass::Execute(RenderContext&) { Shader::SetGlobalVector(I().params, {0, 0, 0, 0}); }

}  // namespace engine
