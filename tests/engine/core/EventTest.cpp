// Events: listener order, removal while raising, listeners whose object died, traced names.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Check.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// log is borrowed and starts null, and Handle dereferences it without a check, so a test must set
// it before the first raise.
struct Listener : Component {
  std::vector<std::string>* log = nullptr;
  std::string name;
  void Handle(int v) { log->push_back(name + std::to_string(v)); }
};

// A member binding can be removed by naming the same object and method again. A lambda offers
// nothing to compare, so its removal needs the id that AddListener returned.
TEST(EventTest, ListenersRunInOrderAndMemberBindingsCompareEqual) {
  World world;
  std::vector<std::string> log;
  auto& a = world.CreateObject("A").AddComponent<Listener>();
  auto& b = world.CreateObject("B").AddComponent<Listener>();
  // Both components write to the one vector, which makes the order across objects and the lambda
  // visible as a single sequence.
  a.log = b.log = &log;
  a.name = "a";
  b.name = "b";
  Event<int> e;
  e.AddListener(&a, &Listener::Handle);
  ListenerId lambda = e.AddListener([&](int v) { log.push_back("l" + std::to_string(v)); });
  e.AddListener(&b, &Listener::Handle);
  e.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "l1", "b1"}));
  log.clear();
  e.RemoveListener(&a, &Listener::Handle);
  e.RemoveListener(lambda);
  e.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b2"}));
}

TEST(EventTest, AddingAndRemovingWhileRaisingIsSafe) {
  Event<> e;
  std::vector<std::string> log;
  // The first lambda captures this by reference and reads it when it runs. It has to be declared
  // before the real id exists and gets that id further down, before the first raise.
  ListenerId second = 0;
  bool added = false;
  e.AddListener([&] {
    log.push_back("first");
    e.RemoveListener(second);  // not yet called: skipped at once
    // The flag limits this to one addition. Without it the second raise would add another
    // listener, and later raises would log "added" more than once.
    if (!added) e.AddListener([&] { log.push_back("added"); });  // waits for the next raise
    added = true;
  });
  second = e.AddListener([&] { log.push_back("second"); });
  e.AddListener([&] { log.push_back("third"); });
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
  log.clear();
  // This raise calls RemoveListener again with an id that is already gone, which must leave the
  // other listeners alone.
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third", "added"}));
  log.clear();
  e.RemoveAllListeners();
  e.Invoke();
  EXPECT_TRUE(log.empty());
}

// A handle target that is no component, so a test can build a new one at a dead one's address.
struct Probe : RefTarget {
  std::vector<std::string>* log = nullptr;
  std::string name;
  void Hear(int v) { log->push_back(name + std::to_string(v)); }
};

// The dead probe's entry and the new one hold the same address and the same method, so comparing
// those two alone would match the wrong entry. If the removal took the dead one's entry, the live
// binding would stay and log "fresh1".
TEST(EventTest, ANewListenerAtADeadOnesAddressIsItsOwnBinding) {
  std::vector<std::string> log;
  Event<int> e;
  // Raw storage lets the test choose the address. Placement new needs the alignment, and since the
  // array runs no Probe destructor, both objects are destroyed by hand.
  alignas(Probe) unsigned char place[sizeof(Probe)];
  auto* dead = new (place) Probe();
  dead->log = &log;
  e.AddListener(dead, &Probe::Hear);
  dead->~Probe();
  auto* fresh = new (place) Probe();
  fresh->log = &log;
  fresh->name = "fresh";
  // The test's premise: with different addresses the removal below would prove nothing, so it
  // stops here.
  ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(dead));
  e.AddListener(fresh, &Probe::Hear);
  e.RemoveListener(fresh, &Probe::Hear);  // its own entry, not the dead one's
  e.Invoke(1);
  EXPECT_TRUE(log.empty());
  // Zero also covers the dead probe's entry, which nobody removed explicitly: it is gone by the
  // time the raise has returned.
  EXPECT_EQ(e.ListenerCount(), 0);
  e.AddListener(fresh, &Probe::Hear);
  e.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"fresh2"}));
  fresh->~Probe();
}

// Holders of events in a vector that grows, then moved as a whole: listeners go with each move.
struct Holder {
  Event<int> changed;
};

TEST(EventTest, MovingAnEventKeepsItsListeners) {
  std::vector<std::string> log;
  std::vector<Holder> holders(1);
  holders.front().changed.AddListener([&](int v) { log.push_back("first" + std::to_string(v)); });
  // One more than the capacity forces new storage. A vector copies elements whose move may throw
  // when they can be copied, and a copied event has no listeners, so "first1" depends on a move
  // that is declared noexcept.
  holders.resize(holders.capacity() + 1);  // reallocates
  holders.front().changed.Invoke(1);
  Holder moved(std::move(holders.front()));
  moved.changed.Invoke(2);
  // Built empty first, so that the next line goes through move assignment and not the move
  // constructor tested above.
  Holder assigned;
  assigned = std::move(moved);
  assigned.changed.Invoke(3);
  EXPECT_EQ(log, (std::vector<std::string>{"first1", "first2", "first3"}));
  Holder copy(assigned);  // a copy (a cloned component) starts with none
  EXPECT_EQ(copy.changed.ListenerCount(), 0);
}

TEST(EventTest, ADeadListenerIsSkippedAndDropped) {
  World world;
  std::vector<std::string> log;
  auto& a = world.CreateObject("A").AddComponent<Listener>();
  a.log = &log;
  a.name = "a";
  Event<int> e;
  e.AddListener(&a, &Listener::Handle);
  // Passing the component first ties the lambda to its lifetime; the lambda itself captures just
  // the vector and could not tell that the component died.
  e.AddListener(a, [&](int) { log.push_back("owned"); });
  EXPECT_EQ(e.ListenerCount(), 2);
  Destroy(a.Object());
  // Destroy leaves the object alive until the end of a frame, so a frame has to pass before the
  // listeners count as dead.
  world.Frame(0.01f);
  e.Invoke(3);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(e.ListenerCount(), 0);
}

TEST(EventTest, BindingADeadObjectIsAProgrammerErrorAndAddsNothing) {
  check::ScopedCheckLog checks;
  logging::SetConsoleEnabled(false);
  Event<int> e;
  // Declared outside the block so that it outlives its target: when the probe's scope ends, the
  // handle is left pointing at a dead object.
  Ref<Probe> dead;
  {
    Probe gone;
    dead = Ref<Probe>(gone);
  }
  // Id 0 reports that no listener was added. The failed check is counted and execution continues,
  // which lets the assertions below run.
  EXPECT_EQ(e.AddListener(dead, &Probe::Hear), 0u);
  logging::SetConsoleEnabled(true);
  EXPECT_EQ(check::FailureCount(), 1);
  EXPECT_EQ(e.ListenerCount(), 0);
  e.Invoke(1);  // nothing to call through a null object
}

// One frame of 1/60 second gives the "frame":1 and the time in the expected line; the digits are
// those of the nearest float to 1/60. The three arguments show a bool, a number and a string,
// whose inner quote must come out escaped to keep the line valid JSON.
TEST(EventTest, ANamedEventWritesATraceLine) {
  World world;
  std::string path = ::testing::TempDir() + "event-trace.jsonl";
  ASSERT_TRUE(trace::Open(path));
  Event<bool, int, std::string> e("StageManager.OnLevelEndEvent");
  world.Frame(1.0f / 60);
  e.Invoke(true, 3, "x\"y");
  // The file is closed before it is read, so buffered text cannot be missing from the line.
  trace::Close();
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, R"({"frame":1,"time":0.0166666675,"kind":"event","name":"StageManager.OnLevelEndEvent","args":[true,3,"x\"y"]})");
  std::remove(path.c_str());
}

}  // namespace

namespace {
// Puts the numeric log type before the text, so one string checks both: a warning arrives as "1low
// energy".
struct LogListener : Component {
  std::vector<std::string> heard;
  void OnLog(LogType type, const std::string& m) { heard.push_back(std::to_string(static_cast<int>(type)) + m); }
};

TEST(EventTest, ComponentsHearLogLinesUntilTheyDie) {
  World world;
  auto& l = world.CreateObject("L").AddComponent<LogListener>();
  // This event belongs to the logging module and outlives the test's world, so a binding left
  // behind would point at a destroyed component.
  logging::OnMessage().AddListener(&l, &LogListener::OnLog);
  logging::SetConsoleEnabled(false);
  LogWarning("low energy");
  EXPECT_EQ(l.heard, (std::vector<std::string>{"1low energy"}));
  Destroy(l.Object());
  world.Frame(0.01f);
  LogError("after");
  logging::SetConsoleEnabled(true);
  // The component is gone, so its heard list can no longer be read; the count stands in for it.
  // Zero also requires that no other test left a listener on this shared event.
  EXPECT_EQ(logging::OnMessage().ListenerCount(), 0);
}
}  // namespace
