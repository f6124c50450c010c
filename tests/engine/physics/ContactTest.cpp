// Trigger and collision callbacks: who hears them, in which frame, and what happens when the other
// side is disabled or destroyed while they touch.
#include "PhysicsFixture.h"

#include <map>
#include <random>

#include "engine/physics/ContactTracker.h"

namespace physics_test {

// Counts the trigger and collision callbacks that reach each side of a contact and the frame they
// arrive in. Most tests put a ContactLog on both objects, run frames of one step, then read the
// logs; exact frame numbers work because motion is set per frame or starts from a known state.
// Later tests disable, deactivate or destroy one side while it touches, then check which side
// hears the exit and what the physics world still holds.
TEST_F(PhysicsTest, KinematicBodyThroughStaticTriggerEntersAndExitsOnce) {
  SceneObject& zone = Box("Zone", {0, 0, 0}, {1, 1, 1}, true);
  auto& zoneLog = zone.AddComponent<ContactLog>();
  SceneObject& mover = Ball("Mover", {-3, 0, 0}, 0.25f, true);
  auto& moverLog = mover.AddComponent<ContactLog>();
  auto* body = mover.GetComponent<RigidBody>();
  for (int frame = 1; frame <= 60; ++frame) {
    body->MovePosition({-3 + 0.1f * frame, 0, 0});
    world.Frame(0.02f);
  }
  // The ball (radius 0.25) overlaps the box (half size 0.5) from x = -0.7 (frame 23) to x = 0.7 (frame 37).
  for (ContactLog* log : {&zoneLog, &moverLog}) {
    EXPECT_EQ(log->Count("trigger-enter"), 1);
    EXPECT_EQ(log->Count("trigger-exit"), 1);
    EXPECT_EQ(log->FrameOf("trigger-enter"), 23);
    EXPECT_EQ(log->FrameOf("trigger-exit"), 38);
    // The enter frame brings no stay, and the exit frame brings none either, so stays fall in
    // frames 24 to 37, which is 14.
    EXPECT_EQ(log->Count("trigger-stay"), 14);
    EXPECT_EQ(log->Count("collision-enter"), 0);
  }
  EXPECT_EQ(zoneLog.entries.front().other, "Mover");
  EXPECT_EQ(moverLog.entries.front().other, "Zone");
  EXPECT_NEAR(mover.GetTransform().Position().x, 3.0f, 1e-4f);
}

struct LandingCase {
  const char* name;
  bool layersCollide;
};
class LandingTest : public PhysicsTest, public ::testing::WithParamInterface<LandingCase> {};

// The ball drops 2 units, from y = 3 to y = 1, in about 0.64 s or 32 frames. The remaining frames
// of the 150 show that it rests without bouncing off. With the layers ignoring each other it falls
// straight through.
TEST_P(LandingTest, DynamicBodyLandsOnBoxOnceUnlessTheLayersIgnoreEachOther) {
  const int kBall = 8, kGround = 9;
  // The layer matrix is shared by all worlds, not owned by this one; the fixture's reset keeps the
  // change from reaching other tests.
  PhysicsWorld::SetLayerCollision(kBall, kGround, GetParam().layersCollide);
  SceneObject& ground = Box("Ground", {0, 0, 0}, {10, 1, 10}, false, kGround);
  auto& groundLog = ground.AddComponent<ContactLog>();
  SceneObject& ball = Ball("Ball", {0, 3, 0}, 0.5f);
  // Ball takes no layer, so the layer is set after the body exists, and the filter must pick it up
  // before the first contact.
  ball.SetLayer(kBall);
  auto& ballLog = ball.AddComponent<ContactLog>();
  Run(150);
  float y = ball.GetTransform().Position().y;
  if (!GetParam().layersCollide) {
    EXPECT_TRUE(ballLog.entries.empty());
    EXPECT_TRUE(groundLog.entries.empty());
    EXPECT_LT(y, -5);
    // The checks below read the first recorded collision, which does not exist when the layers
    // ignore each other.
    return;
  }
  EXPECT_EQ(ballLog.Count("collision-enter"), 1);
  EXPECT_EQ(groundLog.Count("collision-enter"), 1);
  EXPECT_EQ(ballLog.Count("collision-exit"), 0);
  // Stays must go on while the ball lies at rest, not only during the impact.
  EXPECT_GT(ballLog.Count("collision-stay"), 50);
  EXPECT_NEAR(y, 1.0f, 0.02f);
  // Seen from the ball: the ground, pushing up, met while falling.
  const Collision& hit = ballLog.collisions.front();
  EXPECT_EQ(hit.rigidBody, nullptr);
  // A fall of 2 units ends at sqrt(2 * 9.81 * 2), about 6.3, so 5 is a lower limit with some room.
  // The sign depends on the listener: negative for the ball, positive for the ground.
  EXPECT_LT(hit.relativeVelocity.y, -5);
  EXPECT_GT(hit.impulse.y, 0);
  ASSERT_FALSE(ballLog.firstContacts.empty());
  EXPECT_NEAR(ballLog.firstContacts[0].normal.y, 1, 1e-3f);
  EXPECT_NEAR(ballLog.firstContacts[0].point.y, 0.5f, 0.1f);
  // Seen from the ground, the other way round.
  EXPECT_EQ(groundLog.collisions.front().rigidBody, ball.GetComponent<RigidBody>());
  EXPECT_GT(groundLog.collisions.front().relativeVelocity.y, 5);
}

INSTANTIATE_TEST_SUITE_P(Layers, LandingTest,
                         ::testing::Values(LandingCase{"collide", true}, LandingCase{"ignored", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// All three boxes overlap and one is a trigger, but none has a RigidBody. No callback comes, and
// no contact pair is kept either.
TEST_F(PhysicsTest, StaticCollidersNeverReportContacts) {
  auto& a = Box("A", {0, 0, 0}, {2, 2, 2}).AddComponent<ContactLog>();
  auto& b = Box("B", {0.5f, 0, 0}, {2, 2, 2}).AddComponent<ContactLog>();
  auto& c = Box("C", {0, 0.5f, 0}, {2, 2, 2}, true).AddComponent<ContactLog>();
  Run(10);
  EXPECT_TRUE(a.entries.empty());
  EXPECT_TRUE(b.entries.empty());
  EXPECT_TRUE(c.entries.empty());
  EXPECT_EQ(PhysicsWorld::Of(world)->ContactPairCount(), 0);
}

TEST_F(PhysicsTest, CallbacksReachTheBodysObjectOnceAndTheColliderObject) {
  // The collider sits on a child of the body; both objects hear the contact, each once.
  Box("Ground", {0, 0, 0}, {10, 1, 10});
  SceneObject& root = world.CreateObject("Root");
  root.GetTransform().SetPosition({0, 2, 0});
  root.AddComponent<RigidBody>();
  auto& rootLog = root.AddComponent<ContactLog>();
  SceneObject& child = world.CreateObject("Child", &root.GetTransform());
  child.AddComponent<SphereCollider>().SetRadius(0.5f);
  auto& childLog = child.AddComponent<ContactLog>();
  Run(80);
  EXPECT_EQ(rootLog.Count("collision-enter"), 1);
  EXPECT_EQ(childLog.Count("collision-enter"), 1);
  // The sphere sits at the body's origin, so the root rests at ground top 0.5 plus radius 0.5.
  EXPECT_NEAR(root.GetTransform().Position().y, 1.0f, 0.02f);
}

// Destroys the object of whatever enters, and records it, like a pickup that is collected.
struct Collector : Component {
  int enters = 0;
  void OnTriggerEnter(Collider& other) override {
    ++enters;
    Destroy(other.Object());
  }
};

// The zone carries both a Collector and a log, so the log reads the name of an object that may
// already have been passed to Destroy. The pickups start at different heights and therefore enter
// in different frames.
TEST_F(PhysicsTest, ACallbackThatDestroysTheOtherObjectIsSafe) {
  SceneObject& zone = Box("Zone", {0, 0, 0}, {4, 1, 4}, true);
  auto& collector = zone.AddComponent<Collector>();
  auto& zoneLog = zone.AddComponent<ContactLog>();
  std::vector<SceneObject*> pickups;
  for (int i = 0; i < 3; ++i) {
    SceneObject& p = Ball("Pickup" + std::to_string(i), {float(i) - 1, 1.5f + 0.5f * i, 0}, 0.25f);
    p.AddComponent<ContactLog>();
    pickups.push_back(&p);
  }
  Run(60);
  EXPECT_EQ(collector.enters, 3);
  EXPECT_EQ(zoneLog.Count("trigger-enter"), 3);
  // The destroyed pickup's exit reaches the zone in the frame it goes, and only then.
  EXPECT_EQ(zoneLog.Count("trigger-exit"), 3);
  EXPECT_EQ(zoneLog.Count("trigger-stay"), 0);
  // FrameOf gives the first match, so this compares the frames of the first pickup only; the
  // counts above cover the other two.
  EXPECT_EQ(zoneLog.FrameOf("trigger-exit"), zoneLog.FrameOf("trigger-enter"));
  EXPECT_EQ(world.Find("Pickup0"), nullptr);
  // The zone has no RigidBody, so once the three pickups are gone no body is left.
  EXPECT_EQ(PhysicsWorld::Of(world)->BodyCount(), 0);
  EXPECT_EQ(PhysicsWorld::Of(world)->ContactPairCount(), 0);
}

TEST_F(PhysicsTest, ADisabledColliderLeavesAndOnlyTheOtherSideHearsTheExit) {
  SceneObject& ground = Box("Ground", {0, 0, 0}, {10, 1, 10});
  auto& groundLog = ground.AddComponent<ContactLog>();
  // Starts exactly on the ground's surface (0.5 + 0.5), so contact begins within the first few
  // frames.
  SceneObject& ball = Ball("Ball", {0, 1.0f, 0}, 0.5f);
  auto& ballLog = ball.AddComponent<ContactLog>();
  Run(10);
  ASSERT_EQ(groundLog.Count("collision-enter"), 1);
  ball.GetComponent<SphereCollider>()->SetEnabled(false);
  // Taken after the collider is disabled but before the next frame, so the exit belongs to this
  // number plus one.
  int64_t disabledAt = world.GetTime().frameCount;
  Run(1);
  EXPECT_EQ(groundLog.Count("collision-exit"), 1);
  EXPECT_EQ(groundLog.FrameOf("collision-exit"), disabledAt + 1);
  EXPECT_EQ(ballLog.Count("collision-exit"), 0);
  // Nothing holds it up any more.
  Run(30);
  EXPECT_LT(ball.GetTransform().Position().y, 0);
}

// The count adds up over the test, so the 2 at the end is the first entry plus the one after
// reactivation: coming back counts as a new contact, not a continued one.
TEST_F(PhysicsTest, DeactivatingAnObjectInsideATriggerExitsOnTheNextStep) {
  SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto& zoneLog = zone.AddComponent<ContactLog>();
  SceneObject& ball = Ball("Ball", {0, 0, 0}, 0.25f, true);
  Run(3);
  ASSERT_EQ(zoneLog.Count("trigger-enter"), 1);
  ball.SetActive(false);
  Run(2);
  EXPECT_EQ(zoneLog.Count("trigger-exit"), 1);
  ball.SetActive(true);
  Run(2);
  EXPECT_EQ(zoneLog.Count("trigger-enter"), 2);
}

// A lone collider without a body is enough to keep the physics world alive. It goes in the frame
// after its owner is destroyed, and the next collider brings a new one at once, without a frame.
TEST_F(PhysicsTest, TheBulletWorldGoesWithTheLastPhysicsComponent) {
  SceneObject& a = Box("A", {0, 0, 0}, {1, 1, 1});
  ASSERT_NE(PhysicsWorld::Of(world), nullptr);
  Destroy(a);
  Run(1);
  EXPECT_EQ(PhysicsWorld::Of(world), nullptr);
  Box("B", {0, 0, 0}, {1, 1, 1});
  EXPECT_NE(PhysicsWorld::Of(world), nullptr);
}

}  // namespace physics_test

namespace physics_test {

// The pair index is an open-addressing table with backward-shift removal: random adds, moves and
// removals, past several growths, must keep answering as a plain map does.
TEST(PairIndexTest, AnswersAsAMapThroughGrowthAndRemovals) {
  PairIndex index;
  std::map<uint64_t, uint32_t> expected;
  std::mt19937 random(7);
  // Keys of collider ids as the tracker makes them, from a small range so that runs collide.
  auto key = [&] {
    uint32_t a = 1 + random() % 900, b = 1 + random() % 900;
    return (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
  };
  for (int round = 0; round < 20000; ++round) {
    const uint64_t k = key();
    const int op = static_cast<int>(random() % 3);
    if (op == 0) {
      bool added = false;
      const uint32_t got = index.FindOrAdd(k, static_cast<uint32_t>(round), added);
      auto [it, fresh] = expected.try_emplace(k, static_cast<uint32_t>(round));
      ASSERT_EQ(added, fresh) << round;
      ASSERT_EQ(got, it->second) << round;
    } else if (op == 1 && expected.count(k)) {
      index.Set(k, static_cast<uint32_t>(round));
      expected[k] = static_cast<uint32_t>(round);
    } else {
      index.Erase(k);
      expected.erase(k);
    }
    ASSERT_EQ(index.Size(), expected.size()) << round;
  }
  for (auto [k, v] : expected) {
    bool added = true;
    EXPECT_EQ(index.FindOrAdd(k, 0, added), v);
    EXPECT_FALSE(added);
  }
}

}  // namespace physics_test
