#include "game/player/Health.h"

#include <algorithm>

#include "engine/data/RefField.h"
#include "game/player/PlayerController.h"

namespace Skyrail::Gameplay {

void HealthSetting::Visit(engine::FieldVisitor& v) {
  v.Field("MaxHealth", maxHealth_);
  v.Field("StartHealth", startHealth_);
}

void Health::Visit(engine::FieldVisitor& v) {
  v.Field("setting", setting);
  v.Field("playerController", playerController);
}

// Without an asset the defaults of a fresh one stand, so the hero is never born dead.
float Health::MaxHealth() const {
  const HealthSetting* s = setting.Get();
  return s ? s->MaxHealth() : HealthSetting().MaxHealth();
}

void Health::OnCreate() {
  const HealthSetting* s = setting.Get();
  currentHealth_ = s ? s->StartHealth() : HealthSetting().StartHealth();
}

void Health::TakeDamage(float damage, engine::SceneObject* sender) {
  const float old = currentHealth_;
  // Death is final for the attempt: no healing back out of it.
  if (old <= 0) return;
  const float now = std::clamp(old - damage, 0.0f, MaxHealth());
  if (now == old) return;
  currentHealth_ = now;
  onDamage.Invoke(old, now, now - old, sender);
  if (now <= 0) onDeath.Invoke(now - old, sender);
}

void Health::Stun() {
  if (::PlayerController* controller = playerController.Get()) controller->SetState(PlayerController::PlayerStates::Stun);
}

}  // namespace Skyrail::Gameplay
