#include "Autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/InputState.h"
#include "engine/render/Camera.h"
#include "engine/services/AdNetwork.h"
#include "game/combat/Boss.h"
#include "game/combat/DamageReceiver.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyReactZone.h"
#include "game/combat/Laser.h"
#include "game/combat/PhaseBoss.h"
#include "game/combat/PhaseBossShield.h"
#include "game/combat/Player.h"
#include "game/core/TapManager.h"
#include "game/player/JumpZone.h"
#include "game/player/PlayerController.h"
#include "game/ui/ULose.h"
#include "game/ui/URVPointer.h"
#include "game/ui/URewardButton.h"
#include "game/ui/UWin.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"


namespace {

using States = PlayerController::PlayerStates;

// Where the start screen is tapped, as fractions of the screen.
constexpr engine::Vector2 kStartTap{0.5f, 0.6f};
// Frames between start-screen taps while the hero still idles (the screen may not listen yet).
constexpr int64_t kStartTapEvery = 20;
// How far the hero must be inside a tap zone before the bot taps: well past the trigger's edge.
constexpr float kZoneEntryMargin = 0.6f;
// The finger rests on the target, but never nearer the laser's screen point than this (pixels):
// the aim is the direction from there to the finger, and a finger on the hero would point anywhere.
constexpr float kMinAimRadius = 60.0f;
// Where a finger held through a flight waits when there is nothing to burn: ahead of the hero.
constexpr float kAimRadius = 120.0f;
// Targets at the very end of the beam flicker in and out of reach; keep a little short of it.
constexpr float kReachFraction = 0.95f;
// A target counts as seen once this far inside the screen's edge (a fraction of the screen).
constexpr float kOnScreen = 0.03f;
// Pixels the finger keeps from the edges of the part of the screen that reads touches.
constexpr float kTouchMargin = 2.0f;
// On the win screen: how long the bot waits for the pointer on x4 before it takes any, and the
// frames between its presses (a press takes a moment to act).
constexpr int64_t kPointerPatience = 240;
constexpr int64_t kScreenTapEvery = 30;
constexpr int64_t kScreenSearchEvery = 30;
// After a press on the video button: the video starts half a second later; a second press waits.
constexpr int64_t kVideoRetry = 120;
constexpr float kPi = 3.14159265358979f;

// The screen point of a control's centre, when it is shown at a usable size.
std::optional<engine::Vector2> ControlPoint(const engine::SceneObject& object) {
  if (!object.ActiveInHierarchy()) return std::nullopt;
  const auto* rect = object.GetComponent<engine::RectTransform>();
  if (!rect) return std::nullopt;
  const engine::UiRect r = rect->ScreenRect();
  if (r.width < 20 || r.height < 20) return std::nullopt;  // still growing in
  return r.Center();
}

// The world box of a box collider (its object may be scaled, not turned).
void BoxBounds(const engine::BoxCollider& box, engine::Vector3& lo, engine::Vector3& hi) {
  const engine::Transform& t = box.GetTransform();
  const engine::Vector3 a = t.TransformPoint(box.Center() - box.Size() * 0.5f);
  const engine::Vector3 b = t.TransformPoint(box.Center() + box.Size() * 0.5f);
  lo = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  hi = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

engine::Vector3 AimPointOf(const engine::SceneObject& object) {
  if (const auto* box = object.GetComponent<engine::BoxCollider>()) return object.GetTransform().TransformPoint(box->Center());
  // A soldier's hit box is a capsule standing on his feet: aim at its middle, not at his soles.
  if (const auto* capsule = object.GetComponent<engine::CapsuleCollider>())
    return object.GetTransform().TransformPoint(capsule->Center());
  if (const auto* sphere = object.GetComponent<engine::SphereCollider>())
    return object.GetTransform().TransformPoint(sphere->Center());
  return object.GetTransform().Position();
}

// The object the laser credits a hit to: the body's object, else the collider's.
const engine::SceneObject* HitObject(const engine::RaycastHit& hit) {
  if (hit.rigidBody) return &hit.rigidBody->Object();
  if (hit.collider) return &hit.collider->Object();
  return nullptr;
}

// Enemies first, and first of all one whose react zone holds the hero: the game is slowed for it,
// and it kills him if he leaves the zone before it is burnt. Blocks and explosives can wait.
int RankOf(const TembroLib::IDamageReceiver& target) {
  const auto* enemy = dynamic_cast<const Enemy*>(&target);
  if (!enemy) return 0;
  const EnemyReactZone* zone = enemy->reactZone.Get();
  return zone && zone->isActivated ? -2 : -1;
}

engine::Vector2 Rotated(engine::Vector2 v, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The phase boss: never at his shield, whose bounce comes back at the hero. At his body only while
// he is open: from when a person would have seen him open (the reaction) to a little before his
// rhythm closes him again, since the next physics step may already meet the shield. Someone slower
// lifts the finger earlier, by half his reaction.
constexpr float kPhaseBossCloseMargin = 0.15f;
bool HoldFireAt(const TembroLib::IDamageReceiver& target, float reaction) {
  if (dynamic_cast<const Skyrail::Gameplay::PhaseBossShield*>(&target)) return true;
  const auto* boss = dynamic_cast<const PhaseBoss*>(&target);
  if (!boss) return false;
  switch (boss->Phase()) {
    case PhaseBoss::BossPhase::Aim: {
      const BossSettings* settings = boss->settings.Get();
      const float closes = settings ? settings->FirstPhaseTime : BossSettings().FirstPhaseTime;
      return boss->PhaseTime() < reaction || boss->PhaseTime() > closes - kPhaseBossCloseMargin - 0.5f * reaction;
    }
    case PhaseBoss::BossPhase::Idle: return boss->PhaseTime() < reaction;
    default: return true;
  }
}

// Whether the beam a finger at `at` gives would meet the phase boss or his shield.
bool BeamOnPhaseBoss(const Laser& laser, const engine::Camera& camera, engine::Vector2 at) {
  const engine::Vector3 origin = laser.GetTransform().Position();
  const engine::Vector3 onScreen = camera.WorldToScreenPoint(origin);
  const engine::Vector2 d = at - engine::Vector2{onScreen.x, onScreen.y};
  const float length = d.Magnitude();
  engine::RaycastHit hit;
  if (length < 1e-3f ||
      !engine::Physics::Raycast(origin, engine::Vector3{0, d.y, d.x} / length, hit, laser.MaxLength, laser.layerMask))
    return false;
  const engine::SceneObject* object = HitObject(hit);
  const auto* receiver = object ? object->GetComponent<DamageReceiver>() : nullptr;
  const TembroLib::IDamageReceiver* target = receiver ? receiver->damageReceiver.Get() : nullptr;
  return dynamic_cast<const PhaseBoss*>(target) || dynamic_cast<const Skyrail::Gameplay::PhaseBossShield*>(target);
}

}  // namespace

Autoplay::Autoplay(engine::World& world, const Options& options)
    : world_(world), options_(options), random_(options.seed) {}

double Autoplay::Now() const { return world_.GetTime().unscaledTime; }

std::optional<Autoplay::Target> Autoplay::ChooseTarget(const std::vector<Target>& reachable) {
  if (reachable.empty()) return std::nullopt;
  return *std::min_element(reachable.begin(), reachable.end(),
                           [](const Target& a, const Target& b) {
                             return a.rank != b.rank ? a.rank < b.rank : a.distance < b.distance;
                           });
}

void Autoplay::FindScene() {
  // A scene load destroys the hero; everything else is found again with the new one.
  if (controller_) return;
  controller_.Reset(world_.FindObjectOfType<PlayerController>());
  zones_.clear();
  receivers_.clear();
  if (!controller_) return;
  tapManager_.Reset(world_.FindObjectOfType<TapManager>(true));
  for (JumpZone* zone : world_.FindObjectsOfType<JumpZone>()) zones_.emplace_back(zone);
  for (DamageReceiver* receiver : world_.FindObjectsOfType<DamageReceiver>(true)) receivers_.emplace_back(receiver);
  shieldBosses_.clear();
  for (Boss* boss : world_.FindObjectsOfType<Boss>(true)) shieldBosses_.emplace_back(boss);
  seenSince_.assign(receivers_.size(), -1);
  // The level's objects are made with the scene; lifting a finger held over from the last attempt.
  down_ = false;
  tap_ = false;
  aimIndex_ = -1;
  missSince_ = -1;
  zoneSince_ = flightSince_ = idleSince_ = -1;
}

void Autoplay::FindScreens(int64_t frame) {
  // Searching the world every frame cost more than the rest of the bot and the game's interface
  // together; the screens live as long as their scene, so keep them until they are gone.
  auto alive = [](const auto& refs) {
    return std::any_of(refs.begin(), refs.end(), [](const auto& ref) { return ref.Get() != nullptr; });
  };
  if (alive(wins_) || alive(loses_) || frame - screensSearched_ < kScreenSearchEvery) return;
  screensSearched_ = frame;
  wins_.clear();
  loses_.clear();
  for (UWin* win : world_.FindObjectsOfType<UWin>(true)) wins_.emplace_back(win);
  for (ULose* lose : world_.FindObjectsOfType<ULose>(true)) loses_.emplace_back(lose);
}

bool Autoplay::PlayResultScreen(int64_t frame, engine::InputState& input) {
  std::optional<engine::Vector2> at;
  bool open = false;
  FindScreens(frame);
  for (const engine::Ref<UWin>& ref : wins_) {
    UWin* win = ref.Get();
    if (!win || !win->Object().ActiveInHierarchy()) continue;
    if (!win->resultRootObj || !win->resultRootObj->ActiveInHierarchy()) continue;
    open = true;
    if (screenOpened_ < 0) screenOpened_ = frame;
    bool videoReady = false;
    for (URewardButton* reward : win->resultRootObj->GetComponentsInChildren<URewardButton>()) {
      const engine::Button* button = reward->button.Get();
      if (!button || !button->IsInteractable()) continue;
      // Ready again after a video that failed or was closed early: another press tries again.
      videoReady = true;
      const URVPointer* pointer = reward->uRVPointer.Get();
      const bool best = pointer && pointer->GetXMultiplier() == 4;
      if (frame - lastScreenTap_ >= kVideoRetry && (best || frame - screenOpened_ > kPointerPatience))
        at = ControlPoint(reward->Object());
    }
    // No video to watch: the skip control as soon as it shows.
    if (!videoReady && win->skipButtonObj) at = ControlPoint(*win->skipButtonObj);
  }
  for (const engine::Ref<ULose>& ref : loses_) {
    ULose* lose = ref.Get();
    if (!lose || !lose->Object().ActiveInHierarchy()) continue;
    if (!lose->resultRootObj || !lose->resultRootObj->ActiveInHierarchy()) continue;
    open = true;
    for (engine::Button* button : lose->resultRootObj->GetComponentsInChildren<engine::Button>())
      if (button->IsInteractable()) at = ControlPoint(button->Object());
  }
  if (!open) {
    screenOpened_ = -1;
    screenOpenedAt_ = -1;
    return false;
  }
  if (screenOpenedAt_ < 0) screenOpenedAt_ = Now();
  // A full-screen ad covers the screen: wait for it to end. A person reads the screen first.
  if (down_) {
    Release(input);
  } else if (at && !engine::services::AdNetwork::IsShowing() && frame - lastScreenTap_ >= kScreenTapEvery &&
             Now() - screenOpenedAt_ >= options_.reaction) {
    lastScreenTap_ = frame;
    Press(input, *at);
    tap_ = true;
  }
  return true;
}

void Autoplay::Press(engine::InputState& input, engine::Vector2 at) {
  input.PointerEvent(engine::PointerKind::Down, at.x, at.y);
  if (engine::trace::Enabled())
    engine::trace::Write("input", "pointer", engine::trace::Args().Add("down").Add(at.x).Add(at.y).Add(0));
  down_ = true;
  pointer_ = at;
}

void Autoplay::Move(engine::InputState& input, engine::Vector2 at) {
  // An unmoved finger sends nothing, as a device would.
  if ((at - pointer_).Magnitude() < 0.5f) return;
  input.PointerEvent(engine::PointerKind::Move, at.x, at.y);
  if (engine::trace::Enabled())
    engine::trace::Write("input", "pointer", engine::trace::Args().Add("move").Add(at.x).Add(at.y).Add(0));
  pointer_ = at;
}

void Autoplay::Release(engine::InputState& input) {
  if (!down_) return;
  input.PointerEvent(engine::PointerKind::Up, pointer_.x, pointer_.y);
  if (engine::trace::Enabled())
    engine::trace::Write("input", "pointer", engine::trace::Args().Add("up").Add(pointer_.x).Add(pointer_.y).Add(0));
  down_ = false;
  tap_ = false;
}

bool Autoplay::InsideWaitingTapZone(const engine::Vector3& hero) const {
  for (const engine::Ref<JumpZone>& ref : zones_) {
    const JumpZone* zone = ref.Get();
    if (!zone || zone->isActivated || zone->jumpSettings.jumpWithoutTap || !zone->Object().ActiveInHierarchy()) continue;
    const auto* box = zone->Object().GetComponent<engine::BoxCollider>();
    if (!box) continue;
    engine::Vector3 lo, hi;
    BoxBounds(*box, lo, hi);
    if (hero.z >= lo.z + kZoneEntryMargin && hero.z <= hi.z && hero.y >= lo.y - 1 && hero.y <= hi.y) return true;
  }
  return false;
}

engine::UiRect Autoplay::TouchArea(int width, int height) const {
  engine::UiRect area{0, 0, static_cast<float>(width), static_cast<float>(height)};
  if (const TapManager* tap = tapManager_.Get())
    if (const auto* rect = tap->Object().GetComponent<engine::RectTransform>())
      area = engine::UiRect::Intersect(area, rect->ScreenRect());
  // The banner takes the touches on it.
  if (engine::services::AdNetwork::IsBannerVisible())
    if (const engine::SceneObject* banner = world_.Find("AdOverlay/Banner"); banner && banner->ActiveInHierarchy())
      if (const auto* rect = banner->GetComponent<engine::RectTransform>()) {
        const engine::UiRect b = rect->ScreenRect();
        const float bottom = std::max(area.y, b.YMax());
        area.height = std::max(0.0f, area.YMax() - bottom);
        area.y = bottom;
      }
  return area;
}

void Autoplay::NoteSeen() {
  const engine::Camera* camera = engine::Camera::Main();
  const double now = Now();
  for (size_t i = 0; i < receivers_.size(); ++i) {
    const DamageReceiver* receiver = receivers_[i].Get();
    const TembroLib::IDamageReceiver* target =
        receiver && receiver->Object().ActiveInHierarchy() ? receiver->damageReceiver.Get() : nullptr;
    bool seen = target && !target->IsDead() && camera;
    if (seen) {
      const engine::Vector3 v = camera->WorldToViewportPoint(AimPointOf(receiver->Object()));
      seen = v.z > 0 && v.x >= kOnScreen && v.x <= 1 - kOnScreen && v.y >= kOnScreen && v.y <= 1 - kOnScreen;
    }
    if (!seen) seenSince_[i] = -1;
    else if (seenSince_[i] < 0) seenSince_[i] = now;
  }
}

const std::vector<Autoplay::Target>& Autoplay::Reachable(const Player& player) {
  // Kept from frame to frame: the bot looks every frame and must not allocate doing it.
  std::vector<Target>& out = reachable_;
  out.clear();
  const Laser* laser = player.laser.Get();
  if (!laser) return out;
  const double now = Now();
  const engine::Vector3 origin = laser->GetTransform().Position();
  const float reach = laser->MaxLength * kReachFraction;
  for (size_t i = 0; i < receivers_.size(); ++i) {
    // Like a person, only at what is on the screen, once he has had the time to see it.
    if (seenSince_[i] < 0 || now - seenSince_[i] < options_.reaction) continue;
    const DamageReceiver* receiver = receivers_[i].Get();
    const TembroLib::IDamageReceiver* target = receiver ? receiver->damageReceiver.Get() : nullptr;
    if (!target || HoldFireAt(*target, options_.reaction)) continue;
    const engine::Vector3 point = AimPointOf(receiver->Object());
    // The beam turns in the hero's plane only (x = 0): aim at the target's height and depth.
    engine::Vector3 to{0, point.y - origin.y, point.z - origin.z};
    const float distance = to.Magnitude();
    if (distance < 1e-3f || distance > reach) continue;
    // Only what the beam would meet first: not behind the ground or another object.
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin, to / distance, hit, laser->MaxLength, laser->layerMask)) continue;
    if (HitObject(hit) != &receiver->Object()) continue;
    int rank = RankOf(*target);
    if (!ShieldBossAllows(player, *target, rank)) continue;
    out.push_back({point, distance, rank, static_cast<int>(i)});
  }
  return out;
}

bool Autoplay::ShieldBossAllows(const Player& player, const TembroLib::IDamageReceiver& target, int& rank) const {
  if (const auto* boss = dynamic_cast<const Boss*>(&target)) {
    if (boss->IsImmune()) return false;
    rank = -3;
    return true;
  }
  // His clock runs and the energy must last: nothing else while he lives.
  if (!player.FightingWithBoss()) return true;
  return std::none_of(shieldBosses_.begin(), shieldBosses_.end(), [](const engine::Ref<Boss>& ref) {
    const Boss* boss = ref.Get();
    return boss && !boss->Destroyed() && boss->Object().ActiveInHierarchy();
  });
}

void Autoplay::NewAim(int index) {
  aimIndex_ = index;
  missSince_ = -1;
  const float limit = options_.aimError * kPi / 180.0f;
  aimOffset_ = limit > 0 ? random_.NextRange(-limit, limit) : 0.0f;
}

std::optional<engine::Vector2> Autoplay::AimPoint(const Player& player, const Target& target, int width,
                                                  int height) const {
  const Laser* laser = player.laser.Get();
  const engine::Camera* camera = engine::Camera::Main();
  if (!laser || !camera) return std::nullopt;
  // The laser turns to (0, aim.y, aim.x): the screen direction is the world (z, y) direction.
  const engine::Vector3 origin = laser->GetTransform().Position();
  engine::Vector2 aim{target.point.z - origin.z, target.point.y - origin.y};
  aim = Rotated(aim / aim.Magnitude(), aimOffset_);
  const engine::Vector3 onScreen = camera->WorldToScreenPoint(origin);
  const engine::Vector2 from{onScreen.x, onScreen.y};
  const engine::Vector3 targetOnScreen = camera->WorldToScreenPoint(target.point);
  // The finger goes on the target, as a person touches what he wants burnt.
  float radius = std::max(kMinAimRadius, (engine::Vector2{targetOnScreen.x, targetOnScreen.y} - from).Magnitude());
  engine::UiRect area = TouchArea(width, height);
  area = {area.x + kTouchMargin, area.y + kTouchMargin, area.width - 2 * kTouchMargin, area.height - 2 * kTouchMargin};
  // Where the target lies under the banner or past an edge, nearer along the same line.
  while (radius > kMinAimRadius * 0.25f && !area.Contains(from + aim * radius)) radius *= 0.9f;
  if (!area.Contains(from + aim * radius)) return std::nullopt;
  return from + aim * radius;
}

bool Autoplay::BeamMeets(const Player& player, const Target& target, engine::Vector2 at) const {
  const Laser* laser = player.laser.Get();
  const engine::Camera* camera = engine::Camera::Main();
  const DamageReceiver* receiver = receivers_[static_cast<size_t>(target.index)].Get();
  if (!laser || !camera || !receiver) return false;
  const engine::Vector3 origin = laser->GetTransform().Position();
  const engine::Vector3 onScreen = camera->WorldToScreenPoint(origin);
  const engine::Vector2 d = at - engine::Vector2{onScreen.x, onScreen.y};
  const float length = d.Magnitude();
  if (length < 1e-3f) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(origin, engine::Vector3{0, d.y, d.x} / length, hit, laser->MaxLength, laser->layerMask))
    return false;
  return HitObject(hit) == &receiver->Object();
}

void Autoplay::Flight(engine::InputState& input, int width, int height) {
  const double now = Now();
  if (flightSince_ < 0) flightSince_ = now;
  const Player* player = controller_->Object().GetComponent<Player>();
  std::optional<Target> target;
  if (player) {
    const std::vector<Target>& reachable = Reachable(*player);
    if (options_.fire && player->Energy() > 0) target = ChooseTarget(reachable);
  }
  std::optional<engine::Vector2> at;
  if (target) {
    if (target->index != aimIndex_) NewAim(target->index);
    at = AimPoint(*player, *target, width, height);
    // A person sees the beam miss and aims again, after his reaction time.
    if (at && down_ && !BeamMeets(*player, *target, *at)) {
      if (missSince_ < 0) {
        missSince_ = now;
      } else if (now - missSince_ >= options_.reaction) {
        NewAim(target->index);
        at = AimPoint(*player, *target, width, height);
      }
    } else {
      missSince_ = -1;
    }
  } else {
    aimIndex_ = -1;
  }
  if (!at && player && options_.hold && options_.fire && now - flightSince_ >= options_.reaction) {
    // Held through the flight: the finger stays where it is, or goes down ahead of the hero. Held
    // on the phase boss while he is not to be fired at, it slides up and takes the beam off him.
    const engine::Camera* camera = engine::Camera::Main();
    const bool onBoss = down_ && camera && player->laser && BeamOnPhaseBoss(*player->laser, *camera, pointer_);
    if (down_ && !onBoss) return;
    if (camera && player->laser) {
      const engine::Vector3 p = camera->WorldToScreenPoint(player->laser->GetTransform().Position());
      const engine::UiRect area = TouchArea(width, height);
      const engine::Vector2 ahead{p.x + kAimRadius, p.y};
      const engine::Vector2 up{p.x + kAimRadius * 0.3f, p.y + kAimRadius};
      if (onBoss) at = area.Contains(up) ? up : engine::Vector2{p.x, static_cast<float>(height) - 2};
      else at = area.Contains(ahead) ? ahead : area.Center();
    }
  }
  if (!at) {
    Release(input);
    return;
  }
  if (down_) Move(input, *at);
  else Press(input, *at);
}

void Autoplay::Feed(int64_t frame, engine::InputState& input, int screenWidth, int screenHeight) {
  FindScene();
  if (tap_) {
    Release(input);
    return;
  }
  if (PlayResultScreen(frame, input)) return;
  PlayerController* controller = controller_.Get();
  if (!controller) {
    Release(input);
    return;
  }
  NoteSeen();
  const States state = controller->State();
  const engine::Vector3 hero = controller->GetTransform().Position();
  const engine::Vector2 screen{static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
  const double now = Now();
  if (state != States::Idle) idleSince_ = -1;
  if (state != States::Fly && state != States::Shoot) flightSince_ = -1;
  switch (state) {
    case States::Idle:
      // The start screen: one tap starts the run.
      if (idleSince_ < 0) idleSince_ = now;
      if (!down_ && frame - lastStartTap_ >= kStartTapEvery && now - idleSince_ >= options_.reaction) {
        lastStartTap_ = frame;
        Press(input, {kStartTap.x * screen.x, kStartTap.y * screen.y});
        tap_ = true;
      }
      return;
    case States::Run:
    case States::Jump:
    case States::Land:
    case States::Fall:
      if (down_) {
        Release(input);
        return;
      }
      if (state == States::Run && InsideWaitingTapZone(hero)) {
        if (zoneSince_ < 0) zoneSince_ = now;
        if (options_.tap && now - zoneSince_ >= options_.reaction) {
          Press(input, {0.5f * screen.x, 0.6f * screen.y});
          tap_ = true;
        }
      } else {
        zoneSince_ = -1;
      }
      return;
    case States::Fly:
    case States::Shoot:
      Flight(input, screenWidth, screenHeight);
      return;
    default:
      // Fly-off, the win, a stun: nothing to do with the finger.
      Release(input);
      return;
  }
}
