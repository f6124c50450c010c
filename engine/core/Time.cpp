/*
 * Answers the static time calls from the current world's TimeState, or from a shared fallback when
 * no world exists. Reads return the stored fields, except that the delta and the current time
 * switch to their physics values during a physics step. The float setters first refuse NaN and
 * infinity with a logged error, then drop or clamp what is out of range.
 */
#include "engine/core/Time.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
TimeState fallback;  // before any world exists, reads see defaults
TimeState& S() {
  World* w = World::Current();
  return w ? w->GetTime() : fallback;
}
// A poison value here would stall or flood every later frame: refuse it and keep the old one.
bool Finite(const char* what, float value, float kept) {
  if (std::isfinite(value)) return true;
  LogError(std::string(what) + " must be a finite number, not " + std::to_string(value) + "; it stays " +
           std::to_string(kept));
  return false;
}
}  // namespace

TimeState& Time::State() { return S(); }
float Time::DeltaTime() {
  auto& s = S();
  // Code called from both the frame and the physics step can thus integrate with one call.
  return s.inPhysicsStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::UnscaledDeltaTime() { return S().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return S().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
  if (!Finite("The physics step length", seconds, S().fixedDeltaTime)) return;
  // Zero or a negative step is dropped without a log: after a call with 0, a step of 0.02 stays
  // 0.02.
  if (seconds > 0) S().fixedDeltaTime = seconds;
}
double Time::Now() {
  auto& s = S();
  return s.inPhysicsStep ? s.fixedTime : s.time;
}
double Time::UnscaledTime() { return S().unscaledTime; }
double Time::FixedTime() { return S().fixedTime; }
int64_t Time::FrameCount() { return S().frameCount; }
float Time::TimeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) {
  // A negative scale is clamped, not refused, so -1 is stored as 0.
  if (Finite("The time scale", scale, S().timeScale)) S().timeScale = scale < 0 ? 0 : scale;
}
float Time::MaximumDeltaTime() { return S().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) {
  if (!Finite("The maximum frame delta", seconds, S().maximumDeltaTime)) return;
  if (seconds > 0) S().maximumDeltaTime = seconds;
}
float Time::FixedRealDelta() { return S().fixedRealDelta; }
void Time::SetFixedRealDelta(float seconds) {
  if (Finite("The fixed real frame delta", seconds, S().fixedRealDelta)) S().fixedRealDelta = seconds < 0 ? 0 : seconds;
}
int Time::TargetFrameRate() { return S().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }
int Time::VSyncCount() { return S().vSyncCount; }
void Time::SetVSyncCount(int count) { S().vSyncCount = count < 0 ? 0 : count; }
bool Time::InPhysicsStep() { return S().inPhysicsStep; }

}  // namespace engine
