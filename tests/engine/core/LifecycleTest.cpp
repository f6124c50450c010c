// The frame order, proven by components that record every hook they receive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// One list for all recorders and the phase marker, so a single comparison proves the order between
// components and world systems. It outlives each test, hence the clear in SetUp.
std::vector<std::string> journal;

// Writes "tag.hook" for each call it gets; the tag tells several recorders in one journal apart.
struct Recorder : Component {
  std::string tag;
  explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
  void Note(const char* what) { journal.push_back(tag + "." + what); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnFirstFrame() override { Note("first"); }
  void OnPhysicsStep() override { Note("physics"); }
  void OnFrame() override { Note("frame"); }
  void OnLateFrame() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

// A system that marks the phases it owns in the journal.
struct PhaseMarker : WorldSystem {
  void OnPhysicsWorldStep(float) override { journal.push_back("step"); }
  void OnAfterFrame() override { journal.push_back("after"); }
  void OnRender() override { journal.push_back("render"); }
};

// The lower WakeOrder puts this type ahead of a plain Recorder, whichever was added first.
struct Early : Recorder {
  static constexpr int WakeOrder = -10;
  Early() : Recorder("early") {}
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    // With a step of 0.02 s the tests can count physics steps from the frame lengths they pass;
    // time short of a step is carried to the next frame.
    world.GetTime().fixedDeltaTime = 0.02f;
    world.AddSystem(&marker);
  }
  World world;
  PhaseMarker marker;
};

TEST_F(LifecycleTest, OneFrameRunsEveryPhaseInOrder) {
  auto& o = world.CreateObject("A");
  o.AddComponent<Recorder>();
  EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "r.enable"}));  // woke inside AddComponent
  journal.clear();
  world.Frame(0.02f);  // exactly one physics step
  EXPECT_EQ(journal, (std::vector<std::string>{"r.first", "r.physics", "step", "r.frame", "after", "r.late", "render"}));
  journal.clear();
  world.Frame(0.01f);  // no step this frame
  EXPECT_EQ(journal, (std::vector<std::string>{"r.frame", "after", "r.late", "render"}));
}

TEST_F(LifecycleTest, WakeOrderBeatsCreationOrder) {
  SceneObject* o;
  {
    // The scope holds back waking, so both components exist before either gets a hook. It has to
    // close before WakeTrees, which then wakes them by order, not as they were added.
    World::BuildScope build(world);
    o = &world.CreateObject("A");
    o->AddComponent<Recorder>("late-type");
    o->AddComponent<Early>();
  }
  EXPECT_TRUE(journal.empty());  // nothing wakes while the tree is being built
  world.WakeTrees({o});
  EXPECT_EQ(journal, (std::vector<std::string>{"early.create", "early.enable", "late-type.create", "late-type.enable"}));
  journal.clear();
  // Too short for a physics step, so the frame hooks come straight after the first-frame hooks.
  // Every component gets its first-frame hook before any gets OnFrame.
  world.Frame(0.01f);
  EXPECT_EQ(journal[0], "early.first");
  EXPECT_EQ(journal[1], "late-type.first");
  EXPECT_EQ(journal[2], "early.frame");
}

// Clones a recorder from inside OnFrame.
struct Spawner : Component {
  void OnFrame() override {
    // Without this guard each frame would add another clone and the second journal would not
    // match.
    if (spawned) return;
    spawned = true;
    journal.push_back("spawn");
    Object().GetWorld().CreateObject("Child").AddComponent<Recorder>("clone");
  }
  bool spawned = false;
};

TEST_F(LifecycleTest, ObjectCreatedMidFrameStartsNextFrame) {
  world.CreateObject("S").AddComponent<Spawner>();
  journal.clear();
  world.Frame(0.01f);
  // The clone wakes inside the call, and gets no hook of the rest of this frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"spawn", "clone.create", "clone.enable", "after", "render"}));
  journal.clear();
  // The 0.01 s carried from the frame before makes 0.03 s: one step of 0.02, with 0.01 left over.
  world.Frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"clone.first", "clone.physics", "step", "clone.frame", "after",
                                               "clone.late", "render"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  auto& o = world.CreateObject("A");
  auto& r = o.AddComponent<Recorder>();
  auto& child = world.CreateObject("B", &o.GetTransform());
  child.AddComponent<Recorder>("child");
  // Gets the first-frame hooks out of the way and leaves 0.01 s of physics time waiting.
  world.Frame(0.01f);
  journal.clear();
  Ref<SceneObject> ref(o);
  Ref<Recorder> comp(r);
  Destroy(o);
  EXPECT_TRUE(ref);  // until the end of the frame the target still answers
  EXPECT_TRUE(comp);
  // Lookups by name miss the object at once, although references to it still hold.
  EXPECT_EQ(world.Find("A"), nullptr);
  // 0.01 s carried plus 0.005 s stays below one step, so no "step" shows in the journal.
  world.Frame(0.005f);
  // Skipped by the frame's hooks, then OnDisable for the hierarchy, then OnDestroy.
  EXPECT_EQ(journal, (std::vector<std::string>{"after", "render", "r.disable", "child.disable", "r.destroy",
                                               "child.destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(comp);
}

TEST_F(LifecycleTest, DeactivationDisablesAndReactivationEnables) {
  auto& parent = world.CreateObject("P");
  auto& child = world.CreateObject("C", &parent.GetTransform());
  auto& r = child.AddComponent<Recorder>();
  world.Frame(0.01f);
  journal.clear();
  parent.SetActive(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.disable"}));
  // Switching off the parent leaves the child's own flag set; only its state in the hierarchy
  // changes. That is how the child comes back when the parent does.
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(child.ActiveSelf());
  journal.clear();
  world.Frame(0.005f);
  EXPECT_EQ(journal, (std::vector<std::string>{"after", "render"}));
  journal.clear();
  parent.SetActive(true);
  // The three frames add up to 0.016 s, still short of a step. OnFirstFrame is missing from the
  // journal below because it ran in the first frame and does not run again on re-enabling.
  world.Frame(0.001f);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.enable", "r.frame", "after", "r.late", "render"}));
  journal.clear();
  r.SetEnabled(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.disable"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivated) {
  auto& o = world.CreateObject("A");
  // Switched off before the component is added, so even OnCreate waits for the first activation.
  o.SetActive(false);
  o.AddComponent<Recorder>();
  EXPECT_TRUE(journal.empty());
  o.SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "r.enable"}));
}

TEST_F(LifecycleTest, DisabledComponentStillWakesButDoesNotRun) {
  SceneObject* o;
  {
    World::BuildScope build(world);
    o = &world.CreateObject("A");
    // Disabled before it wakes: it still gets OnCreate, but neither OnEnable nor any frame hook.
    // The "step" below comes from the world system, which runs without it.
    o->AddComponent<Recorder>().SetEnabled(false);
  }
  world.WakeTrees({o});
  world.Frame(0.02f);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "step", "after", "render"}));
}

TEST_F(LifecycleTest, PhysicsStepsFollowTheAccumulatedScaledTime) {
  world.CreateObject("A").AddComponent<Recorder>();
  // Uses up the first-frame hook and leaves 0.001 s in the accumulator. The sums below then land
  // just above a whole number of steps, so rounding cannot lose one: 0.041 s holds two steps of
  // 0.02.
  world.Frame(0.001f);
  journal.clear();
  world.GetTime().timeScale = 0.5f;
  world.Frame(0.08f);  // 0.04 scaled: two steps
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.physics"), 2);
  journal.clear();
  Time::SetFixedDeltaTime(0.01f);  // takes effect at the next step
  // 0.08 s at half scale is 0.04 s; with the 0.001 s left over that gives four steps of the new
  // 0.01 s length.
  world.Frame(0.08f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.physics"), 4);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.04f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.08f);
}

TEST_F(LifecycleTest, MaximumDeltaClampsALongFrame) {
  world.Frame(5.0f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 3.0f);
  world.GetTime().fixedRealDelta = 1.0f / 60;
  world.Frame(0.5f);  // the fixed-delta mode ignores the measured delta
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 60);
}

TEST_F(LifecycleTest, FindsByNameAndPathAndType) {
  auto& root = world.CreateObject("Root");
  auto& arm = world.CreateObject("Arm", &root.GetTransform());
  auto& hand = world.CreateObject("Hand", &arm.GetTransform());
  hand.AddComponent<Recorder>();
  // A path names each level from the root, with or without a leading slash, while a bare name is
  // found at any depth. A path whose last part is missing gives null, not the nearest parent.
  EXPECT_EQ(world.Find("Root/Arm/Hand"), &hand);
  EXPECT_EQ(world.Find("/Root/Arm"), &arm);
  EXPECT_EQ(world.Find("Hand"), &hand);
  EXPECT_EQ(world.Find("Root/Leg"), nullptr);
  EXPECT_EQ(FindObjectOfType<Recorder>(), hand.GetComponent<Recorder>());
  // Both searches, down and up, include the object they start from: hand finds its own recorder
  // through GetComponentInParent.
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), hand.GetComponent<Recorder>());
  EXPECT_EQ(hand.GetComponentInParent<Recorder>(), hand.GetComponent<Recorder>());
  // Switching off arm hides hand below it from name and type lookups; passing true to the type
  // lookup still finds it.
  arm.SetActive(false);
  EXPECT_EQ(world.Find("Hand"), nullptr);
  EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);
  EXPECT_NE(FindObjectOfType<Recorder>(true), nullptr);
}

// The walk that lists nothing asks about the same components as GetComponentsInChildren lists, in
// its order, and stops at the first yes.
TEST_F(LifecycleTest, AnyComponentInChildrenAsksWhatGetComponentsInChildrenLists) {
  auto& root = world.CreateObject("Root");
  root.AddComponent<Recorder>("root");
  auto& arm = world.CreateObject("Arm", &root.GetTransform());
  arm.AddComponent<Recorder>("arm1");
  arm.AddComponent<Recorder>("arm2");
  auto& hand = world.CreateObject("Hand", &arm.GetTransform());
  hand.AddComponent<Recorder>("hand");
  auto& leg = world.CreateObject("Leg", &root.GetTransform());
  leg.AddComponent<Recorder>("leg");
  Destroy(*arm.GetComponents<Recorder>()[1]);  // gone from lookups at once
  // The inactive leg is what sets the two passes of the loop apart.
  leg.SetActive(false);
  for (bool includeInactive : {false, true}) {
    std::vector<std::string> listed, asked;
    for (Recorder* r : root.GetComponentsInChildren<Recorder>(includeInactive)) listed.push_back(r->tag);
    // Answering false each time drives the walk to its end, so the order asked can be compared
    // with the whole list.
    EXPECT_FALSE(root.AnyComponentInChildren<Recorder>(includeInactive, [&](Recorder* r) {
      asked.push_back(r->tag);
      return false;
    }));
    EXPECT_EQ(asked, listed) << includeInactive;
  }
  std::vector<std::string> asked;
  // The yes at arm1 must end the walk before hand and leg, which come later in the order.
  EXPECT_TRUE(root.AnyComponentInChildren<Recorder>(true, [&](Recorder* r) {
    asked.push_back(r->tag);
    return r->tag == "arm1";
  }));
  EXPECT_EQ(asked, (std::vector<std::string>{"root", "arm1"})) << "nothing asked after the first yes";
}

TEST_F(LifecycleTest, PersistentObjectsSurviveASceneReplacement) {
  auto& keep = world.CreateObject("Keep");
  keep.AddComponent<Recorder>("keep");
  // Moves the object to the persistent scene, which the replacement below leaves alone.
  DontDestroyOnLoad(keep);
  world.CreateObject("Go").AddComponent<Recorder>("go");
  journal.clear();
  world.ReplaceActiveScene("Next");
  // Checked before the next frame: replacing the scene disables and destroys its objects within
  // the call, unlike Destroy, which waits for the end of a frame. "keep" gets no hook at all.
  EXPECT_EQ(journal, (std::vector<std::string>{"go.disable", "go.destroy"}));
  world.Frame(0.01f);
  EXPECT_EQ(world.Find("Keep"), &keep);
  EXPECT_EQ(world.Find("Go"), nullptr);
  EXPECT_EQ(keep.GetScene(), &world.PersistentScene());
}

TEST_F(LifecycleTest, ParentingKeepsTheWorldPoseOrTheLocalPose) {
  auto& a = world.CreateObject("A");
  a.GetTransform().SetPosition({10, 0, 0});
  a.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  auto& b = world.CreateObject("B");
  b.GetTransform().SetPosition({10, 0, 5});
  // True keeps the world pose and works out the local one. Turned by 90 degrees about y, the
  // parent's +x points along world -z, so a world offset of +5 in z becomes -5 in local x.
  b.GetTransform().SetParent(&a.GetTransform(), true);
  EXPECT_EQ(b.GetTransform().Position(), Vector3(10, 0, 5));
  EXPECT_EQ(b.GetTransform().LocalPosition(), Vector3(-5, 0, 0));
  auto& c = world.CreateObject("C");
  c.GetTransform().SetLocalPosition({0, 0, 1});
  // False keeps the local pose, so the object moves in the world: the local offset of 1 in z is
  // added to the parent's x of 10.
  c.GetTransform().SetParent(&a.GetTransform(), false);
  EXPECT_EQ(c.GetTransform().LocalPosition(), Vector3(0, 0, 1));
  EXPECT_EQ(c.GetTransform().Position(), Vector3(11, 0, 0));  // +z local is +x in the world
  EXPECT_EQ(c.GetTransform().Forward(), Vector3(1, 0, 0));
}

// Physics compares world stamps to find what moved: one must rise when any ancestor moves, however
// deep, and follow a new parent after reparenting.
TEST_F(LifecycleTest, WorldStampRisesWithEveryAncestorThroughDeepChains) {
  std::vector<Transform*> chain{&world.CreateObject("0").GetTransform()};
  for (int i = 1; i < 100; ++i)  // deeper than what a query remembers in one pass
    chain.push_back(&world.CreateObject(std::to_string(i), chain.back()).GetTransform());
  Transform& leaf = *chain.back();
  // Hangs beside chain[61], so it shares the ancestors 0 to 60 with the leaf and nothing below
  // them.
  Transform& sibling = world.CreateObject("sibling", chain[60]).GetTransform();
  for (int moved : {0, 1, 31, 32, 33, 64, 98, 99}) {
    uint64_t leafBefore = leaf.WorldStamp();
    uint64_t siblingBefore = sibling.WorldStamp();
    // The top of the chain has no parent to compare with, so 0 stands in and the check at the end
    // is skipped.
    uint64_t aboveBefore = moved > 0 ? chain[moved - 1]->WorldStamp() : 0;
    chain[moved]->SetLocalPosition({float(moved), 0, 0});
    EXPECT_GT(leaf.WorldStamp(), leafBefore) << "moved " << moved;
    // The leaf reports the stamp of the latest change among itself and its ancestors, here the
    // transform just moved.
    EXPECT_EQ(leaf.WorldStamp(), chain[moved]->WorldStamp()) << "moved " << moved;
    // Moving 33 reaches the sibling through chain[60]; moving 64 is in the other branch and must
    // leave its stamp as it was.
    EXPECT_EQ(sibling.WorldStamp() > siblingBefore, moved <= 60) << "moved " << moved;
    if (moved > 0) {
      // A change passes down the chain and not up: the parent of the moved transform keeps its
      // stamp.
      EXPECT_EQ(chain[moved - 1]->WorldStamp(), aboveBefore) << "moved " << moved;
    }
  }
  // Reparenting touches; the leaf then follows its new parent's changes, not the old chain's.
  Transform& other = world.CreateObject("other").GetTransform();
  // Cuts the chain in two: 50 to 99, the leaf included, now hang under other, and 0 to 49 are no
  // longer its ancestors.
  chain[50]->SetParent(&other, false);
  // Read after the reparenting, which raises the stamp itself; a value from before would not show
  // that moving chain[10] has no effect.
  uint64_t leafAfterMove = leaf.WorldStamp();
  chain[10]->SetLocalPosition({1, 2, 3});
  EXPECT_EQ(leaf.WorldStamp(), leafAfterMove);
  other.SetLocalPosition({4, 5, 6});
  EXPECT_EQ(leaf.WorldStamp(), other.WorldStamp());
  EXPECT_GT(leaf.WorldStamp(), leafAfterMove);
}

}  // namespace
