/*
 * Turns the hero's visit to a trigger volume into one jump event carrying this zone's settings.
 * With jumpWithoutTap the entry itself launches him; otherwise entry starts listening for a tap,
 * the tap launches him, and leaving without one fails the game. Each of these outcomes sets
 * isActivated, which closes the zone to further entries and exits.
 */
#include "game/player/JumpZone.h"

#include "engine/core/SceneObject.h"
#include "engine/camera/SmoothPath.h"
#include "engine/core/Transform.h"
#include "engine/data/RefField.h"
#include "engine/physics/Collider.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"

void JumpZone::Visit(engine::FieldVisitor& v) {
  v.Field("isActivated", isActivated);
  if (!v.IsReading()) {
    v.Field("jumpSettings", jumpSettings);
    return;
  }
  // A zone without a path would launch the hero into nowhere: the data must name one.
  constexpr std::string_view kNoPath = "a jump zone needs jumpSettings.path, the object of the smooth path to fly along";
  if (!v.BeginObject("jumpSettings")) {
    v.ReportError("jumpSettings", kNoPath);
    return;
  }
  // Read member by member inside the opened object, so that its path can be examined before the
  // object is closed.
  jumpSettings.Visit(v);
  v.Field("path", pathCheck_);
  std::string ref;
  if (v.BeginObject("path")) {
    std::string component;
    v.VisitString("ref", ref);
    v.VisitString("component", component);
    v.EndObject();
  }
  // A missing path and a path with an empty ref both leave the string empty, so one test reports
  // either.
  if (ref.empty()) v.ReportError("path", kNoPath);
  v.EndObject();
}

void JumpZone::OnCreate() {
  stageManager.Reset(GameManager::StageManager());
  if (jumpSettings.jumpWithoutTap)
    if (engine::Transform* cue = GetTransform().GetChild(0)) cue->Object().SetActive(false);
}

void JumpZone::Listen(bool on) {
  ::StageManager* stage = stageManager.Get();
  // Acts only on a change, so entering again while already listening does not add a second
  // listener.
  if (!stage || on == listening_) return;
  listening_ = on;
  if (on)
    stage->OnTapDownEvent.AddListener(this, &JumpZone::OnTapDown);
  else
    stage->OnTapDownEvent.RemoveListener(this, &JumpZone::OnTapDown);
}

void JumpZone::OnTriggerEnter(engine::Collider& other) {
  if (!other.Object().CompareTag("Player") || isActivated) return;
  ::StageEventsManager* events = GameManager::StageEventsManager();
  if (jumpSettings.jumpWithoutTap) {
    if (events) events->OnJumpEvent.Invoke(jumpSettings);
    isActivated = true;
    return;
  }
  if (events) events->OnEnterJumpZoneEvent.Invoke();
  Listen(true);
}

void JumpZone::OnTapDown() {
  ::StageManager* stage = stageManager.Get();
  if (!stage || stage->isLevelEnded()) return;
  // OnTapDown does not test isActivated; this removal is what keeps a second tap from launching
  // again.
  Listen(false);
  if (::StageEventsManager* events = GameManager::StageEventsManager()) events->OnJumpEvent.Invoke(jumpSettings);
  isActivated = true;
}

void JumpZone::OnTriggerExit(engine::Collider& other) {
  // After a launch isActivated is already set, so flying out of the volume does not count as a
  // failure.
  if (!other.Object().CompareTag("Player") || isActivated) return;
  Listen(false);
  if (::StageManager* stage = stageManager.Get()) stage->FailGame();
  isActivated = true;
}
