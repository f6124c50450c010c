// Comparisons the math tests share: vectors within a tolerance, component by component, so a
// failure names the component that is off.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Vector3.h"

namespace engine::test {

inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace engine::test
