/*
 * Subtracts hits from the hit points, flashes the object's materials and destroys its scene object
 * at zero or below. ReceiveDamage and ReceivePureDamage both drop hits on a dead or immune object,
 * then meet in TakeDamage, which hands over to the virtual ProcessDamaging for the flash and the
 * death.
 */
#include "game/combat/DamageObject.h"

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/RefField.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/core/GameConfig.h"
#include "game/core/GameCues.h"
#include "game/core/GameManager.h"

void DamageObject::Visit(engine::FieldVisitor& v) { v.Field("objToFlashDamage", objToFlashDamage); }

void DamageObject::OnCreate() {
  // Hit points start at 0, so a subclass that sets none here dies at its first hit. Flash settings
  // written here are replaced below when there is a config.
  OnCreateDamageObject();
  isDead_ = false;
  if (const ::GameConfig* config = GameManager::GameConfig()) damageObjectSettings = config->damageObjectSettings;
  if (engine::SceneObject* root = objToFlashDamage.Get()) {
    for (auto* r : root->GetComponentsInChildren<engine::MeshRenderer>(true)) meshRenderers.emplace_back(r);
    for (auto* r : root->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) skinnedMeshRenderers.emplace_back(r);
  }
}

// Keeps an object disabled in mid-flash from staying lit.
void DamageObject::OnDisable() { DamageFlash(false); }

void DamageObject::TakeDamage(float amount) {
  hp_ -= amount;
  if (engine::trace::Enabled()) engine::trace::Write("damage", Object().Name(), engine::trace::Args().Add(amount).Add(hp_));
  ProcessDamaging();
}

void DamageObject::ReceiveDamage(float damagePerSecond, float deltaTime) {
  if (isDead_ || isImmune_) return;
  // A beam of 50 a second over a 0.02 s frame takes 1 hit point.
  TakeDamage(damagePerSecond * deltaTime);
}

void DamageObject::ReceivePureDamage(float damage) {
  if (isDead_ || isImmune_) return;
  TakeDamage(damage);
}

void DamageObject::ProcessDamaging() {
  // A hit during a flash, or the pause after it, still costs hit points but starts no second
  // flash.
  if (!isDamageFlashing) StartRoutine(ProcessDamageFlashing());
  if (hp_ <= 0) DestroyThis();
}

engine::Routine DamageObject::ProcessDamageFlashing() {
  isDamageFlashing = true;
  DamageFlash(true);
  co_await engine::Seconds{damageObjectSettings.flashDuration};
  DamageFlash(false);
  // The flag stays set through this pause, which keeps flashes apart under a steady beam.
  co_await engine::Seconds{damageObjectSettings.flashPeriod};
  isDamageFlashing = false;
}

void DamageObject::DamageFlash(bool enableFlash) {
  auto flash = [enableFlash](std::vector<engine::Ref<engine::Renderer>>& renderers) {
    for (auto& ref : renderers) {
      engine::Renderer* renderer = ref.Get();
      if (!renderer) continue;
      for (engine::Material* material : renderer->Materials()) {
        if (!material) continue;
        if (enableFlash) {
          material->EnableKeyword("_EMISSION");
          material->SetColor("_EmissionColor", engine::Color{1, 1, 1, 1});
        } else {
          material->DisableKeyword("_EMISSION");
        }
      }
    }
  };
  flash(meshRenderers);
  flash(skinnedMeshRenderers);
}

void DamageObject::TraceDeath() {
  if (engine::trace::Enabled())
    engine::trace::Write("event", std::string(ClassName()) + ".DestroyThis", engine::trace::Args().Add(Object().Name()));
  // Its sound, pieces and shake: the presentation's answer to the cue.
  GameCues::Raise("Destroyed", ClassName(), GetTransform().Position(), &Object());
}

void DamageObject::DestroyThis() {
  // Marked first, so hits arriving from here on are dropped; the trace and cue precede Destroy
  // because they read the object's name and position.
  isDead_ = true;
  TraceDeath();
  engine::Destroy(Object());
}
