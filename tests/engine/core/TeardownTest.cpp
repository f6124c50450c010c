// Going away: what happens to objects made, destroyed or started while a scene or the world is
// torn down, and to the components of a destroyed object before its lifecycle ends.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

std::vector<std::string> journal;

bool Has(const std::string& entry) { return std::find(journal.begin(), journal.end(), entry) != journal.end(); }

// Records its hooks; tests hang behaviour on the ones they need.
struct Hooks : Component {
  std::string tag;
  std::function<void(Hooks&)> onDisable, onDestroy, onFrame;
  explicit Hooks(std::string t = "h") : tag(std::move(t)) {}
  void Note(const char* what) { journal.push_back(tag + "." + what); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnFirstFrame() override { Note("first"); }
  void OnFrame() override {
    Note("frame");
    if (onFrame) onFrame(*this);
  }
  void OnLateFrame() override { Note("late"); }
  void OnDisable() override {
    Note("disable");
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    Note("destroy");
    if (onDestroy) onDestroy(*this);
  }
  Routine Forever() {
    for (;;) {
      Note("tick");
      co_await NextFrame{};
    }
  }
};

// Collects error lines, console off, for the life of the scope.
struct Errors {
  std::vector<std::string> lines;
  int id;
  Errors() {
    logging::SetConsoleEnabled(false);
    id = logging::AddListener([this](LogType t, std::string_view m) {
      if (t == LogType::Error) lines.emplace_back(m);
    });
  }
  ~Errors() {
    logging::RemoveListener(id);
    logging::SetConsoleEnabled(true);
  }
  bool Contains(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

class TeardownTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  World world;
};

TEST_F(TeardownTest, ObjectsMadeWhileASceneIsReplacedGoToTheIncomingSceneOrAreRefused) {
  Errors errors;
  auto& dying = world.CreateObject("Enemy").AddComponent<Hooks>("enemy");
  // Loot dropped on death lands in the scene that replaces this one.
  SceneObject* loot = nullptr;
  dying.onDestroy = [&](Hooks&) { loot = &world.CreateObject("Loot"); loot->AddComponent<Hooks>("loot"); };
  // A child made under the dying object would be freed with a scene it is not listed in.
  SceneObject* orphan = nullptr;
  dying.onDisable = [&](Hooks& self) {
    orphan = &world.CreateObject("Orphan", &self.GetTransform());
    orphan->AddComponent<Hooks>("orphan");
  };
  world.Frame(0.01f);
  world.ReplaceActiveScene("Next");
  ASSERT_NE(loot, nullptr);
  EXPECT_EQ(loot->GetScene(), &world.ActiveScene());
  EXPECT_EQ(world.ActiveScene().RootObjects(), (std::vector<SceneObject*>{loot}));
  EXPECT_TRUE(errors.Contains("cannot create 'Orphan'"));
  EXPECT_FALSE(Has("orphan.create"));
  world.Frame(0.01f);  // the outgoing scene and the refused object are freed
  EXPECT_EQ(world.Find("Loot"), loot);
  Destroy(*loot);
  world.Frame(0.01f);
  EXPECT_TRUE(Has("loot.destroy"));
  EXPECT_EQ(world.Find("Loot"), nullptr);
}

TEST_F(TeardownTest, RootsMovedAwayByAnOutgoingHandlerLiveOn) {
  auto& first = world.CreateObject("First").AddComponent<Hooks>("first");
  auto& keep = world.CreateObject("Keep");
  keep.AddComponent<Hooks>("keep");
  first.onDestroy = [&](Hooks&) { DontDestroyOnLoad(keep); };
  world.ReplaceActiveScene("Next");
  world.Frame(0.01f);
  EXPECT_FALSE(Has("keep.destroy"));
  EXPECT_EQ(world.Find("Keep"), &keep);
  EXPECT_EQ(world.PersistentScene().RootObjects(), (std::vector<SceneObject*>{&keep}));
}

TEST_F(TeardownTest, TheWorldsTeardownEndsEveryObjectAndRefusesNewOnes) {
  Errors errors;
  auto owned = std::make_unique<World>();
  World* w = owned.get();
  for (int i = 0; i < 3; ++i) {
    auto& h = w->CreateObject("O" + std::to_string(i)).AddComponent<Hooks>("o" + std::to_string(i));
    h.onDestroy = [w](Hooks& self) {
      w->CreateObject("Late").AddComponent<Hooks>("late");
      EXPECT_FALSE(self.StartRoutine(self.Forever()));
      w->ReplaceActiveScene("Again");
    };
  }
  owned.reset();
  EXPECT_TRUE(Has("o0.destroy") && Has("o1.destroy") && Has("o2.destroy"));
  EXPECT_FALSE(Has("late.create"));
  EXPECT_TRUE(errors.Contains("cannot create 'Late': the world is torn down"));
  EXPECT_TRUE(errors.Contains("cannot load scene 'Again' while the world is torn down"));
}

// After Destroy(object), its components take no more work of any kind before their lifecycle ends.
TEST_F(TeardownTest, ComponentsOfADestroyedObjectTakeNoMoreWork) {
  struct Case {
    const char* what;
    bool warm;      // past its first frame before the destroy
    bool inactive;  // the object starts inactive (nothing woke)
    std::function<void(SceneObject&, Hooks&)> after;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"first frame", false, false, {}, {"h.disable", "h.destroy"}},
      {"delayed call falling due", true, false, {}, {"h.disable", "h.destroy"}},
      {"re-enabled", true, false,
       [](SceneObject&, Hooks& h) {
         h.SetEnabled(false);
         h.SetEnabled(true);
       },
       {"h.disable", "h.destroy"}},
      {"activated", false, true, [](SceneObject& o, Hooks&) { o.SetActive(true); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& o = world.CreateObject("A");
    if (c.inactive) o.SetActive(false);
    auto& h = o.AddComponent<Hooks>();
    h.Invoke("Call", 0.0f, [] { journal.push_back("h.call"); });
    if (c.warm) {
      h.CancelInvoke();
      world.Frame(0.01f);
      h.Invoke("Call", 0.0f, [] { journal.push_back("h.call"); });
    }
    journal.clear();
    Destroy(o);
    if (c.after) c.after(o, h);
    world.Frame(0.01f);
    EXPECT_EQ(journal, c.expected);
  }
}

struct Partner : Component {};

TEST_F(TeardownTest, LookupsThroughADestroyedObjectAnswerUntilItsComponentsEnd) {
  auto& o = world.CreateObject("A");
  auto& h = o.AddComponent<Hooks>();
  auto& partner = o.AddComponent<Partner>();
  Partner* seen = nullptr;
  h.onDestroy = [&](Hooks& self) { seen = self.GetComponent<Partner>(); };
  Destroy(o);
  EXPECT_EQ(o.GetComponent<Partner>(), &partner);  // the object goes at the end of the frame
  world.Frame(0.01f);
  EXPECT_EQ(seen, &partner);  // OnDestroy handlers still reach their siblings
  // A component destroyed on its own is gone from lookups at once.
  auto& b = world.CreateObject("B");
  Destroy(b.AddComponent<Partner>());
  EXPECT_EQ(b.GetComponent<Partner>(), nullptr);
}

TEST_F(TeardownTest, TheDestroyFlushSaysWhatItsRoundCapLeavesAndLosesNothing) {
  Errors errors;
  int ended = 0;
  // Each link's OnDestroy makes and destroys the next: a chain longer than the flush's rounds.
  std::function<void(int)> link = [&](int n) {
    auto& h = world.CreateObject("Link" + std::to_string(n)).AddComponent<Hooks>("link");
    h.onDestroy = [&, n](Hooks&) {
      ++ended;
      if (n < 20) link(n + 1);
    };
    Destroy(h.Object());
  };
  link(0);
  world.Frame(0.01f);
  EXPECT_EQ(ended, 16);
  EXPECT_TRUE(errors.Contains("stopped after 16 rounds")) << (errors.lines.empty() ? "" : errors.lines[0]);
  EXPECT_TRUE(errors.Contains("left for the next frame: 'Link16'"));
  world.Frame(0.01f);
  EXPECT_EQ(ended, 21);
  EXPECT_EQ(world.Objects().size(), 0u);
}

// Numbers that would stall or flood every later frame are refused, each with its own message.
TEST_F(TeardownTest, NonFiniteTimesAndBadPeriodsAreRefusedWithAMessage) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto& h = world.CreateObject("P").AddComponent<Hooks>("p");
  world.Frame(0.01f);
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* message;
    std::function<bool()> unchanged;
  };
  auto waitFor = [&](double seconds, bool real) -> RoutineHandle {
    auto body = [](double s, bool r) -> Routine {
      if (r)
        co_await RealSeconds{s};
      else
        co_await Seconds{s};
    };
    return h.StartRoutine(body(seconds, real));
  };
  const Case cases[] = {
      {"time scale", [&] { Time::SetTimeScale(nan); }, "The time scale must be a finite number",
       [] { return Time::TimeScale() == 1.0f; }},
      {"step length", [&] { Time::SetFixedDeltaTime(inf); }, "The physics step length must be a finite number",
       [] { return Time::FixedDeltaTime() == 0.02f; }},
      {"fixed real delta", [&] { Time::SetFixedRealDelta(nan); }, "The fixed real frame delta must be a finite number",
       [] { return Time::FixedRealDelta() == 0.0f; }},
      {"scaled wait", [&] { EXPECT_FALSE(h.IsRunning(waitFor(nan, false))); }, "waits nan seconds", [] { return true; }},
      {"real wait", [&] { EXPECT_FALSE(h.IsRunning(waitFor(inf, true))); }, "waits inf seconds", [] { return true; }},
      {"delay", [&] { h.Invoke("Later", inf, [] {}); }, "Invoke 'Later' on 'P': the delay inf is not a finite number",
       [&] { return !h.IsInvoking(); }},
      {"zero period", [&] { h.InvokeRepeating("Tick", 0, 0, [] {}); },
       "InvokeRepeating 'Tick' on 'P': the period must be a finite number above zero", [&] { return !h.IsInvoking(); }},
      {"NaN period", [&] { h.InvokeRepeating("Tick", 0, nan, [] {}); }, "the period must be a finite number above zero",
       [&] { return !h.IsInvoking(); }},
      {"destroy delay", [&] { Destroy(h.Object(), nan); }, "Destroy 'P' after nan seconds: the delay is not a finite number",
       [&] { return !h.Destroyed(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Errors errors;
    c.act();
    EXPECT_TRUE(errors.Contains(c.message)) << (errors.lines.empty() ? "no error" : errors.lines[0]);
    EXPECT_TRUE(c.unchanged());
  }
}

TEST_F(TeardownTest, MisuseGoesThroughTheCheckChannel) {
  check::ScopedCheckLog checks;
  Errors errors;
  Hooks loose;  // never attached
  EXPECT_FALSE(loose.StartRoutine(loose.Forever()));
  loose.Invoke("Call", 0.0f, [] {});
  loose.InvokeRepeating("Call", 0.0f, 1.0f, [] {});
  EXPECT_EQ(check::FailureCount(), 3);
  EXPECT_TRUE(errors.Contains("StartRoutine on a component that is not attached"));
  // A hook that runs the frame again gets nothing: the frame is not re-entered.
  auto& h = world.CreateObject("R").AddComponent<Hooks>("r");
  h.onFrame = [&](Hooks&) { world.Frame(0.01f); };
  world.Frame(0.01f);
  EXPECT_EQ(Time::FrameCount(), 1);
  EXPECT_EQ(check::FailureCount(), 4);
  EXPECT_TRUE(errors.Contains("World::Frame called from inside a frame"));
}

}  // namespace
