/*
 * Keeps one vector, with tiling in x and y and offset in z and w, and pushes it to the particle
 * system's material when enabled and again on each frame. The property name is resolved to an id
 * on enabling, so a name changed later has no effect until the next enable.
 */
#include "game/prototype/DotController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "game/prototype/PrototypeTrace.h"

void DotController::Visit(engine::FieldVisitor& v) {
  v.Field("noiseTilingOffsetName", noiseTilingOffsetName);
  v.Field("noiseTiling", noiseTiling);
  v.Field("noiseTilingOffsetSpeed", noiseTilingOffsetSpeed);
  if (v.IsReading() && !Object().GetComponent<engine::ParticleSystem>())
    v.ReportError("", "a dot controller needs a ParticleSystem on its object, listed before it");
}

void DotController::OnEnable() {
  particleRenderer.Reset(GetComponent<engine::ParticleSystem>());
  noiseTilingOffsetId = engine::Shader::PropertyToId(noiseTilingOffsetName);
  // The offset half starts at zero, so enabling again restarts the scroll from the beginning.
  noiseTilingOffset = {noiseTiling.x, noiseTiling.y, 0, 0};
  Write();
  Trace("enable");
}

// The speed has four parts: z and w scroll the noise, while a non-zero x or y changes the tiling
// itself. With tiling (1, 1) and speed (0, 0, 0.01, 0), 50 frames give (1, 1, 0.5, 0).
void DotController::OnFrame() {
  // Per frame, as designed: the scroll rate follows the frame rate.
  noiseTilingOffset = noiseTilingOffset + noiseTilingOffsetSpeed;
  Write();
}

void DotController::OnApplicationQuit() { Trace("quit"); }

// The material is shared, so whatever else draws with it scrolls too. Without a particle system or
// material the vector still advances but is written nowhere.
void DotController::Write() {
  engine::ParticleSystem* particles = particleRenderer.Get();
  if (engine::Material* material = particles ? particles->SharedMaterial() : nullptr)
    material->SetVector(noiseTilingOffsetId, noiseTilingOffset);
}

void DotController::Trace(const char* when) const {
  if (!engine::trace::Enabled()) return;
  // What the material holds, which is what the shader reads.
  const engine::ParticleSystem* particles = particleRenderer.Get();
  const engine::Material* material = particles ? particles->SharedMaterial() : nullptr;
  const engine::Vector4 n = material ? material->GetVector(noiseTilingOffsetId) : engine::Vector4{};
  engine::trace::Write("event", "DotController.Offset",
                       engine::trace::Args().Add(Object().Name()).Add(when).AddRaw(prototype::Json(n)));
}
