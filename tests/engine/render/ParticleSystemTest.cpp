// Particle systems: play and stop over the particles' lifetimes, bursts and the particle cap,
// cycles that end, children following their parent, the seed, simulation space, the quads built
// for a camera and the picture of an additive particle.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/EffectTypes.h"
#include "engine/render/ParticleSystem.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine {
namespace {

// The world advances in frames of this length, so a run of 0.5 seconds is ten frames, and the
// times in the tests below are chosen to fall a little before or after an event.
constexpr float kDt = 0.05f;

// The world owns the objects and their components, so ps and the references from Add last as long
// as the scene. The world is made current before anything is created in it.
struct ParticleScene {
  World world;
  ParticleSystem* ps = nullptr;
  ParticleScene() {
    world.MakeCurrent();
    ps = &Add("Fx");
  }
  // A stopped, empty system that emits nothing until told to.
  ParticleSystem& Add(const char* name, Transform* parent = nullptr) {
    auto& p = world.CreateObject(name, parent).AddComponent<ParticleSystem>();
    p.Stop(false, ParticleStopBehavior::StopEmittingAndClear);
    // With this off, activating the object does not start the system by itself. The test of
    // parents and children relies on that.
    p.Main().playOnAwake = false;
    p.Main().startLifetime = 0.5f;
    p.Emission().rateOverTime = 0.0f;
    return p;
  }
  void Run(float seconds) {
    // Adding a half before the cast rounds to the nearest frame. 0.35 / 0.05 may come out just
    // under 7 in floats, and plain truncation would then lose a frame.
    for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) world.Frame(kDt);
  }
};

TEST(ParticleSystem, ParticlesAppearAfterPlayAndAreGoneAfterStopAndTheirLifetime) {
  ParticleScene s;
  s.ps->Emission().rateOverTime = 20.0f;
  // A rate alone must emit nothing: these ten frames pass before Play is called.
  s.Run(0.5f);
  EXPECT_EQ(s.ps->ParticleCount(), 0);
  EXPECT_FALSE(s.ps->IsAlive());

  s.ps->Play();
  EXPECT_TRUE(s.ps->IsPlaying());
  s.Run(0.5f);
  // 20 per second over half a second, each living half a second: about ten at a time.
  EXPECT_GE(s.ps->ParticleCount(), 9);
  EXPECT_LE(s.ps->ParticleCount(), 11);

  s.ps->Stop();
  EXPECT_FALSE(s.ps->IsPlaying());
  EXPECT_TRUE(s.ps->IsAlive());
  int left = s.ps->ParticleCount();
  // After 0.2 of the 0.5 second lifetime the older particles are gone and the younger ones remain.
  // The next run brings the total to 0.55, past the lifetime of even the last one born.
  s.Run(0.2f);
  EXPECT_GT(s.ps->ParticleCount(), 0);
  EXPECT_LT(s.ps->ParticleCount(), left);
  s.Run(0.35f);
  EXPECT_EQ(s.ps->ParticleCount(), 0);
  EXPECT_FALSE(s.ps->IsAlive());

  // Stopping with a clear empties it at once.
  s.ps->Play();
  s.Run(0.3f);
  ASSERT_GT(s.ps->ParticleCount(), 0);
  s.ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(s.ps->ParticleCount(), 0);
}

TEST(ParticleSystem, BurstsEmitTheirCountsAtTheirTimes) {
  ParticleScene s;
  // No particle dies within this test, so the count is the running total of everything emitted.
  s.ps->Main().startLifetime = 10.0f;
  // The fields are time, count, cycles and interval: 7 particles at 0.2 and again at 0.5, and 3 at
  // the start. The later burst is listed first, so the list need not be in order of time.
  s.ps->Emission().bursts = {{0.2f, 7, 2, 0.3f}, {0.0f, 3, 1, 0.01f}};
  s.ps->Play();
  struct Step {
    float run;
    int count;
  };
  // The runs add up to 0.05, 0.15, 0.25, 0.45, 0.55 and 1.55 seconds, so the total goes from 3 to
  // 10 after 0.2 and to 17 after 0.5, then stays.
  for (Step step : {Step{0.05f, 3}, {0.1f, 3}, {0.1f, 10}, {0.2f, 10}, {0.1f, 17}, {1.0f, 17}}) {
    s.Run(step.run);
    EXPECT_EQ(s.ps->ParticleCount(), step.count) << "at " << s.ps->Time();
  }

  // A looping cycle bursts again; the cap holds whatever asks for more.
  s.ps->Main().duration = 2.0f;
  s.ps->Main().maxParticles = 20;
  // This goes from 1.55 to 2.35 seconds, past the loop at 2.0. The 3 particles of the new cycle
  // bring 17 to 20, and the 7 due at 2.2 find no room.
  s.Run(0.8f);
  EXPECT_EQ(s.ps->ParticleCount(), 20);
  s.ps->Emit(100);
  EXPECT_EQ(s.ps->ParticleCount(), 20);
}

TEST(ParticleSystem, ACycleThatDoesNotLoopStopsPlayingWhenItsParticlesDie) {
  ParticleScene s;
  s.ps->Main().duration = 1.0f;
  s.ps->Main().looping = false;
  s.ps->Main().startDelay = 0.5f;
  s.ps->Emission().rateOverTime = 10.0f;
  s.ps->Play();
  s.Run(0.45f);
  EXPECT_EQ(s.ps->ParticleCount(), 0);  // still waiting out the delay
  // At 1.55 seconds the 0.5 delay and the 1.0 cycle are both over, so emission has ended. The last
  // particles live until about 2.0, and the system counts as playing until then.
  s.Run(1.1f);
  EXPECT_FALSE(s.ps->IsEmitting());
  EXPECT_TRUE(s.ps->IsPlaying());
  EXPECT_GT(s.ps->ParticleCount(), 0);
  s.Run(0.6f);
  EXPECT_EQ(s.ps->ParticleCount(), 0);
  EXPECT_FALSE(s.ps->IsPlaying());
  EXPECT_FALSE(s.ps->IsAlive());

  // Played again while the last cycle's particles still fly, it starts over; paused, it holds.
  s.ps->Main().startDelay = 0.0f;
  s.ps->Play();
  s.Run(1.1f);
  ASSERT_FALSE(s.ps->IsEmitting());
  s.ps->Play();
  EXPECT_TRUE(s.ps->IsEmitting());
  EXPECT_FLOAT_EQ(s.ps->Time(), 0.0f);
  s.Run(0.2f);
  s.ps->Pause();
  int held = s.ps->ParticleCount();
  float at = s.ps->Time();
  // The pause lasts twice the particle lifetime, so a system that kept ageing its particles would
  // have none left.
  s.Run(1.0f);
  EXPECT_EQ(s.ps->ParticleCount(), held);
  // Play after Pause resumes at the held time, whereas Play on a cycle that had finished emitting,
  // above, went back to zero.
  s.ps->Play();
  EXPECT_FLOAT_EQ(s.ps->Time(), at);
}

TEST(ParticleSystem, ChildrenFollowTheParentsPlayStopAndClear) {
  ParticleScene s;
  ParticleSystem& child = s.Add("Child", &s.ps->GetTransform());
  ParticleSystem& grandchild = s.Add("Grandchild", &child.GetTransform());
  ParticleSystem& other = s.Add("Unrelated");
  for (ParticleSystem* p : {s.ps, &child, &grandchild}) p->Emission().rateOverTime = 20.0f;

  s.ps->Play();
  EXPECT_TRUE(child.IsPlaying());
  EXPECT_TRUE(grandchild.IsPlaying());
  EXPECT_FALSE(other.IsPlaying());
  s.Run(0.3f);
  EXPECT_GT(grandchild.ParticleCount(), 0);

  // Stopped, the parent stays alive while a child still holds particles.
  s.ps->Stop();
  EXPECT_FALSE(grandchild.IsPlaying());
  s.ps->Clear(false);
  EXPECT_EQ(s.ps->ParticleCount(), 0);
  EXPECT_TRUE(s.ps->IsAlive());
  // Passing false asks about this system alone. It was just cleared, while its descendants still
  // hold particles because no frame has run since Stop.
  EXPECT_FALSE(s.ps->IsAlive(false));
  s.ps->Clear();
  EXPECT_EQ(grandchild.ParticleCount(), 0);
  EXPECT_FALSE(s.ps->IsAlive());

  s.ps->Play(false);
  EXPECT_TRUE(s.ps->IsPlaying());
  EXPECT_FALSE(child.IsPlaying());

  // Playing on awake plays the children of an object that comes back from a pool.
  s.ps->Stop();
  // The children keep this flag off, so if the grandchild plays after the reactivation, the start
  // was passed down from the parent.
  s.ps->Main().playOnAwake = true;
  s.ps->Object().SetActive(false);
  s.ps->Object().SetActive(true);
  EXPECT_TRUE(grandchild.IsPlaying());
}

TEST(ParticleSystem, TheSameSeedGivesTheSameParticles) {
  auto run = [](uint32_t seed) {
    // Seeding comes before the scene is built, so anything drawn from Random while the system is
    // created repeats as well.
    Random::InitState(seed);
    ParticleScene s;
    s.ps->Main().startSpeed = {1.0f, 4.0f};
    s.ps->Shape().type = ParticleShapeType::Sphere;
    s.ps->Emit(5);
    // The velocities are copied out because the scene, and the particles with it, ends when the
    // lambda returns.
    std::vector<Vector3> out;
    for (const auto& p : s.ps->Particles()) out.push_back(p.velocity);
    return out;
  };
  std::vector<Vector3> a = run(7), b = run(7), c = run(8);
  ASSERT_EQ(a.size(), 5u);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
  EXPECT_FALSE(a[0] == c[0]);
}

// Headless, nothing draws: each particle is born, ages and dies exactly as when it is drawn (game
// code waits on IsAlive), but is not moved.
TEST(ParticleSystem, UnseenParticlesLiveAndDieAsSeenOnesDo) {
  // Both runs start from the same seed, so the random lifetimes match only if the unseen path
  // draws its random numbers in step with the seen one.
  auto run = [](bool unseen) {
    ParticleSystem::SetUnseen(unseen);
    Random::InitState(7);
    ParticleScene s;
    s.ps->Main().startLifetime = {0.2f, 1.5f};
    s.ps->Main().startSpeed = {1.0f, 4.0f};
    s.ps->Main().gravityModifier = 1.0f;
    s.ps->Main().duration = 1.0f;
    s.ps->Main().looping = false;
    s.ps->Emission().rateOverTime = 30.0f;
    s.ps->Emission().bursts = {{0.5f, 12, 1, 0.0f}};
    s.ps->Play();
    std::vector<int> counts;
    float moved = 0;
    // Sixty frames are 3 seconds, enough for the 1 second cycle plus the longest lifetime of 1.5.
    for (int i = 0; i < 60; ++i) {
      s.Run(kDt);
      // A dead system is recorded as -1, apart from a living one that is empty at that moment, so
      // the comparison also covers the frame in which IsAlive changes.
      counts.push_back(s.ps->IsAlive(false) ? s.ps->ParticleCount() : -1);
      for (const auto& p : s.ps->Particles()) moved = std::max(moved, p.position.Magnitude());
    }
    // The switch is static and outlives the scene, so it is put back for the tests that follow.
    ParticleSystem::SetUnseen(false);
    return std::pair{counts, moved};
  };
  const auto [seen, seenMoved] = run(false);
  const auto [unseen, unseenMoved] = run(true);
  EXPECT_EQ(unseen, seen);
  // A peak above 20 shows that the equality was not reached by two nearly empty runs.
  EXPECT_GT(*std::max_element(seen.begin(), seen.end()), 20);
  EXPECT_EQ(seen.back(), -1);  // the cycle ended and its particles died
  EXPECT_GT(seenMoved, 0.5f);
  EXPECT_EQ(unseenMoved, 0.0f);
}

TEST(ParticleSystem, LocalParticlesMoveWithTheEmitterAndWorldOnesStayBehind) {
  ParticleScene s;
  ParticleSystem& world = s.Add("World");
  for (ParticleSystem* p : {s.ps, &world}) {
    // With no speed and no shape, a particle is born at the emitter and stays there, so its place
    // depends on the simulation space alone.
    p->Main().startSpeed = 0.0f;
    p->Main().startLifetime = 5.0f;
    p->Shape().enabled = false;
  }
  world.Main().simulationSpace = ParticleSimulationSpace::World;
  s.ps->Emit(1);
  world.Emit(1);
  s.ps->GetTransform().SetPosition({3, 0, 0});
  world.GetTransform().SetPosition({3, 0, 0});
  EXPECT_TRUE(s.ps->WorldBounds().Contains({3, 0, 0}));
  EXPECT_TRUE(world.WorldBounds().Contains({0, 0, 0}));
  EXPECT_FALSE(world.WorldBounds().Contains({3, 0, 0}));

  // Gravity pulls both down: 9.81 × 0.5 s² / 2 after half a second from rest.
  s.ps->Main().gravityModifier = 1.0f;
  s.Run(0.5f);
  // This is about -1.226. Ten frames of simple Euler steps would give about -1.10 or -1.35, so the
  // tolerance demands that the position be integrated with the velocity's change within each step.
  EXPECT_NEAR(s.ps->Particles()[0].position.y, -0.5f * 9.81f * 0.25f, 1e-3f);
}

TEST(ParticleSystem, QuadsFaceTheCameraWithColourAndSizeOverLifetime) {
  ParticleScene s;
  Camera& camera = s.world.CreateObject("Camera").AddComponent<Camera>();
  s.ps->GetTransform().SetPosition({0, 0, 5});
  s.ps->Main().startSpeed = 0.0f;
  s.ps->Main().startLifetime = 1.0f;
  s.ps->Main().startSize = 2.0f;
  // A random roll leaves edge lengths and facing unchanged, so the checks below must hold at any
  // angle.
  s.ps->Main().startRotation = {0.0f, 360.0f};
  s.ps->Shape().enabled = false;
  s.ps->ColorOverLifetime().enabled = true;
  // The second list holds alpha and time pairs: opaque at birth, clear at death. Halfway through,
  // that gives an alpha of about 128, and the size curve turns 2.0 into 1.0.
  s.ps->ColorOverLifetime().color.SetKeys({{Color::White(), 0}}, {{1, 0}, {0, 1}});
  s.ps->SizeOverLifetime().enabled = true;
  s.ps->SizeOverLifetime().size = AnimationCurve::Linear(0, 1, 1, 0);
  s.ps->Emit(3);
  // Simulate ages the particles directly, without running frames of the world.
  s.ps->Simulate(0.5f);

  const Mesh& mesh = s.ps->BuildMesh(camera);
  ASSERT_EQ(mesh.Vertices().size(), 12u);
  ASSERT_EQ(mesh.IndexCount(), 18);
  const auto& v = mesh.Vertices();
  for (size_t q = 0; q < 3; ++q) {
    // Half its life gone: half the size, half the alpha.
    EXPECT_NEAR(Vector3::Distance(v[4 * q], v[4 * q + 1]), 1.0f, 1e-3f);
    EXPECT_NEAR(mesh.Colors()[4 * q].a, 128, 2);
  }
  for (int t = 0; t < 6; ++t) {
    const auto& idx = mesh.Indices();
    Vector3 a = v[idx[3 * t]], b = v[idx[3 * t + 1]], c = v[idx[3 * t + 2]];
    // The camera looks along +z and front faces are clockwise, so a triangle turned towards it has
    // a normal with negative z.
    EXPECT_LT(Vector3::Cross(b - a, c - a).z, 0.0f) << "triangle " << t << " faces away from the camera";
  }

  // Stretched along the velocity.
  s.ps->Clear();
  s.ps->SizeOverLifetime().enabled = false;
  s.ps->Main().startSpeed = 4.0f;
  s.ps->Main().startSize = 0.5f;
  s.ps->Shape().enabled = true;
  s.ps->Shape().type = ParticleShapeType::Box;
  // A box of no size puts the particle exactly at the emitter, and turning the shape by 90 degrees
  // about y swings its forward axis from +z to +x.
  s.ps->Shape().boxSize = Vector3::Zero();
  s.ps->Shape().rotation = {0, 90, 0};  // flying along +x
  s.ps->SetRenderMode(ParticleRenderMode::StretchedBillboard);
  s.ps->SetLengthScale(1.0f);
  s.ps->SetVelocityScale(0.5f);
  s.ps->Emit(1);
  const Mesh& streak = s.ps->BuildMesh(camera);
  ASSERT_EQ(streak.Vertices().size(), 4u);
  // The length is size times length scale plus speed times velocity scale: 0.5 × 1 + 4 × 0.5 =
  // 2.5. The width, checked next, stays at the plain size.
  EXPECT_NEAR(streak.Vertices()[2].x - streak.Vertices()[0].x, 0.5f + 2.0f, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(streak.Vertices()[0], streak.Vertices()[1]), 0.5f, 1e-3f);
}

TEST(ParticleSystem, AdditiveParticleBrightensWhatIsBehindIt) {
  constexpr int kW = 120, kH = 120;
  SKYRAIL_REQUIRE_GL(ctx, kW, kH);
  test::RenderScene scene(*ctx, Color(0.2f, 0.2f, 0.2f));
  auto& ps = scene.world.CreateObject("Spark").AddComponent<ParticleSystem>();
  ps.Stop(false, ParticleStopBehavior::StopEmittingAndClear);
  ps.GetTransform().SetPosition({0, 0, 5});
  ps.Main().startSpeed = 0.0f;
  // Pure red tells the blend modes apart: adding it leaves the background's green at about 51,
  // while painting over would take green to 0 in the centre.
  ps.Main().startColor = Color(1, 0, 0, 1);
  ps.Shape().enabled = false;
  auto material = std::make_shared<Material>("Transparent/Unlit");
  material->SetBlendMode(BlendMode::Additive);
  ps.SetSharedMaterial(material);
  ps.Emit(1);
  scene.system.RenderFrame();

  test::Pixel centre = scene.Centre();
  test::Pixel corner = scene.At(3, 3);
  EXPECT_GT(centre.r, 230);
  EXPECT_NEAR(centre.g, corner.g, 3);  // added to the background, not painted over it
  EXPECT_LT(corner.r, 70);
}

TEST(EffectTypes, RegisterAsRenderersThatDataCanMake) {
  RegisterEffectTypes();
  // The second call checks that registering again does no harm to the types already there.
  RegisterEffectTypes();
  const TypeInfo* renderer = TypeRegistry::Instance().Find("Renderer");
  ASSERT_NE(renderer, nullptr);
  for (const char* name : {"LineRenderer", "TrailRenderer", "ParticleSystem"}) {
    const TypeInfo* type = TypeRegistry::Instance().Find(name);
    ASSERT_NE(type, nullptr) << name;
    EXPECT_TRUE(type->IsA(*renderer)) << name;
    // These two hooks are what data needs of a type: one to make the component, one to reach its
    // fields.
    EXPECT_TRUE(type->createComponent) << name;
    EXPECT_TRUE(type->visit) << name;
  }
  EXPECT_NE(TypeRegistry::Instance().Find("TrailRenderer")->FindMethod("Clear"), nullptr);
}

}  // namespace
}  // namespace engine
