// The base of everything the hero can destroy: hit points, a white flash when hurt, and death,
// which destroys the scene object. Hits arrive through DamageReceiver hit boxes.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/combat/IDamageReceiver.h"
#include "game/core/settings/DamageObjectSettings.h"

namespace engine {
class Renderer;
}

class DamageObject : public engine::Component, public TembroLib::IDamageReceiver {
 public:
  using DamageObjectSettings = GameSettings::DamageObjectSettings;
  using DamageObjectFlashSettings = GameSettings::DamageObjectFlashSettings;

  DamageObjectFlashSettings damageObjectSettings;
  engine::Ref<engine::SceneObject> objToFlashDamage;
  std::vector<engine::Ref<engine::Renderer>> skinnedMeshRenderers;
  std::vector<engine::Ref<engine::Renderer>> meshRenderers;
  bool isDamageFlashing = false;

  float HP() const override { return hp_; }
  void SetHP(float hp) override { hp_ = hp; }
  bool IsDead() const override { return isDead_; }
  void SetIsDead(bool dead) override { isDead_ = dead; }
  bool IsImmune() const { return isImmune_; }
  void SetImmune(bool immune) { isImmune_ = immune; }

  void ReceiveDamage(float damagePerSecond, float deltaTime) override;
  void ReceivePureDamage(float damage) override;
  void DestroyThis() override;
  virtual void ProcessDamaging();

  void DamageFlash(bool enableFlash);
  engine::Routine ProcessDamageFlashing();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDisable() override;

 protected:
  // The class name used in trace lines ("Block.DestroyThis").
  virtual const char* ClassName() const { return "DamageObject"; }
  // Subclasses set HP and their settings here, before the shared creation steps.
  virtual void OnCreateDamageObject() {}
  // The death's trace line and its cue ("Destroyed", the class name, the place).
  void TraceDeath();

 private:
  void TakeDamage(float amount);

  float hp_ = 0;
  bool isDead_ = false;
  bool isImmune_ = false;
};
