// The --autoplay bot: plays the game through the pointer, as a person does. Before every frame it
// looks at the scene (the hero's state and place, the jump zones, what can be burnt and whether the
// beam would reach it) and writes pointer down, move and up into the input state; it never calls
// game code. Its presses are "input" trace lines, like a script's.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {
class InputState;
class World;
class Transform;
}  // namespace engine
class PlayerController;
class Player;
class JumpZone;
class DamageReceiver;
class UWin;
class ULose;
class Boss;
namespace TembroLib {
class IDamageReceiver;
}

class Autoplay {
 public:
  explicit Autoplay(engine::World& world) : world_(world) {}

  // Called before frame `frame` runs, between the device events and the end of the input events.
  void Feed(int64_t frame, engine::InputState& input, int screenWidth, int screenHeight);

  // Something the beam can be pointed at.
  struct Target {
    engine::Vector3 point;   // where to aim, in the world
    float distance = 0;      // from the laser
    int rank = 0;            // lower goes first: -3 a boss in his fight, -2 an enemy holding the hero in its react zone,
                             // -1 another enemy, 0 anything else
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
  void Press(engine::InputState& input, engine::Vector2 at);
  void Move(engine::InputState& input, engine::Vector2 at);
  void Release(engine::InputState& input);
  bool InsideWaitingTapZone(const engine::Vector3& hero) const;
  const std::vector<Target>& Reachable(const Player& player);
  std::optional<engine::Vector2> AimPoint(const Player& player, const Target& target, int width, int height) const;
  // The shield boss: left alone before his fight (he cannot be hurt), then the only target worth
  // the energy until he dies. False for a target to leave alone now; may lower its rank.
  bool ShieldBossAllows(const Player& player, const TembroLib::IDamageReceiver& target, int& rank) const;

  engine::World& world_;
  engine::Ref<PlayerController> controller_;
  std::vector<engine::Ref<JumpZone>> zones_;
  std::vector<engine::Ref<DamageReceiver>> receivers_;
  std::vector<engine::Ref<Boss>> shieldBosses_;
  std::vector<engine::Ref<UWin>> wins_;
  std::vector<engine::Ref<ULose>> loses_;
  std::vector<Target> reachable_;
  int64_t screensSearched_ = -1000;
  bool down_ = false;
  bool tap_ = false;  // the press is a tap: lift it on the next frame
  engine::Vector2 pointer_;
  int64_t lastStartTap_ = -1000;
  int64_t screenOpened_ = -1;  // the frame the bot first saw the open result screen
  int64_t lastScreenTap_ = -1000;
};
