/*
 * Checks the static helpers that turn player values into a glow colour and label texts. Each takes
 * plain values and returns its result, so no world or object is built and the cases can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "game/presentation/DebugPlayerState.h"

using Skyrail::UI::Debug::DebugPlayerState;

TEST(DebugPlayerStateTest, GlowMovesEveryChannelInStops) {
  const engine::Color base{0.5f, 0.25f, 1.0f, 0.8f};
  struct Case {
    // The factor is two to the power of value, so -1 halves a channel and 2 multiplies it by four.
    float value, factor;
  } cases[] = {{0, 1}, {1, 2}, {-1, 0.5f}, {2, 4}};
  for (const Case& k : cases) {
    const engine::Color c = DebugPlayerState::GlowColor(base, k.value);
    EXPECT_FLOAT_EQ(c.r, base.r * k.factor) << k.value;
    EXPECT_FLOAT_EQ(c.g, base.g * k.factor) << k.value;
    EXPECT_FLOAT_EQ(c.b, base.b * k.factor) << k.value;
    EXPECT_FLOAT_EQ(c.a, base.a * k.factor) << k.value;  // alpha too
  }
}

TEST(DebugPlayerStateTest, Labels) {
  EXPECT_EQ(DebugPlayerState::StateText(PlayerController::PlayerStates::FlyOff), "State: [FlyOff]");
  EXPECT_EQ(DebugPlayerState::StateText(PlayerController::PlayerStates::None), "State: [None]");
  EXPECT_EQ(DebugPlayerState::SpeedText(12.5f), "Speed: [12.50]");
  // A tiny speed has to come out with two fixed decimals, not in exponent form.
  EXPECT_EQ(DebugPlayerState::SpeedText(3.1e-5f), "Speed: [0.00]");
  EXPECT_EQ(DebugPlayerState::PhaseText(PhaseBoss::BossPhase::None), "None");
  EXPECT_EQ(DebugPlayerState::PhaseText(PhaseBoss::BossPhase::Aim), "Aim");
  EXPECT_EQ(DebugPlayerState::PhaseText(PhaseBoss::BossPhase::Reflect), "Reflect");
  EXPECT_EQ(DebugPlayerState::PhaseText(PhaseBoss::BossPhase::Idle), "Idle");
}
