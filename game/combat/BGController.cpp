/*
 * Puts the level's picture on this object's material and shifts its horizontal texture offset in
 * proportion to the z position of the hero's hips. OnFirstFrame fetches the hips from the stage's
 * player; while that reference is empty, OnLateFrame does nothing.
 */
#include "game/combat/BGController.h"

#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/combat/Player.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/StageProgressManager.h"

void BGController::OnCreate() {
  if (const ::GameConfig* config = GameManager::GameConfig()) settings = config->bgSettings;
  auto* renderer = Object().GetComponent<engine::Renderer>();
  renderer_.Reset(renderer);
  bgMaterial = renderer ? renderer->Material() : nullptr;
  const ::Level* level = GameManager::level();
  if (bgMaterial && level && !level->levelBG.empty()) bgMaterial->SetTexturePath("_MainTex", level->levelBG);
}

void BGController::OnFirstFrame() {
  if (::StageProgressManager* progress = GameManager::StageProgressManager())
    if (auto* player = dynamic_cast<Player*>(progress->Player())) playerTransform = player->HipsTransform;
}

void BGController::OnLateFrame() {
  engine::Transform* hips = playerTransform.Get();
  // The material is a raw pointer owned by the renderer, so the renderer must still be alive
  // before it is used.
  if (!hips || !renderer_) return;
  // The offset shown lags one frame behind the hero.
  bgMaterial->SetTextureOffset("_MainTex", engine::Vector2{offset, 0});
  const float shown = offset;
  // With a setting of 5 and the hips at z = 100 the offset is 100 * 5 / 1000 = 0.5, half the
  // picture's width.
  offset = hips->Position().z * settings.speedPerPlayerMovement / 1000;
  if (engine::trace::Enabled())
    engine::trace::Write("state", "BGController.Offset", engine::trace::Args().Add(shown).Add(hips->Position().z));
}
