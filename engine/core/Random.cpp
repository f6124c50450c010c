#include "engine/core/Random.h"

namespace engine {

namespace {
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint32_t SplitMix32(std::uint32_t& s) {
  std::uint32_t z = (s += 0x9E3779B9u);
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}
}  // namespace

void Random::SetSeed(std::uint32_t seed) {
  for (std::uint32_t& word : state_) word = SplitMix32(seed);
}

void Random::SetState(const State& state) {
  state_ = state;
  // An all-zero state would only ever produce zeros.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) SetSeed(kDefaultSeed);
}

std::uint32_t Random::NextUInt() {
  std::uint32_t result = Rotl(state_[1] * 5u, 7) * 9u;
  std::uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 11);
  return result;
}

float Random::NextValue() {
  // 24 bits fit a float exactly, so every step is representable and 1 is reachable.
  return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f);
}

int Random::NextRange(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Reject the uneven top of the 32-bit range so every value is equally likely.
  std::uint32_t limit = (0u - span) % span;
  std::uint32_t r;
  do {
    r = NextUInt();
  } while (r < limit);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + (r % span));
}

Vector3 Random::NextInsideUnitSphere() {
  // Rejection from the cube keeps the sequence free of trigonometry, hence identical everywhere.
  for (;;) {
    Vector3 p(NextRange(-1.0f, 1.0f), NextRange(-1.0f, 1.0f), NextRange(-1.0f, 1.0f));
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vector2 Random::NextInsideUnitCircle() {
  for (;;) {
    Vector2 p(NextRange(-1.0f, 1.0f), NextRange(-1.0f, 1.0f));
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Random::NextOnUnitSphere() {
  for (;;) {
    Vector3 p = NextInsideUnitSphere();
    float sqr = p.SqrMagnitude();
    if (sqr > 1e-4f) return p / std::sqrt(sqr);
  }
}

Random& Random::Default() {
  static Random instance;
  return instance;
}

}  // namespace engine
