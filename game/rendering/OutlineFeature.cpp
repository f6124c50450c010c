/*
 * Reads the outline's settings from data, builds the three passes from them in Create, and in
 * AddPasses decides for each camera whether to queue them and how much of the screen the last one
 * covers. The passes keep their own copies of the settings, while AddPasses and RingReach read the
 * fields directly. After a change to the fields Create must therefore run again, or the two
 * disagree.
 */
#include "game/rendering/OutlineFeature.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Vector4.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/Pipeline.h"
#include "engine/render/Shader.h"

namespace Rendering::Outline {

void MaterialSlot::Set(std::shared_ptr<engine::Material> m, std::string assetPath) {
  material = std::move(m);
  path = std::move(assetPath);
}

void MaterialSlot::VisitField(engine::FieldVisitor& v, std::string_view name) {
  v.Field(name, path);
  // An empty path is accepted and leaves the material as it was, so one given through Set stays. A
  // path that is not found replaces it with null.
  if (!v.IsReading() || path.empty()) return;
  material = engine::MaterialLibrary::Instance().Find(path);
  if (!material) v.ReportError(name, "no material '" + path + "'");
}

void OutlineFeature::RenderSettings::Visit(engine::FieldVisitor& v) {
  overrideMaterial.VisitField(v, "overrideMaterial");
  v.Field("layerMask", layerMask);
}

void OutlineFeature::BlurSettings::Visit(engine::FieldVisitor& v) {
  blurMaterial.VisitField(v, "blurMaterial");
  v.Field("downSample", downSample);
  v.Field("passesCount", passesCount);
  if (!v.IsReading()) return;
  if (downSample < 0 || downSample > kMaxDownSample)
    v.ReportError("downSample", "must be from 0 to " + std::to_string(kMaxDownSample) + ", not " + std::to_string(downSample));
  if (passesCount < 0 || passesCount > kMaxPasses)
    v.ReportError("passesCount", "must be from 0 to " + std::to_string(kMaxPasses) + ", not " + std::to_string(passesCount));
}

OutlineFeature::OutlineFeature() : engine::RendererFeature("Outline") {}

// The passes take raw pointers while the slots hold the ownership, so the slots must keep their
// materials for as long as the passes use them.
void OutlineFeature::Create() {
  // The pass below takes the handle by value, so the handle has to be initialised first; the same
  // goes for the blurred texture.
  renderTexture.Init(renderTextureName);
  renderPass = std::make_unique<OutlineRenderPass>(renderTexture, static_cast<int>(renderSettings.layerMask.value),
                                                   renderSettings.overrideMaterial.Get());
  renderPass->SetEvent(renderPassEvent);
  bluredTexture.Init(bluredTextureName);
  blurPass = std::make_unique<BlurPass>(renderTexture.Identifier(), bluredTexture, blurSettings.blurMaterial.Get(),
                                        blurSettings.downSample, blurSettings.passesCount);
  blurPass->SetEvent(renderPassEvent);
  outlinePass = std::make_unique<OutlinePass>(outlineMaterial.Get());
  outlinePass->SetEvent(renderPassEvent);
}

namespace {
// Where a box shows on a target of width x height, in pixels; false when part of it is behind
// the camera (then it may cover anything).
bool ScreenRect(const engine::Bounds& b, const engine::Matrix4x4& viewProjection, int width, int height, float& x0,
                float& y0, float& x1, float& y1) {
  // The three low bits of i pick the sign on each axis: i = 5 is binary 101 and takes +x, -y, +z.
  for (int i = 0; i < 8; ++i) {
    engine::Vector3 corner = b.center + engine::Vector3((i & 1) ? b.extents.x : -b.extents.x,
                                                        (i & 2) ? b.extents.y : -b.extents.y,
                                                        (i & 4) ? b.extents.z : -b.extents.z);
    engine::Vector4 clip = viewProjection * engine::Vector4(corner, 1);
    // At or behind the camera plane the divide by w would blow up or mirror the point, so the
    // caller is told to give up on a rectangle.
    if (clip.w <= 1e-4f) return false;
    // Maps -1..1 to pixels: x / w = 0.5 on a width of 1920 gives (0.25 + 0.5) * 1920 = 1440.
    const float sx = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
    const float sy = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height);
    // The edges are widened in place and not reset here, so one rectangle gathers the boxes of
    // successive calls.
    x0 = std::min(x0, sx);
    y0 = std::min(y0, sy);
    x1 = std::max(x1, sx);
    y1 = std::max(y1, sy);
  }
  return true;
}
}  // namespace

int OutlineFeature::RingReach() const {
  // Each blur pass spreads its taps' reach plus a texel of bilinear sampling, in blur texels of
  // 2^downSample pixels; one more texel for the outline's own bilinear read.
  float blurSize = 1;
  if (const engine::Material* m = blurSettings.blurMaterial.Get()) {
    static const int id = engine::Shader::PropertyToId("_BlurSize");
    engine::Vector4 v;
    const engine::ShaderProperty* declared = m->GetShader() ? m->GetShader()->FindProperty(id) : nullptr;
    // The material's own value wins over the default its shader declares; with neither, 1 stands.
    // Negative sizes count as 0 so that they cannot shrink the reach.
    if (m->FindValue(id, v)) {
      blurSize = std::max(0.0f, v.x);
    } else if (declared) {
      blurSize = std::max(0.0f, declared->value.x);
    }
  }
  const int texel = 1 << std::clamp(blurSettings.downSample, 0, kMaxDownSample);
  // With one pass, a blur size of 1 and downSample 1 this is 1 * 2 + 2 = 4 blur texels of 2
  // pixels, so the reach is 8 + 1 = 9 pixels.
  const float texels = static_cast<float>(std::max(0, blurSettings.passesCount)) * (blurSize + 1) + 2;
  return static_cast<int>(std::ceil(texels * static_cast<float>(texel))) + 1;
}

void OutlineFeature::AddPasses(engine::Pipeline& pipeline) {
  // Create makes all three passes together, so testing one is enough.
  if (!renderPass) return;
  const engine::RenderContext& context = pipeline.Context();
  // The ring can show only around what the mask will hold: the outline pass draws over that
  // part of the picture alone.
  const int width = context.TargetWidth(), height = context.TargetHeight();
  const engine::Matrix4x4 viewProjection = context.Projection() * context.View();
  // The rectangle starts inside out, so the first corner that falls on the screen sets both its
  // near and its far edges.
  float x0 = static_cast<float>(width), y0 = static_cast<float>(height), x1 = 0, y1 = 0;
  bool any = false, bounded = true;
  // Stops where the transparent draws start, to match the mask pass, which draws the opaque queue
  // range only.
  for (size_t i = 0; i < context.TransparentStart(); ++i) {
    const engine::DrawItem& d = context.VisibleDraws()[i];
    if (!renderSettings.layerMask.Contains(d.layer)) continue;
    any = true;
    // Once one box reaches behind the camera, bounded stays false, the other boxes are not
    // projected and the outline pass covers the whole target.
    if (bounded && d.renderer) bounded = ScreenRect(d.renderer->WorldBounds(), viewProjection, width, height, x0, y0, x1, y1);
  }
  if (skipWhenEmpty && !any) return;
  // The same pass object serves every camera, so the rectangle of the previous one must not linger
  // when this one sets none.
  outlinePass->ClearRingRect();
  if (any && bounded && clipToObjects) {
    const float reach = static_cast<float>(RingReach());
    // Edges round outwards and are cut to the target: x from 100.4 to 200.2 with a reach of 9
    // gives left 91, right 210 and a width of 119.
    const int left = std::max(0, static_cast<int>(std::floor(x0 - reach)));
    const int bottom = std::max(0, static_cast<int>(std::floor(y0 - reach)));
    const int right = std::min(width, static_cast<int>(std::ceil(x1 + reach)));
    const int top = std::min(height, static_cast<int>(std::ceil(y1 + reach)));
    outlinePass->SetRingRect({left, bottom, std::max(0, right - left), std::max(0, top - bottom)});
  }
  // The blur reads the mask and the outline reads both, and the three share one event, so they are
  // queued in this order.
  pipeline.EnqueuePass(*renderPass);
  pipeline.EnqueuePass(*blurPass);
  pipeline.EnqueuePass(*outlinePass);
}

namespace {
// The outline material must read both textures, or the outline silently shows nothing.
void CheckReads(engine::FieldVisitor& v, const MaterialSlot& slot, const std::string& texture, const char* field) {
  const engine::Shader* shader = slot.Get() ? slot.Get()->GetShader() : nullptr;
  // An empty name gets its own error in Visit, and without a material there is no shader to ask.
  if (!shader || texture.empty()) return;
  const engine::ShaderProperty* p = shader->FindProperty(engine::Shader::PropertyToId(texture));
  // A property of the right name but another type counts as missing too.
  if (!p || p->type != engine::ShaderPropertyType::Texture)
    v.ReportError("outlineMaterial", "its shader '" + shader->Name() + "' reads no texture '" + texture + "' (" + field + ")");
}
}  // namespace

void OutlineFeature::Visit(engine::FieldVisitor& v) {
  engine::RendererFeature::Visit(v);
  v.Field("renderPassEvent", renderPassEvent);
  v.Field("renderTextureName", renderTextureName);
  v.Field("renderSettings", renderSettings);
  v.Field("bluredTextureName", bluredTextureName);
  v.Field("blurSettings", blurSettings);
  outlineMaterial.VisitField(v, "outlineMaterial");
  v.Field("skipWhenEmpty", skipWhenEmpty);
  // The checks below apply to reading only. They come after the material's field because
  // CheckReads needs the material already looked up.
  if (!v.IsReading()) return;
  if (renderTextureName.empty()) v.ReportError("renderTextureName", "must name a shader texture");
  if (bluredTextureName.empty()) v.ReportError("bluredTextureName", "must name a shader texture");
  if (renderTextureName == bluredTextureName && !renderTextureName.empty())
    v.ReportError("bluredTextureName", "must differ from renderTextureName");
  CheckReads(v, outlineMaterial, renderTextureName, "renderTextureName");
  CheckReads(v, outlineMaterial, bluredTextureName, "bluredTextureName");
}

}  // namespace Rendering::Outline
