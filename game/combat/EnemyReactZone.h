// The sphere around an enemy that notices the hero: it slows the game while it holds him, grows by
// attentionMultiplier once it has noticed him, and kills him if he leaves it while the enemy
// lives. Killing the enemy destroys the zone with it, which releases the slow motion.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/LayerMask.h"

namespace engine {
class Collider;
}
class StageEventsManager;
class StageManager;
class Enemy;
class Player;

class EnemyReactZone : public engine::Component {
 public:
  static constexpr const char* playerTag = "Player";

  engine::Ref<::StageEventsManager> stageEventsManager;
  engine::Ref<::StageManager> stageManager;
  bool isActivated = false;
  engine::Ref<Enemy> thisEnemy;
  float radius = 0;
  engine::LayerMask playerMask;
  float attentionMultiplier = 1.1f;
  engine::Ref<Player> target;
  std::vector<engine::Ref<engine::Collider>> colliders;

  void SearchTarget(const std::vector<engine::Collider*>& found);
  void StayFocused(const std::vector<engine::Collider*>& found);
  void GetFocus(Player& player);
  void LoseFocus(Player& player);
  void DeactivateThis(Player* player);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnPhysicsStep() override;
  void OnDisable() override;

 private:
  void TraceZone(const char* what) const;
  std::vector<engine::Collider*> found_;
};
