/*
 * Checks that the random source is repeatable and keeps its bounds. Sequences are compared between
 * generators with equal seeds, after a saved state is restored, and between the static functions
 * and an instance, while fixed outputs pin the algorithm itself. The last test draws in bulk for
 * ranges and unit shapes.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "engine/core/Random.h"

namespace engine {
namespace {

TEST(RandomTest, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 100; ++i) {
    std::uint32_t x = a.NextUInt();
    first.push_back(x);
    EXPECT_EQ(x, b.NextUInt());
  }
  int same = 0;
  // The comparison binds tighter than +=, so each match at the same position adds 1.
  for (std::uint32_t x : first) same += x == c.NextUInt();
  EXPECT_LT(same, 3);
  // Pinned outputs: a change here breaks recorded replays on every platform.
  Random pinned(1);
  for (std::uint32_t e : {0x9190299Eu, 0xC1017B27u, 0xE3AF522Fu}) EXPECT_EQ(pinned.NextUInt(), e);
  // The generator steps as published: these are worked by hand from the state {1, 2, 3, 4}.
  Random known;
  known.SetState({1, 2, 3, 4});
  for (std::uint32_t e : {11520u, 0u, 5927040u}) EXPECT_EQ(known.NextUInt(), e);
}

TEST(RandomTest, StateRestoresTheSequence) {
  Random r(7);
  r.NextUInt();
  Random::State saved = r.GetState();
  float x = r.NextValue();
  r.SetState(saved);
  EXPECT_EQ(r.NextValue(), x);
}

TEST(RandomTest, StaticsUseTheDefaultSource) {
  Random::InitState(1234);
  float v1 = Random::Value();
  int i1 = Random::Range(0, 10);
  Random::InitState(1234);
  EXPECT_EQ(Random::Value(), v1);
  EXPECT_EQ(Random::Range(0, 10), i1);
  Random mirror(1234);
  EXPECT_EQ(mirror.NextValue(), v1);
}

TEST(RandomTest, RangesStayInBounds) {
  Random r(99);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    float v = r.NextValue();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    float f = r.NextRange(-2.0f, 3.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 3.0f);
    // The integer overload excludes its upper bound, unlike the float one: -3 to 3 makes the seven
    // values expected in the set below.
    int n = r.NextRange(-3, 4);
    ASSERT_GE(n, -3);
    ASSERT_LT(n, 4);
    seen.insert(n);
    ASSERT_LE(r.NextInsideUnitSphere().SqrMagnitude(), 1.0f);
    ASSERT_LE(r.NextInsideUnitCircle().SqrMagnitude(), 1.0f);
    ASSERT_NEAR(r.NextOnUnitSphere().Magnitude(), 1.0f, 1e-5f);
  }
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(r.NextRange(5, 5), 5);
  EXPECT_EQ(r.NextRange(5, 2), 5);
  // The span here is 2^32 - 1, which overflows a signed int if computed as max - min.
  int wide = r.NextRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  EXPECT_LT(wide, std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace engine
