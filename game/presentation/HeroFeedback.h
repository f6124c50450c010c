// The hero's side of the feedback: it turns what happens to him and around him into cues (a jump,
// a landing, a tap zone entered, a checkpoint, the level's end, a hit and the death) and flashes
// his body when he is hit. Sits on the hero's root, beside his controller and health.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class StageManager;
class StageEventsManager;
class PlayerController;
namespace Skyrail::Gameplay {
class Health;
}

class HeroFeedback : public engine::Component {
 public:
  float flashTime = 0.12f;  // real seconds of the hit flash
  engine::Color flashColor{1, 0.35f, 0.3f, 1};

  bool Flashing() const { return flashing_; }

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnDisable() override;

 private:
  void Cue(const char* name);
  void OnDamage(float previous, float current, float delta, engine::SceneObject* sender);
  void OnLevelEnd(bool victory);
  engine::Routine Flash();
  void SetFlash(bool on);

  bool flashing_ = false;
};
