// Money and counters (the balance, rewards and prices, the level counters, videos watched): computed
// in 64 bits and kept within the int range they are stored in. A result beyond it is the limit, so
// a balance or a counter that reaches the top stays there instead of wrapping to a negative number.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace Counters {

inline constexpr int kMax = std::numeric_limits<int>::max();
inline constexpr int kMin = std::numeric_limits<int>::min();

// The stored value nearest to `value`: the limit it lies beyond, else itself.
constexpr int Clamp(int64_t value) {
  return value > kMax ? kMax : value < kMin ? kMin : static_cast<int>(value);
}
// Two ints never leave the 64-bit range, so the exact result is clamped once.
constexpr int Add(int a, int b) { return Clamp(int64_t{a} + b); }
constexpr int Subtract(int a, int b) { return Clamp(int64_t{a} - b); }
constexpr int Multiply(int a, int b) { return Clamp(int64_t{a} * b); }
constexpr int Increment(int value) { return Add(value, 1); }

// A number read from a save wider than the int it is kept in: its limit when beyond, with one
// warning per `where` (the record and field) and value, so a save read again does not flood the log.
int FromStored(int64_t value, std::string_view where);

}  // namespace Counters
