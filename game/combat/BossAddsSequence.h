// The adds of a boss fight: soldiers placed for the duel sleep (inactive) until the boss notices
// the hero, then all wake at once.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}
class Enemy;

namespace Skyrail::Gameplay {

class BossAddsSequence : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> adds;
  engine::Ref<::Enemy> boss;

  void PlayerHandler(engine::Transform* player);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace Skyrail::Gameplay
