// The ragdoll on real stage managers: armed at creation, fired once, pushed along the death's
// direction, and the rest of the hero removed; the thrusters stay off after a loss.
#include <gtest/gtest.h>

#include "../StageFixture.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/presentation/PlayerParticleController.h"
#include "game/presentation/PlayerRagdollController.h"
#include "game/presentation/PresentationTypes.h"

namespace {

struct Hero : StageFixture {
  // Held as Refs because the death destroys part of this tree; a test can then ask whether an
  // object is still there without touching a dead one.
  engine::Ref<engine::SceneObject> root;
  engine::Ref<engine::SceneObject> hips;
  engine::Ref<engine::RigidBody> hipsBody, legBody;
  engine::Ref<engine::SphereCollider> legCollider;
  PlayerRagdollController* ragdoll = nullptr;

  Hero() {
    RegisterPresentationTypes();
    engine::SceneObject& r = world.CreateObject("Hero");
    root.Reset(&r);
    engine::SceneObject& h = world.CreateObject("Hips");
    h.GetTransform().SetParent(&r.GetTransform(), false);
    h.GetTransform().SetLocalPosition({0, 50, 0});  // far above anything, in free fall
    hips.Reset(&h);
    hipsBody.Reset(&h.AddComponent<engine::RigidBody>());
    // The two bodies differ in mass so that one equal impulse gives them different speeds, which
    // tells an impulse from a set velocity.
    hipsBody->SetMass(10);
    h.AddComponent<engine::SphereCollider>();
    engine::SceneObject& leg = world.CreateObject("Leg");
    leg.GetTransform().SetParent(&h.GetTransform(), false);
    leg.GetTransform().SetLocalPosition({2, 0, 0});
    legBody.Reset(&leg.AddComponent<engine::RigidBody>());
    legBody->SetMass(4);
    legCollider.Reset(&leg.AddComponent<engine::SphereCollider>());
    // Added last, once the bodies and colliders below the hips exist, since it gathers and arms
    // them at creation. It sits on the hips, which outlive the hero's root, so this pointer stays
    // good after the death.
    ragdoll = &h.AddComponent<PlayerRagdollController>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60);
  }
};

TEST(RagdollTest, ArmedAtCreationThenFiresOnceWithTheDeathsPush) {
  Hero h;
  ASSERT_EQ(h.ragdoll->rigidbodies.size(), 2u);
  EXPECT_TRUE(h.hipsBody->IsKinematic());
  EXPECT_TRUE(h.legBody->IsKinematic());
  EXPECT_FALSE(h.legCollider->Enabled()) << "no contacts while the animation drives the bones";

  // The argument is the push's direction, here along z, where gravity cannot disturb the speeds
  // measured below.
  h.events.OnActivatePlayerRagdollEvent.Invoke({0, 0, 1});
  h.Frames(3);  // past delayBeforeDeath (0.02 s)
  EXPECT_EQ(h.fails, 1);
  ASSERT_TRUE(h.hips) << "the bones stay";
  EXPECT_EQ(h.hips->GetTransform().Parent(), nullptr);
  // The hips were a child of the root and are now top-level. The tolerance leaves room for the
  // short fall since the release.
  EXPECT_NEAR(h.hips->GetTransform().Position().y, 50, 0.5f) << "detached where it was";
  // The root goes one frame later than the detachment, so the bones have left the tree before it
  // is destroyed.
  h.Frames(1);
  EXPECT_FALSE(h.root) << "the rest of the hero is gone";
  EXPECT_FALSE(h.legBody->IsKinematic());
  EXPECT_TRUE(h.legCollider->Enabled());
  // Impulse 20 per body: 2 m/s for 10 kg, 5 m/s for 4 kg.
  EXPECT_NEAR(h.hipsBody->Velocity().z, 2, 0.05f);
  EXPECT_NEAR(h.legBody->Velocity().z, 5, 0.05f);

  // The level end raised by its own FailGame, another death, a later loss: nothing more.
  h.ragdoll->EnableRagdoll({0, 0, 1});
  h.events.OnActivatePlayerRagdollEvent.Invoke({0, 0, 1});
  h.stage.OnLevelEndEvent.Invoke(false);
  h.Frames(3);
  // A second impulse would add another 20 / 4 = 5 m/s and read 10 here.
  EXPECT_NEAR(h.legBody->Velocity().z, 5, 0.05f) << "pushed once";
}

TEST(RagdollTest, ALostLevelDropsTheBodyWithoutAPush) {
  Hero h;
  // The level is lost without a death event, so there is no direction to push along. The bodies
  // are still released, and gravity alone moves them.
  h.stage.FailGame();
  h.Frames(4);
  EXPECT_EQ(h.fails, 1);
  ASSERT_TRUE(h.legBody);
  EXPECT_FALSE(h.legBody->IsKinematic());
  EXPECT_NEAR(h.legBody->Velocity().z, 0, 1e-3f);
  EXPECT_LT(h.legBody->Velocity().y, 0) << "falling";
}

TEST(RagdollTest, ThrustersStayOffAfterALossWhileTheLegsStillFollowTheJump) {
  Hero h;
  engine::SceneObject& arm = h.world.CreateObject("Arm");
  engine::SceneObject& leg = h.world.CreateObject("LegJet");
  // On the root, which the ragdoll removes some frames after a loss. No frame runs in this test,
  // so the reference stays valid to the end.
  auto& thrusters = h.root->AddComponent<PlayerParticleController>();
  thrusters.flyingArmParticleObjs.emplace_back(&arm);
  thrusters.flyingLegParticleObjs.emplace_back(&leg);
  h.events.OnJumpStartedEvent.Invoke(true);
  EXPECT_TRUE(arm.ActiveSelf());
  EXPECT_TRUE(leg.ActiveSelf());
  // The loss itself switches both groups off, with no call from the jump.
  h.stage.FailGame();
  EXPECT_FALSE(arm.ActiveSelf());
  EXPECT_FALSE(leg.ActiveSelf());
  // Called directly because the loss check sits on the arms' switch: even an explicit request to
  // turn them on is refused.
  thrusters.EnableArmFlyingParticles(true);
  EXPECT_FALSE(arm.ActiveSelf()) << "no arms after a loss";
  h.events.OnJumpStartedEvent.Invoke(true);
  EXPECT_TRUE(leg.ActiveSelf()) << "legs carry no loss check";
  h.events.OnJumpStartedEvent.Invoke(false);
  EXPECT_FALSE(leg.ActiveSelf());
}

}  // namespace
