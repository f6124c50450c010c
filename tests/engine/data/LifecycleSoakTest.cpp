// A soak of the lifecycle: for thousands of frames, components do random things from inside every
// hook, routine, delayed call and event listener — make, destroy, activate, deactivate, reparent,
// start routines and delayed calls, raise events, instantiate templates (broken ones too) and load
// scenes. Run under the sanitizers, any use of freed memory or leak fails it; after every frame the
// world's bookkeeping must still agree with itself.
#include <algorithm>
#include <random>

#include "DataTestTypes.h"
#include "engine/core/Event.h"
#include "engine/data/Instantiate.h"

using namespace datatest;

namespace {

// The one source of randomness for the hooks, routines and test loop. The test seeds it, so adding
// or removing a single draw anywhere shifts everything that follows.
std::mt19937 rng;
Event<int> bus;
// Counts Act calls now on the stack. An action can fire hooks that act again at once, and Act
// refuses to start a fourth level.
int depth = 0;
int actions = 0;
// Limits growth but is not a hard ceiling: Act checks it once before an action, and a SoakMob adds
// two objects, so 149 can become 151. Scene loads don't check it.
constexpr size_t kPopulation = 150;

// Gives 0 to n - 1, so n must be above zero. Plain remainder is used, as the results of
// uniform_int_distribution differ between standard libraries.
int Roll(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

// Hooks act one time in four. Since an action may create, destroy or disable other components,
// whose hooks act in turn, changes happen in the middle of the world's own walks over its objects.
struct SoakChaos : Component {
  int heard = 0;
  void OnCreate() override { Maybe(); }
  void OnEnable() override { Maybe(); }
  void OnFirstFrame() override { Maybe(); }
  void OnPhysicsStep() override { Maybe(); }
  void OnFrame() override { Maybe(); }
  void OnLateFrame() override { Maybe(); }
  void OnDisable() override { Maybe(); }
  void OnDestroy() override { Maybe(); }
  void OnBus(int v) {
    heard += v;
    if (Roll(4) == 0) Act();
  }

  void Maybe() {
    if (Roll(4) == 0) Act();
  }

  // Awaited by Wander, so a routine waiting inside another routine is covered too.
  Routine Step() {
    co_await NextFrame{};
    Act();
  }
  // Makes four waits of random kinds with an action after each. That action can stop the very
  // routine it runs in or destroy its component.
  Routine Wander() {
    for (int i = 0; i < 4; ++i) {
      switch (Roll(7)) {
        case 0: co_await NextFrame{}; break;
        case 1: co_await Seconds{0.02 * Roll(3)}; break;
        case 2: co_await RealSeconds{0.01}; break;
        case 3: co_await NextPhysicsStep{}; break;
        case 4: co_await EndOfFrame{}; break;
        // The condition draws anew each time it is checked, so the wait has no fixed length and
        // also advances the shared random sequence.
        case 5: co_await Until{[] { return Roll(3) == 0; }}; break;
        default: co_await Step(); break;
      }
      Act();
    }
  }

  void Act();
};

// May return an object that is already being destroyed, or null in an empty world. Callers check
// for null only, so the engine calls they make meet dying objects as well.
SceneObject* AnyObject(World& world) {
  auto& all = world.Objects();
  return all.empty() ? nullptr : all[static_cast<size_t>(Roll(static_cast<int>(all.size())))].get();
}

// Null also when the picked object has no components, even if others have some; the action is then
// skipped.
Component* AnyComponent(World& world) {
  SceneObject* o = AnyObject(world);
  if (!o || o->Components().empty()) return nullptr;
  return o->Components()[static_cast<size_t>(Roll(static_cast<int>(o->Components().size())))].get();
}

void SoakChaos::Act() {
  // The scene manager goes before the world at the end of the test.
  if (depth >= 3 || !SceneManager::Current()) return;
  // Every case below leaves by break so that the matching decrement runs. A return in between
  // would keep depth raised, and after three of those no Act would do anything more.
  ++depth;
  ++actions;
  World& world = Object().GetWorld();
  AssetDatabase& database = SceneManager::Current()->Database();
  // Taken once, before the action; hooks fired by the action may add objects after this was read.
  const bool room = world.Objects().size() < kPopulation;
  std::vector<DataError> errors;
  switch (Roll(24)) {
    case 0:
      if (room) world.CreateObject("Made").AddComponent<SoakChaos>();
      break;
    case 1:
      if (room) world.CreateObject("Child", &GetTransform()).AddComponent<SoakChaos>();
      break;
    case 2:
      if (SceneObject* o = AnyObject(world)) Destroy(*o);
      break;
    case 3:
      if (Component* c = AnyComponent(world)) Destroy(*c);
      break;
    case 4:
      // Delays are 0, 0.05 or 0.1 seconds. The component keeps running meanwhile and may be
      // destroyed by some other action first.
      Destroy(Object(), 0.05f * Roll(3));
      break;
    case 5:
      if (SceneObject* o = AnyObject(world)) o->SetActive(Roll(2) == 0);
      break;
    case 6:
      if (Component* c = AnyComponent(world)) c->SetEnabled(Roll(2) == 0);
      break;
    case 7:
    case 8:
      StartRoutine(Wander());
      break;
    case 9:
      Invoke("Act", 0.02f * Roll(3), [this] { Act(); });
      break;
    case 10:
      // The interval is at least 0.01 seconds, so a repeating call never has a zero period.
      InvokeRepeating("Tick", 0.0f, 0.01f + 0.02f * Roll(3), [this] { Maybe(); });
      break;
    case 11:
      // May run from inside one of the delayed calls or routines being cancelled here.
      CancelInvoke();
      StopAllRoutines();
      break;
    case 12:
      // Reaches OnBus on the listeners, which may act in turn: add or remove listeners, or raise
      // the event again while this call is still going through them.
      bus.Invoke(1);
      break;
    case 13:
      bus.AddListener(this, &SoakChaos::OnBus);
      break;
    case 14:
      bus.RemoveListener(this, &SoakChaos::OnBus);
      break;
    case 15:
      // A load happens in a quarter of these draws, split evenly in three: 1/3 broken, then half
      // of the remaining 2/3 for each good scene.
      if (Roll(4) == 0) SceneManager::Current()->LoadScene(Roll(3) == 0 ? "SoakBroken" : Roll(2) ? "SoakA" : "SoakB");
      break;
    case 16:
      if (Roll(2) == 0) SceneManager::Current()->LoadSceneAsync(Roll(2) ? "SoakA" : "SoakB");
      break;
    case 17:
      if (room) {
        if (Template* t = database.LoadTemplate(Roll(3) == 0 ? "templates/SoakBad" : "templates/SoakMob", errors)) {
          SceneObject* parent = Roll(2) ? AnyObject(world) : nullptr;
          Instantiate(*t, parent ? &parent->GetTransform() : nullptr);
        }
      }
      break;
    case 18:
      if (room)
        if (SceneObject* o = AnyObject(world)) Instantiate(*o);
      break;
    case 19:
      // Restricted to objects without a parent, so only whole trees are moved out of the reach of
      // scene loads.
      if (SceneObject* o = AnyObject(world); o && !o->GetTransform().Parent()) DontDestroyOnLoad(*o);
      break;
    case 20:
      if (SceneObject* o = AnyObject(world)) {
        SceneObject* to = Roll(3) ? AnyObject(world) : nullptr;
        // The new parent may be the object itself or one of its own descendants, so SetParent is
        // also asked for links that would form a cycle.
        o->GetTransform().SetParent(to ? &to->GetTransform() : nullptr, Roll(2) == 0);
      }
      break;
    case 21:
      if (Roll(4) == 0) world.ReplaceActiveScene("Raw");
      break;
    case 22:
      if (room) Object().AddComponent<SoakChaos>();
      break;
    default:
      world.SendApplicationPause(Roll(2) == 0);
      break;
  }
  // A global, so nothing is read from this component, which the action may have destroyed.
  --depth;
}

// The world agrees with itself: nothing dead outlives its frame, every link goes both ways and
// every root is listed once, in its own scene.
void ExpectWhole(World& world) {
  for (auto& o : world.Objects()) {
    ASSERT_NE(o->Life(), LifeState::Dead) << o->Name();
    ASSERT_NE(o->GetScene(), nullptr) << o->Name();
    if (Transform* p = o->GetTransform().Parent()) {
      auto& siblings = p->Children();
      // Exactly one: zero means a child its parent has lost, two a child listed twice.
      ASSERT_EQ(std::count(siblings.begin(), siblings.end(), &o->GetTransform()), 1) << o->Name();
      ASSERT_EQ(p->Object().GetScene(), o->GetScene()) << o->Name();
    } else {
      auto& roots = o->GetScene()->RootObjects();
      ASSERT_EQ(std::count(roots.begin(), roots.end(), o.get()), 1) << o->Name() << " in " << o->GetScene()->Name() << " life " << int(o->Life());
    }
  }
  // The same links from the other side: a scene must not list an object that belongs elsewhere or
  // that has gained a parent.
  for (Scene* s : world.LoadedScenes())
    for (SceneObject* r : s->RootObjects()) {
      ASSERT_EQ(r->GetScene(), s);
      ASSERT_EQ(r->GetTransform().Parent(), nullptr);
    }
  // Between frames no roots may remain in the building scene, whatever loads and broken templates
  // went on during the frame.
  ASSERT_TRUE(world.BuildingScene().RootObjects().empty());
}

class LifecycleSoakTest : public DataFixture {
 protected:
  LifecycleSoakTest() {
    // Static, because the fixture may be constructed again in the same process while the type
    // should be registered only once.
    static bool registered = false;
    if (!registered) TypeBuilder<SoakChaos>("SoakChaos").Base<Component>();
    registered = true;
    const std::string chaos = R"({"type": "SoakChaos"})";
    File("templates/SoakMob.json", R"({"name": "Mob", "components": [)" + chaos + R"(],
                                        "children": [{"name": "Gun", "components": [)" + chaos + "]}]}");
    // Places a SoakChaos ahead of the faulty component, so the template is not broken from its
    // first entry.
    File("templates/SoakBad.json", R"({"name": "Bad", "components": [)" + chaos + R"(, {"type": "TestProbe", "value": "x"}]})");
    File("scenes/SoakA.json", R"({"objects": [{"name": "A1", "components": [)" + chaos + R"(]},
                                   {"template": "templates/SoakMob"},
                                   {"name": "A2", "active": false, "components": [)" + chaos + "]}]}");
    // B1 carries two SoakChaos components, so one of them can act on a sibling on the same object.
    File("scenes/SoakB.json", R"({"objects": [{"name": "B1", "components": [)" + chaos + "," + chaos + R"(],
                                   "children": [{"name": "B2", "components": [)" + chaos + "]}]}]}");
    File("scenes/SoakBroken.json", R"({"objects": [{"name": "X", "components": [)" + chaos + R"(]},
                                        {"components": [{"type": "TestKinds", "target": {"ref": "Nobody"}}]}]})");
  }
  // The bus is a global that outlives the fixture. Clearing it in the destructor body drops the
  // listeners before the members, and then the base class with its world, are torn down.
  ~LifecycleSoakTest() override { bus.RemoveAllListeners(); }
  // A member of the derived class, hence destroyed before the world in the base. Act relies on
  // that to do nothing once the teardown of the world begins.
  SceneManager scenes{world, database};
};

TEST_F(LifecycleSoakTest, ThousandsOfFramesOfRandomLifecycleWorkLeaveAWholeWorld) {
  rng.seed(20261223);
  ASSERT_TRUE(scenes.LoadScene("SoakA"));
  for (int frame = 0; frame < 2000; ++frame) {
    // Keep a crowd alive to act (inactive ones do little), within the population cap.
    auto acting = std::count_if(world.Objects().begin(), world.Objects().end(),
                                [](auto& o) { return o->ActiveInHierarchy() && !o->Destroyed(); });
    // Rereads the object count on every turn, because hooks of the object just added may have
    // created more.
    for (; acting < 30 && world.Objects().size() < kPopulation; ++acting)
      world.CreateObject("Seed").AddComponent<SoakChaos>();
    // Steps of 5 to 25 ms, so the short delays above fall due sometimes within a frame and
    // sometimes several frames later.
    world.Frame(0.005f + 0.005f * Roll(5));
    ExpectWhole(world);
    // A failed ASSERT inside ExpectWhole returns only from that function, so the loop has to stop
    // itself and add the frame number.
    if (HasFatalFailure()) FAIL() << "at frame " << frame;
  }
  // Over ten actions a frame on average; without this, a world that had gone quiet would pass for
  // a whole one.
  EXPECT_GT(actions, 20000);
}

}  // namespace
