// Misusing the type registry and handles goes through the programmer-error channel and leaves the
// first, correct state in place.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"

using namespace engine;

namespace {

// Fixture for tests that misuse the API on purpose: failed checks are counted and the test carries
// on, while the console stays silent until the fixture is destroyed. The two aliases below give it
// one suite name for each subject.
struct QuietChecks : ::testing::Test {
  check::ScopedCheckLog checks;
  QuietChecks() { logging::SetConsoleEnabled(false); }
  ~QuietChecks() override { logging::SetConsoleEnabled(true); }
};
using TypeRegistryTest = QuietChecks;
using RefTest = QuietChecks;

struct First {
  int calls = 0;
  void Ping() { ++calls; }
};
struct Second {
  void Ping() {}
};

TEST_F(TypeRegistryTest, ASecondTypeUnderATakenNameIsRefusedAndTheFirstStands) {
  TypeBuilder<First>("Registry.Taken").Expose("Ping", &First::Ping);
  // Exposes its method under a different name, so that anything leaking from the refused
  // registration into the first type would show up as "Pong".
  TypeBuilder<Second>("Registry.Taken").Expose("Pong", &Second::Ping);
  EXPECT_EQ(check::FailureCount(), 1);
  const TypeInfo* type = TypeRegistry::Instance().Find("Registry.Taken");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->cppType, &typeid(First));
  EXPECT_EQ(RegisteredTypeOf<First>(), type);
  // The refusal covers lookup by C++ type as well as by name, so Second is left with no entry at
  // all.
  EXPECT_EQ(RegisteredTypeOf<Second>(), nullptr);
  EXPECT_EQ(TypeRegistry::Instance().Find(typeid(Second)), nullptr);
  EXPECT_NE(type->FindMethod("Ping"), nullptr);
  EXPECT_EQ(type->FindMethod("Pong"), nullptr);
  First made;
  type->FindMethod("Ping")->call(&made, MethodArg{});
  EXPECT_EQ(made.calls, 1);
}

struct Unlisted {
  virtual ~Unlisted() = default;
};
struct Listed : Unlisted {};
struct Grounded {
  virtual ~Grounded() = default;
};
struct OnGround : Grounded {};

TEST_F(TypeRegistryTest, ABaseThatIsNotRegisteredIsReported) {
  TypeBuilder<Listed>("Registry.Listed").Base<Unlisted>();
  EXPECT_EQ(check::FailureCount(), 1);
  // Only the link to the base is dropped; the type itself stays registered.
  EXPECT_EQ(TypeRegistry::Instance().Find("Registry.Listed")->base, nullptr);

  check::ResetFailureCount();
  // The base has to be registered before the type that names it, which is the difference from the
  // failing case above.
  TypeBuilder<Grounded>("Registry.Grounded");
  TypeBuilder<OnGround>("Registry.OnGround").Base<Grounded>();
  EXPECT_EQ(check::FailureCount(), 0);
  EXPECT_TRUE(TypeRegistry::Instance().Find("Registry.OnGround")->IsA(*RegisteredTypeOf<Grounded>()));
}

struct Exposing {
  std::vector<std::string> heard;
  void None() { heard.push_back("none"); }
  void Flag(bool b) { heard.push_back(b ? "true" : "false"); }
  void Count(int n) { heard.push_back(std::to_string(n)); }
  void Scale(float f) { heard.push_back(std::to_string(f)); }
  void Say(const std::string& s) { heard.push_back(s); }
};

TEST_F(TypeRegistryTest, AnExposedMethodCalledWithAnArgumentItDoesNotTakeIsNotCalled) {
  TypeBuilder<Exposing>("Registry.Exposing")
      .Expose("None", &Exposing::None)
      .Expose("Flag", &Exposing::Flag)
      .Expose("Count", &Exposing::Count)
      .Expose("Scale", &Exposing::Scale)
      .Expose("Say", &Exposing::Say);
  const TypeInfo* type = TypeRegistry::Instance().Find("Registry.Exposing");
  struct Case {
    const char* method;
    MethodArg arg;
    const char* heard;  // null: refused
  };
  // Arguments must match the parameter's kind exactly, even where C++ would convert: Count refuses
  // 7.0f, Flag refuses 1, and None refuses any value. A missing argument is refused too.
  const Case cases[] = {
      {"None", MethodArg{}, "none"},      {"None", MethodArg{3}, nullptr},
      {"Flag", MethodArg{true}, "true"},  {"Flag", MethodArg{1}, nullptr},
      {"Count", MethodArg{7}, "7"},       {"Count", MethodArg{7.0f}, nullptr},
      {"Count", MethodArg{}, nullptr},    {"Scale", MethodArg{0.5f}, "0.500000"},
      {"Say", MethodArg{std::string("hi")}, "hi"}, {"Say", MethodArg{false}, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh object and a reset counter for each case keep one refusal from hiding or faking
    // another.
    Exposing self;
    check::ResetFailureCount();
    type->FindMethod(c.method)->call(&self, c.arg);
    SCOPED_TRACE(std::string(c.method) + " with argument kind " + std::to_string(c.arg.index()));
    if (c.heard) {
      EXPECT_EQ(self.heard, std::vector<std::string>{c.heard});
      EXPECT_EQ(check::FailureCount(), 0);
    } else {
      EXPECT_TRUE(self.heard.empty());
      EXPECT_EQ(check::FailureCount(), 1);
    }
  }
}

// Deriving from RefTarget is what lets a Ref notice that the object's life has ended.
struct Target : RefTarget {
  int value = 4;
};

TEST_F(RefTest, DereferencingADeadRefIsReportedAndGivesNull) {
  // Destroyed in place rather than freed: the Ref keeps the old address, and GCC at -O3 reads that
  // as a use after free although Get() only hands it out while the handle is alive.
  std::optional<Target> target(std::in_place);
  Ref<Target> ref(*target);
  EXPECT_EQ(ref->value, 4);
  EXPECT_EQ((*ref).value, 4);
  EXPECT_EQ(check::FailureCount(), 0);
  target.reset();
  // Get() and the bool test are the ways to ask whether the target still lives, so they leave the
  // failure count at 0; only dereferencing reports.
  EXPECT_EQ(ref.Get(), nullptr);  // asking is no error
  EXPECT_FALSE(ref);
  EXPECT_EQ(check::FailureCount(), 0);
  // Called by name to look at the returned pointer itself; writing ref->value would go on to read
  // through null.
  EXPECT_EQ(ref.operator->(), nullptr);
  EXPECT_EQ(check::FailureCount(), 1);
}

}  // namespace
