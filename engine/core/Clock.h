// The engine's one source of dates (UTC and local "now"). In a window it is the system clock; in
// headless and scripted runs it is virtual: it starts at a given instant, advances by the unscaled
// delta of each frame and can be jumped forward, so date rules are deterministic.
// Dates are ticks: 100 ns since 0001-01-01 00:00:00 UTC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Clock {
 public:
  static constexpr int64_t TicksPerSecond = 10'000'000;
  // The clock's range: from 0001-01-01 to 9999-12-31T23:59:59.9999999Z (the dates it can write).
  static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
  static constexpr double MaxSeconds = static_cast<double>(MaxTicks / TicksPerSecond);

  static int64_t UtcNow();
  // UTC now shifted by the machine's offset from UTC at that instant.
  static int64_t LocalNow();

  static void UseSystem();
  static void StartVirtual(int64_t utcTicks);
  static bool IsVirtual();
  // Move a virtual clock on: by a frame's unscaled delta (the world calls it), or by a jump (a
  // script's "clock" entry). A system clock ignores both. Negative or non-finite seconds are refused,
  // and so is a jump that would carry the clock past the end of its range: it stays where it is,
  // the error is logged and counted (false).
  static void AdvanceFrame(double seconds);
  static bool Jump(double seconds);
  // Jumps refused for passing the end of the range, since the virtual clock started.
  static int RefusedJumps();

  // The system's UTC now in ticks, whatever the mode.
  static int64_t SystemUtcNow();
  // "2026-12-23T12:00:00Z", "2026-12-23T12:00:00.5+02:00", "2026-12-23 12:00:00", "2026-12-23";
  // no zone means UTC. False with the reason in `error` otherwise.
  static bool ParseIso8601(std::string_view text, int64_t* utcTicks, std::string* error);
  // "+30s", "+2m", "+1h", "+1d", "+1.5s": a jump forward, at most the clock's whole range. False
  // with the reason otherwise.
  static bool ParseJump(std::string_view text, double* seconds, std::string* error);
  // "2026-12-23T12:00:00Z" (fraction shown when not whole seconds).
  static std::string FormatIso8601(int64_t utcTicks);
  static double SecondsBetween(int64_t fromTicks, int64_t toTicks) {
    return static_cast<double>(toTicks - fromTicks) / TicksPerSecond;
  }
};

}  // namespace engine
