/*
 * Enabling resolves the two property names to ids and restarts both running vectors, each frame
 * adds the speeds to them, and Write hands the results to the material. The running values live in
 * the component and the material only receives them, so whatever else is drawn with that shared
 * material scrolls along.
 */
#include "game/prototype/TextureUVAnimator.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "game/prototype/PrototypeTrace.h"

namespace Assets::Gyrant {

void TextureUVAnimator::Visit(engine::FieldVisitor& v) {
  v.Field("tilingOffsetName", tilingOffsetName);
  v.Field("noiseTilingOffsetName", noiseTilingOffsetName);
  v.Field("tilingOffsetBase", tilingOffsetBase);
  v.Field("tilingOffsetSpeed", tilingOffsetSpeed);
  v.Field("noiseTiling", noiseTiling);
  v.Field("noiseTilingOffsetSpeed", noiseTilingOffsetSpeed);
  // Checked while the component is being read, when the object holds only the components listed
  // earlier, which is why the order in the data matters.
  if (v.IsReading() && !Object().GetComponent<engine::Renderer>())
    v.ReportError("", "a texture animator needs a renderer on its object, listed before it");
}

void TextureUVAnimator::OnEnable() {
  renderer_.Reset(GetComponent<engine::Renderer>());
  // Enabling the animator also turns its renderer on.
  if (engine::Renderer* r = renderer_.Get()) r->SetEnabled(true);
  // The ids are resolved only here, so a property name changed while enabled takes effect at the
  // next enable.
  tilingOffsetId = engine::Shader::PropertyToId(tilingOffsetName);
  noiseTilingOffsetId = engine::Shader::PropertyToId(noiseTilingOffsetName);
  tilingOffset = tilingOffsetBase;
  noiseTilingOffset = {noiseTiling.x, noiseTiling.y, 0, 0};
  Write();
  Trace("enable");
}

void TextureUVAnimator::OnFrame() {
  // Per frame, as designed: the scroll rate follows the frame rate.
  tilingOffset = tilingOffset + tilingOffsetSpeed;
  // All four components grow: a speed of 0.01 in z moves the offset by 0.6 in 60 frames, while a
  // speed in x or y changes the tiling itself.
  noiseTilingOffset = noiseTilingOffset + noiseTilingOffsetSpeed;
  Write();
}

void TextureUVAnimator::OnApplicationQuit() { Trace("quit"); }

void TextureUVAnimator::Write() {
  engine::Renderer* r = renderer_.Get();
  engine::Material* material = r ? r->SharedMaterial() : nullptr;
  // OnFrame has already advanced the vectors by now, so a material that turns up later starts at
  // the current offset, not at the base.
  if (!material) return;
  material->SetVector(tilingOffsetId, tilingOffset);
  material->SetVector(noiseTilingOffsetId, noiseTilingOffset);
}

void TextureUVAnimator::Trace(const char* when) const {
  if (!engine::trace::Enabled()) return;
  // What the material holds, which is what the shader reads.
  const engine::Renderer* r = renderer_.Get();
  const engine::Material* material = r ? r->SharedMaterial() : nullptr;
  const engine::Vector4 base = material ? material->GetVector(tilingOffsetId) : engine::Vector4{};
  const engine::Vector4 noise = material ? material->GetVector(noiseTilingOffsetId) : engine::Vector4{};
  engine::trace::Write("event", "TextureUVAnimator.Offsets",
                       engine::trace::Args().Add(Object().Name()).Add(when).AddRaw(prototype::Json(base)).AddRaw(
                           prototype::Json(noise)));
}

}  // namespace Assets::Gyrant
