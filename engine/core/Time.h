// Game time: scaled and unscaled delta and time, the time scale, the physics step length and the
// frame counter of the current world. Headless and scripted runs use a fixed real delta.
#pragma once

#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0;          // scaled seconds since start
  double unscaledTime = 0;
  double fixedTime = 0;     // scaled time at the current physics step
  float deltaTime = 0;      // scaled delta of this frame
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float fixedRealDelta = 0;  // > 0: every frame takes exactly this real delta
  int64_t frameCount = 0;
  bool inPhysicsStep = false;
  int targetFrameRate = -1;  // -1: the platform's default
  int vSyncCount = 1;
};

class Time {
 public:
  // Inside OnPhysicsStep, DeltaTime is the physics step, as game code expects.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  // Scaled seconds since start (a static member cannot share the class name).
  static double Now();
  static double UnscaledTime();
  static double FixedTime();
  static int64_t FrameCount();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static float MaximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  static float FixedRealDelta();
  static void SetFixedRealDelta(float seconds);
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
  static int VSyncCount();
  static void SetVSyncCount(int count);
  static bool InPhysicsStep();
  static TimeState& State();
};

}  // namespace engine
