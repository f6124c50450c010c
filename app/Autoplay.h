// The --autoplay bot: plays the game through the pointer, as a person does. Before every frame it
// looks at the scene (the hero's state and place, the jump zones, what can be burnt and whether the
// beam would reach it) and writes pointer down, move and up into the input state; it never calls
// game code. Its presses are "input" trace lines, like a script's.
//
// Made human (Options), it waits a reaction time before it fires at a new target, taps in a tap
// zone or presses on a screen, and each aim it takes is off by a random angle; it can leave out the
// firing or the tapping, to show that a level asks for them, or hold the finger down through every
// flight as a new player does. While tracing, it also writes what the picture showed of every
// enemy that holds the hero in its react zone ("view" lines), so the framing can be checked.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/ui/UiRect.h"

namespace engine {
class InputState;
class SceneObject;
class World;
class Transform;
}  // namespace engine
class PlayerController;
class Player;
class JumpZone;
class DamageReceiver;
class TapManager;
class UWin;
class ULose;
class Boss;
namespace TembroLib {
class IDamageReceiver;
}

class Autoplay {
 public:
  struct Options {
    float reaction = 0;  // seconds of real time before reacting to a new target, tap zone or screen
    float aimError = 0;  // degrees: each aim is off by a random angle up to this, either way
    uint32_t seed = engine::Random::kDefaultSeed;  // of the aim errors
    bool fire = true;    // false: never fires
    bool tap = true;     // false: never taps in a tap zone
    bool hold = false;   // holds the finger down from the start to the end of every flight
  };
  static constexpr float kMaxReaction = 5;
  static constexpr float kMaxAimError = 45;

  explicit Autoplay(engine::World& world) : Autoplay(world, Options{}) {}
  Autoplay(engine::World& world, const Options& options);

  // Called before frame `frame` runs, between the device events and the end of the input events.
  void Feed(int64_t frame, engine::InputState& input, int screenWidth, int screenHeight);

  // Something the beam can be pointed at.
  struct Target {
    engine::Vector3 point;   // where to aim, in the world
    float distance = 0;      // from the laser
    int rank = 0;            // lower goes first: -3 a boss in his fight, -2 an enemy holding the hero in its react zone,
                             // -1 another enemy, 0 anything else
    int index = -1;          // which of the scene's damage receivers
  };
  // Picks what to burn from what the beam reaches now: the lowest rank, then the nearest; nothing
  // means let go.
  static std::optional<Target> ChooseTarget(const std::vector<Target>& reachable);

 private:
  void FindScene();
  // The result screens: the video button (when a video is ready and the pointer is on x4, or
  // after a while; again when it is ready again), else the skip control once shown; the retry on
  // the lose screen; nothing while a full-screen ad covers the screen. True while a screen is open.
  void FindScreens(int64_t frame);
  bool PlayResultScreen(int64_t frame, engine::InputState& input);
  void Flight(engine::InputState& input, int width, int height);
  void Press(engine::InputState& input, engine::Vector2 at);
  void Move(engine::InputState& input, engine::Vector2 at);
  void Release(engine::InputState& input);
  bool InsideWaitingTapZone(const engine::Vector3& hero) const;
  // Notes when each target came on screen.
  void NoteSeen();
  // Those targets the beam reaches that have been on screen for the reaction time.
  const std::vector<Target>& Reachable(const Player& player);
  // Where the finger goes to fire at the target: on it (along the aim, with this aim's error),
  // kept on the part of the screen that reads touches.
  std::optional<engine::Vector2> AimPoint(const Player& player, const Target& target, int width, int height) const;
  // The shield boss: left alone before his fight (he cannot be hurt), then the only target worth
  // the energy until he dies. False for a target to leave alone now; may lower its rank.
  bool ShieldBossAllows(const Player& player, const TembroLib::IDamageReceiver& target, int& rank) const;
  // Whether the beam fired through the finger at `at` meets the target first.
  bool BeamMeets(const Player& player, const Target& target, engine::Vector2 at) const;
  // The part of the screen where a touch reaches the tap input: its area less the ad banner.
  engine::UiRect TouchArea(int width, int height) const;
  void NewAim(int index);
  double Now() const;

  engine::World& world_;
  Options options_;
  engine::Random random_;
  engine::Ref<PlayerController> controller_;
  engine::Ref<TapManager> tapManager_;
  std::vector<engine::Ref<JumpZone>> zones_;
  std::vector<engine::Ref<DamageReceiver>> receivers_;
  std::vector<engine::Ref<Boss>> shieldBosses_;
  std::vector<double> seenSince_;  // per receiver: when it came on screen (< 0: not on screen)
  std::vector<engine::Ref<UWin>> wins_;
  std::vector<engine::Ref<ULose>> loses_;
  std::vector<Target> reachable_;
  int64_t screensSearched_ = -1000;
  bool down_ = false;
  bool tap_ = false;  // the press is a tap: lift it on the next frame
  engine::Vector2 pointer_;
  int64_t lastStartTap_ = -1000;
  double idleSince_ = -1;       // when the start screen was first seen waiting
  double zoneSince_ = -1;       // when the hero was first seen inside the waiting tap zone
  double flightSince_ = -1;     // when the current flight was first seen
  int64_t screenOpened_ = -1;   // the frame the bot first saw the open result screen
  double screenOpenedAt_ = -1;  // and when, in real time
  int64_t lastScreenTap_ = -1000;
  int aimIndex_ = -1;       // the receiver aimed at, -1 none
  float aimOffset_ = 0;     // this aim's error, radians
  double missSince_ = -1;   // when the beam was first seen missing the aimed-at target
};
