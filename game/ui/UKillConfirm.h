// The HUD's confirmation of a kill: a "KILL" mark that pops where the enemy fell, rises and fades
// (on real time: kills come in slow motion). Listens to the "Destroyed" cue of the enemy kinds.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/GameCues.h"

class UKillConfirm : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> popup;  // an inactive child, cloned for each kill
  std::vector<std::string> subjects{"EnemySmall", "Tank", "Airship"};
  float height = 2.2f;      // metres above the enemy's feet
  float rise = 90;          // reference pixels
  float duration = 0.8f;    // real seconds

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void OnCue(const GameCue& cue);
  engine::ListenerId listener_ = 0;
};
