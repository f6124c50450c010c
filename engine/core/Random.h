// Seeded pseudo-random numbers (xoshiro128**, seeded through splitmix32). The sequence for a seed is
// the same on every platform, so replays and tests can rely on it. The static functions use one
// process-wide source for game code on the main thread; systems that need their own stream hold an
// instance.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Random {
 public:
  using State = std::array<std::uint32_t, 4>;

  explicit Random(std::uint32_t seed = kDefaultSeed) { SetSeed(seed); }

  void SetSeed(std::uint32_t seed);
  // Saving and restoring the state resumes the sequence exactly where it was.
  const State& GetState() const { return state_; }
  void SetState(const State& state);

  std::uint32_t NextUInt();
  // 0..1, both ends included.
  float NextValue();
  // min..max, both ends included.
  float NextRange(float min, float max) { return min + (max - min) * NextValue(); }
  // minInclusive..maxExclusive-1; minInclusive when the range is empty.
  int NextRange(int minInclusive, int maxExclusive);
  Vector3 NextInsideUnitSphere();
  Vector2 NextInsideUnitCircle();
  Vector3 NextOnUnitSphere();

  // The process-wide source (seeded with kDefaultSeed until InitState is called).
  static Random& Default();
  static void InitState(std::uint32_t seed) { Default().SetSeed(seed); }
  static float Value() { return Default().NextValue(); }
  static float Range(float min, float max) { return Default().NextRange(min, max); }
  static int Range(int minInclusive, int maxExclusive) { return Default().NextRange(minInclusive, maxExclusive); }
  static Vector3 InsideUnitSphere() { return Default().NextInsideUnitSphere(); }
  static Vector2 InsideUnitCircle() { return Default().NextInsideUnitCircle(); }
  static Vector3 OnUnitSphere() { return Default().NextOnUnitSphere(); }

  static constexpr std::uint32_t kDefaultSeed = 0x5EED1234u;

 private:
  State state_{};
};

}  // namespace engine
