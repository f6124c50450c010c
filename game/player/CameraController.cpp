/*
 * Places the camera each late frame from a fixed offset plus two moving parts: a flight blend
 * switched by jump events and a zoom value run by a tween that slow-motion zones play forwards or
 * backwards. The component stays disabled until ActivateCamera supplies the target and the offset.
 * Two routines take over from the late frame: a win disables the component and follows for a
 * while, and a death sets a flag that suspends the pinning while the camera draws back.
 */
#include "game/player/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/core/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/core/StageEventsManager.h"
#include "game/core/StageManager.h"
#include "game/player/Health.h"

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

float SmoothStep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The half width of the view one metre in front of the camera.
float HalfWidthPerMetre(const engine::Camera& camera) {
  // Multiplying by the aspect treats the field of view as the vertical angle, in degrees.
  return std::tan(camera.FieldOfView() * 0.5f * kDegrees) * camera.Aspect();
}

}  // namespace

void CameraController::OnCreate() {
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(Object());
    return;
  }
  instance_.Reset(this);
  SetEnabled(false);
  if (::StageManager* stage = GameManager::StageManager()) stage->OnLevelEndEvent.AddListener(this, &CameraController::OnLevelEnd);
  if (const GameConfig* config = GameManager::GameConfig()) settings = config->cameraSettings;
  if (::StageEventsManager* events = GameManager::StageEventsManager()) {
    events->OnEnterSlowMoveZoneEvent.AddListener(this, &CameraController::OnEnterSlowMoveZone);
    events->OnJumpStartedEvent.AddListener(this, &CameraController::OnJumpStarted);
  }
  if (auto* health = GetComponentInParent<Skyrail::Gameplay::Health>(true))
    health->onDeath.AddListener(this, &CameraController::OnHeroDeath);
  // Has to follow the settings copy above: the tween takes its end value and duration from them
  // when it is built.
  InitZoomTween();
}

void CameraController::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
  // The tween's callbacks capture this, so it must not outlive the component.
  zoomTween.Kill();
}

void CameraController::ActivateCamera(engine::Transform& followed) {
  target.Reset(&followed);
  // Measured in world space, yet OnLateFrame applies x and y as a local position; the two agree
  // only while the parent is unrotated, unscaled and shares the followed position.
  offsetValue = GetTransform().Position() - followed.Position();
  SetEnabled(true);
}

engine::Vector3 CameraController::FlightShift(float blend) const {
  if (blend <= 0 || settings.flightViewWidth <= 0) return {0, 0, blend * settings.flightLookAhead};
  const auto* camera = Object().GetComponent<engine::Camera>();
  // Back along the camera's own axis, which keeps the hero where he is on the screen.
  const engine::Vector3 forward = GetTransform().LocalRotation() * engine::Vector3::Forward();
  // The offset points from the hero to the camera, so the negated dot product is his depth in
  // view. With a width of 12 and a half width of 0.3 per metre, wanted is 6 / 0.3 = 20; from a
  // depth of 15 a full blend draws back 5.
  const float now = -engine::Vector3::Dot(offsetValue, forward);
  const float wanted = camera ? settings.flightViewWidth * 0.5f / HalfWidthPerMetre(*camera) : now;
  const float back = std::max(0.0f, wanted - now) * blend;
  return forward * -back + engine::Vector3{0, 0, blend * settings.flightLookAhead};
}

void CameraController::OnLateFrame() {
  if (!target || showingCause_) return;
  // Real time: the framing must not crawl in slow motion.
  const float step = settings.flightBlendTime > 0 ? engine::Time::UnscaledDeltaTime() / settings.flightBlendTime : 1.0f;
  // The blend itself moves linearly and only its use is eased, so a flight that ends halfway in
  // turns back from where it is.
  flightBlend_ = inFlight_ ? std::min(1.0f, flightBlend_ + step) : std::max(0.0f, flightBlend_ - step);
  const engine::Vector3 shift = FlightShift(SmoothStep(flightBlend_));
  GetTransform().SetLocalPosition({offsetValue.x + shift.x, offsetValue.y + shift.y, zoomValue + shift.z});
}

void CameraController::OnEnterSlowMoveZone(bool isEnter) {
  // Counts overlapping zones: after two entries and one exit the count is 1 and the zoom holds; it
  // slides back only at 0.
  slowMoveNumber += isEnter ? 1 : -1;
  if (slowMoveNumber != 0)
    zoomTween.PlayForward();
  else
    zoomTween.PlayBackwards();
}

void CameraController::OnJumpStarted(bool isStarted) { inFlight_ = isStarted; }

void CameraController::InitZoomTween() {
  // Game time and an even pace: the slide follows the hero's own progress along the path.
  zoomTween = engine::Tween::To([this] { return zoomValue; }, [this](float v) { zoomValue = v; }, settings.slowMoveZoomValue,
                                settings.slowMoveZoomTime);
  zoomTween.SetEase(engine::Ease::Linear).SetAutoKill(false);
  zoomTween.Pause();
}

void CameraController::OnLevelEnd(bool victory) {
  if (!victory) return;
  // Stops the late-frame pinning, which would otherwise compete with VictoryFollow for the
  // position.
  SetEnabled(false);
  StartRoutine(VictoryFollow());
}

void CameraController::OnHeroDeath(float, engine::SceneObject* sender) {
  if (!sender || settings.causeViewMargin <= 0 || !target) return;
  // The hero's position is passed by value, so the framing keeps the place of death while the
  // target moves on.
  StartRoutine(ShowCause(engine::Ref<engine::Transform>(&sender->GetTransform()), target->Position()));
}

engine::Routine CameraController::VictoryFollow() {
  // Lasts the start value divided by the decrease speed, in game seconds: 2 at a speed of 4 gives
  // half a second. The speed must be positive for the loop to end.
  float counter = settings.victoryStartTimeForNewPos;
  while (counter > 0) {
    if (engine::Transform* followed = target.Get()) GetTransform().SetPosition(followed->Position() + offsetValue);
    counter -= settings.victoryDecreaseSpeed * engine::Time::DeltaTime();
    co_await engine::NextFrame{};
  }
}

engine::Routine CameraController::ShowCause(engine::Ref<engine::Transform> cause, engine::Vector3 hero) {
  // A death shows its cause: the camera (soon let go by the falling body) draws back along its axis
  // and turns to neither side, until the hero's last place and his killer both fit across the view.
  showingCause_ = true;
  const auto* camera = Object().GetComponent<engine::Camera>();
  engine::Transform& t = GetTransform();
  const engine::Vector3 start = t.Position();
  const engine::Vector3 killer = cause ? cause->Position() : hero;
  const engine::Vector3 forward = t.Forward();
  const engine::Vector3 middle = (hero + killer) * 0.5f;
  const float now = engine::Vector3::Dot(hero - start, forward);
  const float across = std::abs(hero.z - killer.z) * 0.5f + settings.causeViewMargin;
  const float wanted = camera ? across / HalfWidthPerMetre(*camera) : now;
  // The larger depth wins, so the camera never moves closer than it already was.
  const engine::Vector3 goal = middle - forward * std::max(now, wanted);
  for (float s = 0; s < 1;) {
    s = settings.causeViewTime > 0 ? s + engine::Time::UnscaledDeltaTime() / settings.causeViewTime : 1.0f;
    t.SetPosition(start + (goal - start) * SmoothStep(s));
    co_await engine::NextFrame{};
  }
}
