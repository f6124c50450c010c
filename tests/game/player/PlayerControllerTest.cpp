// The controller's state changes: who is told, in which order, what they read, and what is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerStateBase.h"

namespace {

using S = PlayerController::PlayerStates;

// The lookup goes through the engine's enum table, and its result is dereferenced at once, so s
// has to be a value that table holds.
std::string Name(S s) { return engine::EnumInfo<S>::Table().FindValue(static_cast<int64_t>(s))->name; }

// Writes "Enter Idle<-None @Idle": the call, the other state, and the state the controller reads.
class Recorder : public Skyrail::PlayerStateMachine::PlayerStateBase {
 public:
  Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void Enter(PlayerStates from) override { Note("Enter " + name_ + "<-" + Name(from)); }
  void Exit(PlayerStates to) override { Note("Exit " + name_ + "->" + Name(to)); }
  void Tick() override {}
  void PhysicsTick() override {}

 private:
  // The controller's state is read at the moment of the call, not passed in, so the part after "@"
  // shows whether the controller had already switched when it told the state object.
  void Note(const std::string& what) { log_.push_back(what + " @" + Name(PlayerController()->State())); }
  std::string name_;
  std::vector<std::string>& log_;
};

class Shooter : public engine::Component, public PlayerShooting {
 public:
  bool CanShoot() const override { return canShoot; }
  bool IsShooting() const override { return false; }
  void SetShootability(bool v) override { canShoot = v; }
  bool canShoot = false;
};

struct Hero {
  engine::World world;
  std::vector<std::string> log;
  std::vector<S> raised;
  PlayerController* controller = nullptr;
  Shooter* shooter = nullptr;

  Hero() {
    engine::logging::SetConsoleEnabled(false);
    world.MakeCurrent();
    engine::SceneObject* object = nullptr;
    {
      engine::World::BuildScope scope(world);
      object = &world.CreateObject("Hero");
      controller = &object->AddComponent<PlayerController>();
      shooter = &object->AddComponent<Shooter>();
      // Only these five states get a recorder. Jump, Win and Stun stay without an entry, which the
      // tests below use to reach states that have nothing to call. The states have to be in place
      // before WakeTrees, because waking already enters Idle.
      for (S s : {S::Idle, S::Run, S::FlyOff, S::Fly, S::Fall})
        controller->states[s] = std::make_unique<Recorder>(Name(s), log);
      controller->player.Reset(shooter);
    }
    world.WakeTrees({object});
    // Added after the waking, so raised holds only later changes. The lambda keeps this, so a Hero
    // must stay where it was built.
    controller->onState.AddListener([this](S s) { raised.push_back(s); });
  }
};

TEST(PlayerControllerTest, WakesInIdleWithoutAChange) {
  Hero hero;
  EXPECT_EQ(hero.controller->State(), S::Idle);
  EXPECT_EQ(hero.log, std::vector<std::string>{"Enter Idle<-None @Idle"});
  EXPECT_TRUE(hero.raised.empty());
}

TEST(PlayerControllerTest, ExitThenEnterWhileTheOldStateStillReads) {
  Hero hero;
  hero.log.clear();
  hero.controller->SetState(S::Run);
  hero.controller->SetState(S::Run);  // the current state: nothing
  hero.controller->SetState(S::Jump);  // no entry: only the old one hears of it
  // Enter Run still reads Idle, so the new state is stored only after both calls. The move to Jump
  // logs no Enter, yet it is raised below like the other.
  EXPECT_EQ(hero.log, (std::vector<std::string>{"Exit Idle->Run @Idle", "Enter Run<-Idle @Idle", "Exit Run->Jump @Run"}));
  EXPECT_EQ(hero.raised, (std::vector<S>{S::Run, S::Jump}));
}

TEST(PlayerControllerTest, ShootingIsAllowedOnlyFromFlyOffToFly) {
  Hero hero;
  hero.controller->SetState(S::Fly);
  // canShoot starts false, so this shows that entering Fly alone does not turn it on; the state it
  // is entered from decides.
  EXPECT_FALSE(hero.shooter->canShoot) << "Idle to Fly";
  hero.controller->SetState(S::FlyOff);
  hero.controller->SetState(S::Fly);
  EXPECT_TRUE(hero.shooter->canShoot);
}

TEST(PlayerControllerTest, WinIsFinal) {
  Hero hero;
  hero.controller->SetState(S::Win);
  // The move to Win itself logs an Exit from Idle and raises an event, so both lists are emptied
  // before the refused changes.
  hero.log.clear();
  hero.raised.clear();
  for (S s : {S::Fall, S::Run, S::Stun, S::Idle}) hero.controller->SetState(s);
  EXPECT_EQ(hero.controller->State(), S::Win);
  EXPECT_TRUE(hero.log.empty());
  EXPECT_TRUE(hero.raised.empty());
}

TEST(PlayerControllerTest, RebindReentersTheCurrentState) {
  Hero hero;
  hero.controller->SetState(S::Run);
  hero.log.clear();
  hero.raised.clear();
  hero.controller->Rebind();
  // Unlike SetState, there is no Exit, the other state is None, and the controller already reads
  // Run during the Enter. The listeners are told again although the state is the same.
  EXPECT_EQ(hero.log, std::vector<std::string>{"Enter Run<-None @Run"});
  EXPECT_EQ(hero.raised, std::vector<S>{S::Run});
}

}  // namespace
