// The physics world the game runs in, at its busiest: 500 moving bodies over 2,000 static tiles and
// 200 trigger zones. One step through the engine against the same world stepped by bare Bullet, and
// the queries game code makes every frame (ground rays, proximity overlaps).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using namespace engine;

// Serves as the engine's fixed step and its frame time, and as the bare world's step, so each
// Step() hands both worlds the same 20 ms.
constexpr float kStep = 0.02f;
// 100 steps of 0.02 s are 2 s of simulated time. The highest body starts below y 3.6 and needs
// about 0.9 s to fall, so the first impacts are over before timing starts.
constexpr int kWarmUpSteps = 100;

// A seeded layout both worlds are built from.
struct Layout {
  struct Item {
    Vector3 position;
    // Boxes hold full edge lengths, not half extents.
    Vector3 size;  // spheres: size.x is the radius
    bool sphere = false;
  };
  std::vector<Item> tiles, triggers, bodies;
  std::vector<Vector3> probes;  // query points above the ground

  // All random values come from one sequence, drawn in the order triggers, bodies, probes. An
  // extra draw anywhere shifts everything after it, and figures stop being comparable with earlier
  // runs.
  Layout() {
    uint32_t seed = 12345;
    // A linear congruential generator that wraps modulo 2^32. Dropping the low 8 bits leaves 24,
    // which a float holds exactly, so the result is at least 0 and stays below 1.
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // Tiles 2 wide at a spacing of 2 form a closed floor from -1 to 99 in x and -1 to 79 in z,
    // with its top at y 0.
    for (int x = 0; x < 50; ++x)
      for (int z = 0; z < 40; ++z) tiles.push_back({{x * 2.0f, -0.5f, z * 2.0f}, {2, 1, 2}});
    for (int i = 0; i < 200; ++i) triggers.push_back({{next() * 98, 1, next() * 78}, {2, 2, 2}});
    for (int i = 0; i < 500; ++i) {
      bool sphere = i % 2 == 0;
      // Bodies start at least 2 units inside the floor's edges. The lowest centre, 0.6, clears the
      // floor for both the 0.4 radius and the 0.3 half height.
      bodies.push_back({{next() * 96 + 1, 0.6f + next() * 3, next() * 76 + 1},
                        sphere ? Vector3{0.4f, 0, 0} : Vector3{0.6f, 0.6f, 0.6f}, sphere});
    }
    // The count must stay a power of two, because the queries wrap their index with & 1023.
    for (int i = 0; i < 1024; ++i) probes.push_back({next() * 98, 0, next() * 78});
  }
};

const Layout& TheLayout() {
  static const Layout layout;
  return layout;
}

// The engine's world. Bodies never sleep, so every step does the full work.
struct EngineScene {
  World world;
  EngineScene() {
    logging::SetConsoleEnabled(false);
    world.GetTime().fixedDeltaTime = kStep;
    const Layout& l = TheLayout();
    for (auto& t : l.tiles) {
      SceneObject& o = world.CreateObject("Tile");
      o.GetTransform().SetPosition(t.position);
      o.AddComponent<BoxCollider>().SetSize(t.size);
    }
    for (auto& t : l.triggers) {
      SceneObject& o = world.CreateObject("Zone");
      o.GetTransform().SetPosition(t.position);
      auto& box = o.AddComponent<BoxCollider>();
      box.SetSize(t.size);
      box.SetIsTrigger(true);
    }
    for (auto& b : l.bodies) {
      SceneObject& o = world.CreateObject("Body");
      o.GetTransform().SetPosition(b.position);
      if (b.sphere) o.AddComponent<SphereCollider>().SetRadius(b.size.x);
      else o.AddComponent<BoxCollider>().SetSize(b.size);
      o.AddComponent<RigidBody>().SetSleepThreshold(0);
    }
  }
  void Step() { world.Frame(kStep); }
};

// The same world in Bullet alone, set up as the engine sets it up (static tiles asleep, only moving
// objects refreshed each step), so the difference is the engine's own work.
struct BareScene {
  // Declaration order matters: the world keeps pointers to the four members above it, so it must
  // be built after them and destroyed before them.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  // The shapes vector owns the result. The raw pointer stays valid as the vector grows, since only
  // the unique_ptr moves. Bullet wants half extents, so a 2 x 1 x 2 tile becomes 1 x 0.5 x 1.
  btCollisionShape* Shape(const Layout::Item& item) {
    if (item.sphere) shapes.push_back(std::make_unique<btSphereShape>(item.size.x));
    else shapes.push_back(std::make_unique<btBoxShape>(btVector3(item.size.x, item.size.y, item.size.z) * 0.5f));
    return shapes.back().get();
  }
  BareScene() {
    // By default Bullet recomputes the bounds of every object each step. With this off it skips
    // inactive ones, here the 2,000 sleeping tiles.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0, -9.81f, 0));
    const Layout& l = TheLayout();
    auto addStatic = [&](const Layout::Item& item, bool trigger) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(Shape(item));
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), {item.position.x, item.position.y, item.position.z}));
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
      // Zones are kept active, so their bounds are still refreshed each step, unlike the tiles'.
      o->forceActivationState(trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
      // The mask leaves out the static group, so tiles and zones form no pairs among themselves,
      // only with bodies.
      world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      objects.push_back(std::move(o));
    };
    for (auto& t : l.tiles) addStatic(t, false);
    for (auto& t : l.triggers) addStatic(t, true);
    for (auto& b : l.bodies) {
      btCollisionShape* shape = Shape(b);
      btVector3 inertia;
      // Must run before the body is constructed, and with the same mass of 1 that is passed there.
      shape->calculateLocalInertia(1, inertia);
      auto rb = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, shape, inertia));
      rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), {b.position.x, b.position.y, b.position.z}));
      // Bullet lets a body sleep only when its speed is below the threshold, and no speed is below
      // 0.
      rb->setSleepingThresholds(0, 0);
      world.addRigidBody(rb.get());
      objects.push_back(std::move(rb));
    }
  }
  // The objects vector is destroyed before the world, so the world must let go of its raw pointers
  // first.
  ~BareScene() {
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  // With zero substeps allowed, Bullet takes the whole time as one step and carries no remainder
  // over.
  void Step() { world.stepSimulation(kStep, 0, kStep); }
};

void PhysicsStepEngine(benchmark::State& state) {
  EngineScene engineScene;
  BareScene bare;
  for (int i = 0; i < kWarmUpSteps; ++i) {
    engineScene.Step();
    bare.Step();
  }
  double bareSeconds = 0;
  for (auto _ : state) {
    engineScene.Step();
    // Only the engine's step counts towards the reported time. The bare step runs in the same
    // loop, timed by hand, so both worlds age equally and meet the same machine load.
    state.PauseTiming();
    auto start = std::chrono::steady_clock::now();
    bare.Step();
    bareSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  double bareNs = bareSeconds * 1e9 / static_cast<double>(state.iterations());
  // Counters are in nanoseconds while the time column is in milliseconds: a bare step of 2,000,000
  // gives a target of 2,200,000, to be read as 2.2 ms.
  state.counters["bare_ns"] = bareNs;
  state.counters["contact_pairs"] = PhysicsWorld::Of(engineScene.world)->ContactPairCount();
  // The engine may take at most 1.1 times what Bullet alone takes for the same world.
  state.counters["target_ns"] = 1.1 * bareNs;
  state.SetLabel("target<=1.1x bare (target_ns)");
}
BENCHMARK(PhysicsStepEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

// Has no pausing inside the loop, so it gives a plain figure to hold against bare_ns.
void PhysicsStepBareBullet(benchmark::State& state) {
  BareScene bare;
  for (int i = 0; i < kWarmUpSteps; ++i) bare.Step();
  for (auto _ : state) bare.Step();
}
BENCHMARK(PhysicsStepBareBullet)->Unit(benchmark::kMillisecond)->UseRealTime();

void PhysicsRaycast(benchmark::State& state) {
  EngineScene scene;
  for (int i = 0; i < kWarmUpSteps; ++i) scene.Step();
  const auto& probes = TheLayout().probes;
  size_t i = 0, hits = 0;
  RaycastHit hit;
  for (auto _ : state) {
    const Vector3& p = probes[i++ & 1023];
    // The ray runs from y 10 down to -10, through the floor's top at 0, and every probe lies over
    // the floor.
    hits += Physics::Raycast({p.x, 10, p.z}, {0, -1, 0}, hit, 20);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.SetLabel("target<=2us");
}
BENCHMARK(PhysicsRaycast)->Unit(benchmark::kMicrosecond)->UseRealTime();

void PhysicsOverlapSphere(benchmark::State& state) {
  EngineScene scene;
  for (int i = 0; i < kWarmUpSteps; ++i) scene.Step();
  const auto& probes = TheLayout().probes;
  size_t i = 0, found = 0;
  for (auto _ : state) {
    const Vector3& p = probes[i++ & 1023];
    // The sphere spans y -0.5 to 1.5, so it reaches into the tiles as well as zones and resting
    // bodies. Building and freeing the result is part of the timed cost.
    auto colliders = Physics::OverlapSphere({p.x, 0.5f, p.z}, 1.0f);
    found += colliders.size();
    benchmark::DoNotOptimize(colliders.data());
  }
  state.counters["found_per_call"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetLabel("target<=3us");
}
BENCHMARK(PhysicsOverlapSphere)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
