// Timed routines and delayed calls: when each kind of wait resumes, and who owns what.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
// Counts every block taken through the replaced operators below, by the engine as well as by the
// tests. Only the difference between two readings means anything, since the total includes
// whatever ran before.
long heapAllocations = 0;
}  // namespace

// Counted so a test can see which work reaches the heap.
namespace {
// Zero bytes are asked for as one: malloc(0) may return null, while this form of operator new must
// return a distinct block or throw.
[[gnu::noinline]] void* CountedAllocate(std::size_t n) {
  ++heapAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Every replaced delete ends here, so each block from malloc goes back to free. A null pointer is
// fine, as free ignores it.
[[gnu::noinline]] void CountedFree(void* p) noexcept { std::free(p); }
}  // namespace
// Replacing these global forms affects the whole program, which is how allocations made inside the
// engine get counted.
void* operator new(std::size_t n) { return CountedAllocate(n); }
void* operator new[](std::size_t n) { return CountedAllocate(n); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
// The no-throw forms too (a stable sort's buffer uses them), so every block is freed as it was taken.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  // Failure comes back as null instead of an exception, and the attempt is counted either way.
  ++heapAllocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  ++heapAllocations;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace {

// The shared record of what ran, in order. Tests compare it whole, so each clears what earlier
// steps left before the part it checks.
std::vector<std::string> journal;

// Writes its frame hooks and its routines' progress to the one journal, so the position of a
// routine's entry between the hooks shows when it resumed. The routines are members and may use
// the component after a wait, so they must not outlive it.
struct Waiter : Component {
  void OnPhysicsStep() override { journal.push_back("physics"); }
  void OnFrame() override { journal.push_back("frame"); }
  void OnLateFrame() override { journal.push_back("late"); }
  std::function<void()> onDestroy;
  void OnDestroy() override {
    if (onDestroy) onDestroy();
  }

  // Needs n resumes to finish: Frames(2) writes "r0" when started, "r1" on the first resume and
  // "done" on the second. Frames(0) never waits and is over as soon as it has started.
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      journal.push_back("r" + std::to_string(i));
      co_await NextFrame{};
    }
    journal.push_back("done");
  }
  Routine Physics() {
    co_await NextPhysicsStep{};
    journal.push_back("r.physics");
  }
  Routine End() {
    co_await EndOfFrame{};
    journal.push_back("r.end");
  }
  Routine Scaled(double s) {
    co_await Seconds{s};
    journal.push_back("r.seconds@" + std::to_string(Time::FrameCount()));
  }
  Routine Real(double s) {
    co_await RealSeconds{s};
    journal.push_back("r.real@" + std::to_string(Time::FrameCount()));
  }
  // The condition reads this through the captured component, so a test can set it between frames
  // to release the routine.
  bool flag = false;
  Routine WaitFlag() {
    co_await Until{[this] { return flag; }};
    journal.push_back("r.until@" + std::to_string(Time::FrameCount()));
  }
  Routine Child() {
    journal.push_back("child.start");
    co_await NextFrame{};
    journal.push_back("child.end");
  }
  Routine Parent() {
    co_await Child();
    journal.push_back("parent.after");
  }
  void Fail() { journal.push_back("fail@" + std::to_string(Time::FrameCount())); }
};

class RoutineTest : public ::testing::Test {
 protected:
  // Steps are 0.02 s long and most tests use 0.001 s frames, so they end before a physics step
  // falls due and their journals hold no "physics" entry.
  void SetUp() override {
    journal.clear();
    world.GetTime().fixedDeltaTime = 0.02f;
    waiter = &world.CreateObject("W").AddComponent<Waiter>();
    world.Frame(0.001f);  // past its first frame
    journal.clear();
  }
  World world;
  // Owned by the world; it dangles once a test destroys the component and runs the frame that ends
  // it.
  Waiter* waiter = nullptr;
};

// A routine whose frame holds N bytes: it notes where they are and checks them after a wait, so two
// live frames that shared memory would show.
template <size_t N>
Routine Holder(std::vector<const void*>& where, std::vector<bool>& intact, unsigned char fill) {
  // Read again after the wait, so the array has to live in the coroutine's own frame, not on the
  // stack. The vectors are held by reference and must outlive the routine.
  unsigned char bytes[N];
  for (auto& b : bytes) b = fill;
  where.push_back(bytes);
  co_await NextFrame{};
  bool same = true;
  for (auto b : bytes) same = same && b == fill;
  intact.push_back(same);
}

TEST_F(RoutineTest, FramesOfEndedRoutinesServeTheNextOfTheirSizeAndLiveOnesNeverShare) {
  // Without pooling each start would reach the heap, and the zero counts expected below could not
  // hold.
  if (!Routine::FramesPooled()) GTEST_SKIP() << "the sanitizer build keeps every frame on the heap";
  // Starts three routines that are alive together, returns how many allocations the starts made,
  // then runs the frame that ends them. The room reserved in the address list keeps its growth out
  // of the count, and the results are pushed only after the count is taken.
  auto round = [&](auto make) {
    std::vector<const void*> where;
    std::vector<bool> intact;
    where.reserve(3);
    long before = heapAllocations;
    // Each routine gets its own fill, 1 to 3, so one that wrote over another's bytes would fail
    // the check after the wait.
    for (unsigned char i = 0; i < 3; ++i) waiter->StartRoutine(make(where, intact, static_cast<unsigned char>(i + 1)));
    long made = heapAllocations - before;
    world.Frame(0.001f);
    EXPECT_EQ(intact, (std::vector<bool>{true, true, true}));
    EXPECT_NE(where[0], where[1]);
    EXPECT_NE(where[1], where[2]);
    EXPECT_NE(where[0], where[2]);
    return made;
  };
  auto small = [](auto& w, auto& k, unsigned char f) { return Holder<8>(w, k, f); };
  auto medium = [](auto& w, auto& k, unsigned char f) { return Holder<700>(w, k, f); };
  auto large = [](auto& w, auto& k, unsigned char f) { return Holder<5000>(w, k, f); };  // past the lists
  for (int i = 0; i < 8; ++i) round(small);  // the scheduler's own lists reach their size
  EXPECT_EQ(round(small), 0) << "an ended routine's frame did not serve the next";
  // Frames left by the small routines cannot serve this size, so the first medium round must
  // allocate; the second reuses what the first gave back.
  EXPECT_GT(round(medium), 0);
  EXPECT_EQ(round(medium), 0);
  round(large);
  // Exactly one allocation per routine, even though the round before has just released three
  // frames of this size.
  EXPECT_EQ(round(large), 3) << "large frames are the heap's";
}

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenOncePerFrameAfterOnFrame) {
  waiter->StartRoutine(waiter->Frames(2));
  EXPECT_EQ(journal, (std::vector<std::string>{"r0"}));
  journal.clear();
  world.Frame(0.001f);
  EXPECT_EQ(journal, (std::vector<std::string>{"frame", "r1", "late"}));
  journal.clear();
  world.Frame(0.001f);
  EXPECT_EQ(journal, (std::vector<std::string>{"frame", "done", "late"}));
}

TEST_F(RoutineTest, EachAwaitableResumesAtItsPointOfTheFrame) {
  waiter->StartRoutine(waiter->Physics());
  waiter->StartRoutine(waiter->End());
  // One frame as long as the fixed step, so a single physics step runs and both routines reach
  // their resume points in the same frame.
  world.Frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"physics", "r.physics", "frame", "late", "r.end"}));
}

TEST_F(RoutineTest, ScaledSecondsFollowTheTimeScaleAndRealSecondsDoNot) {
  // At half speed a 0.01 s frame adds 0.005 s of scaled time, so 0.05 s takes ten frames scaled
  // and five in real time.
  world.GetTime().timeScale = 0.5f;
  waiter->StartRoutine(waiter->Scaled(0.05));
  waiter->StartRoutine(waiter->Real(0.05));
  const int64_t start = Time::FrameCount();
  for (int i = 0; i < 12; ++i) world.Frame(0.01f);
  std::vector<std::string> marks;
  // Keeps only the routines' marks, as the hooks write to the journal in each of the twelve frames
  // too.
  for (auto& j : journal)
    if (j.rfind("r.", 0) == 0) marks.push_back(j);
  EXPECT_EQ(marks, (std::vector<std::string>{"r.real@" + std::to_string(start + 5),
                                             "r.seconds@" + std::to_string(start + 10)}));
}

TEST_F(RoutineTest, UntilIsCheckedEveryFrame) {
  waiter->StartRoutine(waiter->WaitFlag());
  world.Frame(0.001f);
  world.Frame(0.001f);
  EXPECT_EQ(journal, (std::vector<std::string>{"frame", "late", "frame", "late"}));
  journal.clear();
  waiter->flag = true;
  world.Frame(0.001f);
  // Resumed in this frame, between OnFrame and OnLateFrame.
  EXPECT_EQ(journal, (std::vector<std::string>{"frame", "r.until@" + std::to_string(Time::FrameCount()), "late"}));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItAsAChild) {
  waiter->StartRoutine(waiter->Parent());
  world.Frame(0.001f);
  // The child starts inside StartRoutine, before any frame. Its end and the parent's next line
  // share one frame, so awaiting a child costs no extra frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"child.start", "frame", "child.end", "parent.after", "late"}));
}

TEST_F(RoutineTest, StopRoutineAndStopAll) {
  auto a = waiter->StartRoutine(waiter->Frames(5));
  waiter->StartRoutine(waiter->Frames(5));
  EXPECT_TRUE(waiter->IsRunning(a));
  waiter->StopRoutine(a);
  EXPECT_FALSE(waiter->IsRunning(a));
  journal.clear();
  world.Frame(0.001f);
  // Both routines would write "r1" here, so a single entry shows that the handle stopped its own
  // routine and left its twin running.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r1"), 1);
  waiter->StopAllRoutines();
  journal.clear();
  world.Frame(0.001f);
  EXPECT_EQ(journal, (std::vector<std::string>{"frame", "late"}));
}

TEST_F(RoutineTest, AStaleHandleStopsNothingAndItsSlotServesOneRoutineAtATime) {
  auto finished = waiter->StartRoutine(waiter->Frames(0));  // done at once, in the first slot
  EXPECT_FALSE(waiter->IsRunning(finished));
  // Neither stop may release the finished routine's slot a second time. If it did, the two
  // routines started next could share it and one "done" would be lost.
  waiter->StopRoutine(finished);
  waiter->StopAllRoutines();
  waiter->StartRoutine(waiter->Frames(1));
  waiter->StartRoutine(waiter->Frames(1));
  journal.clear();
  world.Frame(0.001f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "done"), 2);
}

TEST_F(RoutineTest, RoutinesStopOnDeactivationButNotOnDisable) {
  auto h = waiter->StartRoutine(waiter->Frames(10));
  waiter->SetEnabled(false);
  world.Frame(0.001f);
  EXPECT_TRUE(waiter->IsRunning(h));
  // Were OnLateFrame still called on the disabled component, "late" would be the last entry.
  EXPECT_EQ(journal.back(), "r1");  // runs on while the component is disabled
  waiter->Object().SetActive(false);
  EXPECT_FALSE(waiter->IsRunning(h));
}

TEST_F(RoutineTest, RoutinesDieWithTheirComponent) {
  // Taken before the destroy, because the component can no longer be asked for its object once the
  // frame has ended it.
  SceneObject& object = waiter->Object();
  waiter->StartRoutine(waiter->Frames(10));
  Destroy(*waiter);
  world.Frame(0.001f);
  EXPECT_EQ(object.Components().size(), 0u);
  journal.clear();
  world.Frame(0.001f);
  EXPECT_TRUE(journal.empty());
}

TEST_F(RoutineTest, NoRoutineOrDelayedCallOutlivesItsComponent) {
  // Started while it is going away: refused.
  RoutineHandle late;
  // Runs during the frame after Destroy, when the component is already ending; the handle must
  // come back empty and the call must never run.
  waiter->onDestroy = [&] {
    late = waiter->StartRoutine(waiter->Frames(10));
    waiter->Invoke("Late", 0.0f, [] { journal.push_back("late call"); });
  };
  logging::SetConsoleEnabled(false);
  Destroy(waiter->Object());
  world.Frame(0.001f);
  logging::SetConsoleEnabled(true);
  EXPECT_FALSE(late);
  journal.clear();
  world.Frame(0.001f);
  world.Frame(0.001f);
  EXPECT_TRUE(journal.empty());
  // Destroyed mid-frame: a routine waiting for the end of that frame is dropped, not resumed.
  auto& other = world.CreateObject("O").AddComponent<Waiter>();
  world.Frame(0.001f);
  other.StartRoutine(other.End());
  other.Invoke("Call", 0.0f, [] { journal.push_back("call"); });
  journal.clear();
  Destroy(other);
  world.Frame(0.001f);
  EXPECT_TRUE(journal.empty());
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
  std::string heard;
  // The listener still hears messages while the console is off. It refers to a local string, so it
  // has to be removed before the test returns.
  int id = logging::AddListener([&](LogType, std::string_view m) { heard = m; });
  logging::SetConsoleEnabled(false);
  waiter->Object().SetActive(false);
  auto h = waiter->StartRoutine(waiter->Frames(2));
  logging::SetConsoleEnabled(true);
  logging::RemoveListener(id);
  EXPECT_FALSE(h);
  EXPECT_NE(heard.find("inactive"), std::string::npos);
}

// --- Delayed calls --------------------------------------------------------------------------

struct Caller : Component {
  void Fail() { journal.push_back("fail@" + std::to_string(Time::FrameCount())); }
};

// Reuses the fixture's world and waiter under a suite name of its own.
class InvokeTest : public RoutineTest {};

TEST_F(InvokeTest, DelayedCallsRunInScaledTimeAndCancelByName) {
  const int64_t f = Time::FrameCount();
  waiter->Invoke("A", 0.025f, [] { journal.push_back("A@" + std::to_string(Time::FrameCount())); });
  waiter->Invoke("B", 0.025f, [] { journal.push_back("B"); });
  EXPECT_TRUE(waiter->IsInvoking("B"));
  waiter->CancelInvoke("B");
  EXPECT_FALSE(waiter->IsInvoking("B"));
  EXPECT_TRUE(waiter->IsInvoking());
  for (int i = 0; i < 4; ++i) world.Frame(0.01f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "B"), 0);
  // With 0.01 s frames, 0.025 s has not passed after two frames (0.02) but has after three (0.03),
  // hence f + 3.
  EXPECT_NE(std::find(journal.begin(), journal.end(), "A@" + std::to_string(f + 3)), journal.end());
  EXPECT_FALSE(waiter->IsInvoking());
}

TEST_F(InvokeTest, RepeatingCallsRunOnWhileDisabledUntilCancelled) {
  int count = 0;
  waiter->InvokeRepeating("Tick", 0.0f, 0.02f, [&] { ++count; });
  waiter->SetEnabled(false);
  for (int i = 0; i < 9; ++i) world.Frame(0.01f);
  // Calls fall due at 0, 0.02, 0.04, 0.06 and 0.08 s, which makes five within nine frames; the
  // next, at 0.10 s, lies beyond them.
  EXPECT_EQ(count, 5);
  waiter->CancelInvoke();
  for (int i = 0; i < 10; ++i) world.Frame(0.01f);
  EXPECT_EQ(count, 5);
}

TEST_F(InvokeTest, DelayedCallsEndWithTheComponentAndCallExposedMethodsByName) {
  // Exposing the method under a name is what lets Invoke be given the name alone, with no
  // function.
  TypeBuilder<Caller>("InvokeTest.Caller").Expose("FailGame", &Caller::Fail);
  auto& caller = world.CreateObject("C").AddComponent<Caller>();
  caller.Invoke("FailGame", 0.0f);
  world.Frame(0.01f);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "fail@" + std::to_string(Time::FrameCount())), journal.end());
  int count = 0;
  caller.InvokeRepeating("Tick", 0.0f, 0.01f, [&] { ++count; });
  world.Frame(0.01f);
  Destroy(caller);
  world.Frame(0.01f);
  world.Frame(0.01f);
  EXPECT_EQ(count, 1);  // a component waiting for destruction gets no more calls
}

TEST_F(InvokeTest, ACallCanCancelItselfAndScheduleAnother) {
  int count = 0;
  waiter->InvokeRepeating("Loop", 0.0f, 0.01f, [&] {
    if (++count == 2) {
      // Cancels the repeat from inside its own call, then reuses its name; the new call must
      // survive that cancel. The count goes 1, 2, then 102 in the third frame, and the last two
      // frames add nothing.
      waiter->CancelInvoke("Loop");
      waiter->Invoke("Loop", 0.01f, [&] { count += 100; });
    }
  });
  for (int i = 0; i < 5; ++i) world.Frame(0.01f);
  EXPECT_EQ(count, 102);
}

}  // namespace

namespace {
TEST_F(RoutineTest, RunawayGuardsStopWhatPassesTheFrameBudgetAndNameIt) {
  std::vector<std::string> errors;
  int id = logging::AddListener([&](LogType t, std::string_view m) {
    if (t == LogType::Error) errors.emplace_back(m);
  });
  logging::SetConsoleEnabled(false);
  // Allows three routine resumes and two delayed calls a frame. Of five routines three go on and
  // two are stopped; of four calls two run, while Call2 and Call3 are dropped.
  world.SetFrameBudget(3, 2);
  std::vector<RoutineHandle> handles;
  for (int i = 0; i < 5; ++i) handles.push_back(waiter->StartRoutine(waiter->Frames(100)));
  int calls = 0;
  for (int i = 0; i < 4; ++i) waiter->Invoke("Call" + std::to_string(i), 0.0f, [&] { ++calls; });
  world.Frame(0.001f);
  logging::SetConsoleEnabled(true);
  logging::RemoveListener(id);
  EXPECT_EQ(std::count_if(handles.begin(), handles.end(), [&](RoutineHandle h) { return waiter->IsRunning(h); }), 3);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(errors.size(), 3u);  // one line for the routines, one per dropped call
  EXPECT_NE(errors[0].find("routine resumes in one frame; stopping a routine of 'W'"), std::string::npos);
  EXPECT_NE(errors[1].find("dropping 'Call2' on 'W'"), std::string::npos);
}
}  // namespace
