#include "game/rendering/OutlineFeature.h"

#include "engine/render/DrawList.h"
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

void OutlineFeature::Create() {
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

void OutlineFeature::AddPasses(engine::Pipeline& pipeline) {
  if (!renderPass) return;
  if (skipWhenEmpty) {
    bool any = false;
    const engine::RenderContext& context = pipeline.Context();
    for (size_t i = 0; i < context.TransparentStart() && !any; ++i)
      any = renderSettings.layerMask.Contains(context.VisibleDraws()[i].layer);
    if (!any) return;
  }
  pipeline.EnqueuePass(*renderPass);
  pipeline.EnqueuePass(*blurPass);
  pipeline.EnqueuePass(*outlinePass);
}

namespace {
// The outline material must read both textures, or the outline silently shows nothing.
void CheckReads(engine::FieldVisitor& v, const MaterialSlot& slot, const std::string& texture, const char* field) {
  const engine::Shader* shader = slot.Get() ? slot.Get()->GetShader() : nullptr;
  if (!shader || texture.empty()) return;
  const engine::ShaderProperty* p = shader->FindProperty(engine::Shader::PropertyToId(texture));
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
  if (!v.IsReading()) return;
  if (renderTextureName.empty()) v.ReportError("renderTextureName", "must name a shader texture");
  if (bluredTextureName.empty()) v.ReportError("bluredTextureName", "must name a shader texture");
  if (renderTextureName == bluredTextureName && !renderTextureName.empty())
    v.ReportError("bluredTextureName", "must differ from renderTextureName");
  CheckReads(v, outlineMaterial, renderTextureName, "renderTextureName");
  CheckReads(v, outlineMaterial, bluredTextureName, "bluredTextureName");
}

}  // namespace Rendering::Outline
