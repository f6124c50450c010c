// Maps the movement controller's states onto the hero's animator, feeds the aim and flight blends,
// lets take-off clips move a kinematic hero, and relays the clips' Land and TakeOff moments.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/player/PlayerController.h"
#include "game/presentation/PlayerAnimationSetting.h"

namespace engine {
class Animator;
}

namespace Skyrail::Gameplay {

class PlayerAnimation : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<PlayerAnimationSetting> setting;
  engine::Ref<::PlayerController> playerController;

  void PlayerControllerStateHandler(::PlayerController::PlayerStates state);
  void RebindHandler();
  void Rebind();
  // Called by clip events.
  void Land();
  void TakeOff();

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFrame() override;
  void OnAnimatorMove() override;

 private:
  void CrossFade(int id, float seconds);
  // For tests and tools: the animator state asked for.
  void TraceState(const engine::Animator& a) const;
  int PickRandom(const std::vector<PlayerAnimationSetting::AnimationData>& list) const;
};

}  // namespace Skyrail::Gameplay
