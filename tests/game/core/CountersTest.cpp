// Money and counters at the int limits: the arithmetic itself, then the game flow's credit, payment
// and level counters through it, and a saved number wider than an int.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../StageFixture.h"
#include "engine/core/Log.h"
#include "engine/data/PreferenceStore.h"
#include "game/core/Counters.h"
#include "game/core/PlayerAccount.h"

namespace {

// The lower limit is built as a subtraction because 2147483648 does not fit an int, so its
// negation would not be an int expression.
constexpr int kMax = 2147483647;
constexpr int kMin = -2147483647 - 1;

TEST(CountersTest, ArithmeticStopsAtTheIntLimits) {
  // Increment takes one operand, so its rows carry a 0 in b that is never read.
  enum Op { Add, Subtract, Multiply, Increment };
  // Each limit is met from just inside, exactly at it and beyond it. For example 4 × 536870911 is
  // 2147483644, three below the maximum, while 4 × 536870912 is 2147483648, one past it, and stays
  // at the maximum. Two negative factors overflow upwards, so kMin × kMin ends at kMax and not at
  // kMin.
  const struct {
    Op op;
    int a, b;
    int result;
  } cases[] = {
      {Add, kMax - 48, 47, kMax - 1},  // just below
      {Add, kMax - 47, 47, kMax},      // at
      {Add, kMax - 47, 400, kMax},     // beyond
      {Add, kMax, kMax, kMax},
      {Add, kMin + 10, -10, kMin},
      {Add, kMin + 10, -11, kMin},
      {Add, kMin, kMin, kMin},
      {Add, -500, 300, -200},  // a negative balance is a number like any other
      {Add, kMax, kMin, -1},
      {Subtract, 100, 101, -1},
      {Subtract, kMax, -1, kMax},
      {Subtract, kMin, 1, kMin},
      {Subtract, 0, kMin, kMax},
      {Multiply, 4, 536870911, kMax - 3},  // x4 just below
      {Multiply, 4, 536870912, kMax},      // x4 one past: 2^31
      {Multiply, 4, kMax, kMax},
      {Multiply, 3, 715827882, kMax - 1},
      {Multiply, 2, kMax / 2 + 1, kMax},
      {Multiply, 4, -536870912, kMin},  // exactly the lower limit
      {Multiply, 4, -536870913, kMin},
      {Multiply, kMin, kMin, kMax},
      {Multiply, 4, 150, 600},
      {Increment, kMax - 1, 0, kMax},
      {Increment, kMax, 0, kMax},
      {Increment, -1, 0, 0},
      {Increment, kMin, 0, kMin + 1},
  };
  for (const auto& c : cases) {
    const int got = c.op == Add        ? Counters::Add(c.a, c.b)
                    : c.op == Subtract ? Counters::Subtract(c.a, c.b)
                    : c.op == Multiply ? Counters::Multiply(c.a, c.b)
                                       : Counters::Increment(c.a);
    EXPECT_EQ(got, c.result) << "op " << c.op << " of " << c.a << ", " << c.b;
  }
  // The braces widen the limit to 64 bits before the 1 is added; in plain int the sum would
  // overflow, which is undefined behaviour, before Clamp ever saw it.
  EXPECT_EQ(Counters::Clamp(int64_t{kMax} + 1), kMax);
  EXPECT_EQ(Counters::Clamp(int64_t{kMin} - 1), kMin);
  EXPECT_EQ(Counters::Clamp(INT64_MAX), kMax);
  EXPECT_EQ(Counters::Clamp(INT64_MIN), kMin);
}

TEST(CountersTest, AWideSavedNumberReadsAsItsLimitWithOneWarning) {
  std::vector<std::string> warnings;
  engine::logging::SetConsoleEnabled(false);
  const int listener = engine::logging::AddListener([&](engine::LogType type, std::string_view message) {
    if (type == engine::LogType::Warning) warnings.emplace_back(message);
  });
  EXPECT_EQ(Counters::FromStored(kMax, "record 'a': n"), kMax);
  EXPECT_EQ(Counters::FromStored(kMin, "record 'a': n"), kMin);
  EXPECT_TRUE(warnings.empty()) << "the limits themselves are in range";
  // Three reads of the same label and value must add one warning in total, so what has been warned
  // about is remembered from call to call. The other label below brings its own, hence the count
  // of two.
  for (int read = 0; read < 3; ++read) EXPECT_EQ(Counters::FromStored(int64_t{kMax} + 1, "record 'a': n"), kMax);
  EXPECT_EQ(Counters::FromStored(-5000000000, "record 'b': n"), kMin);
  ASSERT_EQ(warnings.size(), 2u) << "read again, the same value warns once";
  EXPECT_EQ(warnings[0], "record 'a': n holds 2147483648, beyond the int range; it reads as 2147483647");
  EXPECT_NE(warnings[1].find("record 'b': n holds -5000000000"), std::string::npos) << warnings[1];
  // The lambda writes into this test's local vector, so it has to leave the log before that vector
  // goes out of scope.
  engine::logging::RemoveListener(listener);
  engine::logging::SetConsoleEnabled(true);
}

// A stage whose game manager and progress both point at one real account, with each balance the
// progress announces kept in order. The base fixture is built first, so its managers object exists
// when the account is added to it.
struct Flow : StageFixture {
  PlayerAccount& account = managers.AddComponent<PlayerAccount>();
  std::vector<int> balances;
  Flow() {
    // The path is switched before anything is deleted, so DeleteAll clears the test's own store
    // and not the default one. The process id keeps test runs that go on side by side apart.
    engine::PreferenceStore::SetPath(::testing::TempDir() + "/skyrail-counters-" + std::to_string(::getpid()) + ".json");
    engine::PreferenceStore::DeleteAll();
    game.playerAccount.Reset(&account);
    progress.playerAccount.Reset(&account);
    progress.onMoneyChange.AddListener([this](int money) { balances.push_back(money); });
  }
  // The deletion comes before the path is reset, for the same reason as in the constructor. The
  // three counters are static and outlive the fixture, so they go back to 0 for the next test.
  ~Flow() {
    engine::PreferenceStore::DeleteAll();
    engine::PreferenceStore::SetPath({});
    GameManager::currentLevel = GameManager::currentLevelCount = GameManager::currentLose = 0;
  }
};

TEST(CountersTest, TheRewardAndPaymentsStopAtTheBalanceLimits) {
  const struct {
    int balance, reward, expect;
  } credits[] = {{kMax - 200, 199, kMax - 1}, {kMax - 200, 200, kMax}, {kMax - 400, 2000, kMax}, {kMax, kMax, kMax},
                 // A negative balance (a broken save) reads as 0, and no reward takes it below 0.
                 {-50, 300, 300}, {kMin, -1, 0}, {100, -150, 0}};
  // Each row gets a new Flow, so balances can hold just the one event of its own reward. With 100
  // and a reward of -150 the sum would be -50, and both the stored and the announced balance are
  // 0.
  for (const auto& c : credits) {
    Flow f;
    f.account.Money().SetValue(c.balance);
    f.progress.UpdateMoneyOnLevelWin(c.reward);
    EXPECT_EQ(f.account.Money().GetValue(), c.expect) << c.balance << " + " << c.reward;
    EXPECT_EQ(f.balances, std::vector<int>{c.expect}) << "the new balance is raised";
  }
  const struct {
    int balance, payment;
    bool paid;
    int expect;
  } payments[] = {{kMax, kMax, true, 0}, {kMax, -1, true, kMax}, {kMin, 1, false, 0}, {0, kMin, true, kMax},
                  {99, 100, false, 99}};
  // A refused payment leaves a valid balance alone: 99 cannot pay 100 and stays 99. A negative
  // payment is a credit and is clamped like one: 0 − kMin would be 2147483648, so the balance
  // stops at kMax.
  for (const auto& c : payments) {
    Flow f;
    f.account.Money().SetValue(c.balance);
    EXPECT_EQ(f.progress.ConsumeMoney(c.payment), c.paid) << c.balance << " - " << c.payment;
    EXPECT_EQ(f.account.Money().GetValue(), c.expect) << c.balance << " - " << c.payment;
  }
}

TEST(CountersTest, TheLevelCountersStayAtTheirLimit) {
  Flow f;
  std::vector<int> changes;
  GameManager::onLevelChange.AddListener([&](int level) { changes.push_back(level); });
  GameManager::currentLevel = kMax - 1;
  GameManager::currentLevelCount = kMax - 1;
  GameManager::currentLose = kMax;
  // A lost level moves the lose counter and the level count but raises no level change. The two
  // wins after it each raise one, the second although the level is already at its limit, so
  // changes holds kMax twice.
  GameManager::ChangeLevelNumber(false);
  EXPECT_EQ(GameManager::currentLose, kMax);
  EXPECT_EQ(GameManager::currentLevelCount, kMax);
  GameManager::ChangeLevelNumber(true);
  GameManager::ChangeLevelNumber(true);
  EXPECT_EQ(GameManager::currentLevel, kMax);
  EXPECT_EQ(GameManager::currentLevelCount, kMax);
  EXPECT_EQ(changes, (std::vector<int>{kMax, kMax}));
  // The event is static and its listener refers to the local vector, so it must not stay
  // registered after this test.
  GameManager::onLevelChange.RemoveAllListeners();
}

}  // namespace
