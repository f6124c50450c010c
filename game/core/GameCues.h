// Named moments of play that the presentation answers with sound and feedback (a jump, a landing,
// a block breaking, an enemy's death, a purchase...). Game code raises them where they happen, with
// the place and the object when there is one; game/presentation and game/ui listen, and a data
// table (config/Feedback) says what each cue plays. Nothing listens in tests of the rules alone.
#pragma once

#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Vector3.h"

namespace engine {
class SceneObject;
}

struct GameCue {
  std::string_view name;     // "Jump", "Destroyed", "Purchase"
  std::string_view subject;  // what it concerns, for cues shared by kinds: "Block", "EnemySmall"; may be empty
  engine::Vector3 position{};
  bool hasPosition = false;
  engine::SceneObject* object = nullptr;
};

class GameCues {
 public:
  // Unnamed: a cue writes no trace line of its own; what it plays does.
  static engine::Event<const GameCue&>& OnCue();
  static void Raise(std::string_view name, std::string_view subject = {});
  static void Raise(std::string_view name, std::string_view subject, const engine::Vector3& at,
                    engine::SceneObject* object = nullptr);
};
