// An enemy's ragdoll on real stage managers: kinematic and without contacts while he lives; at his
// death one push of (its place − the hero's) × 3, so a body farther from the hero flies faster.
#include <gtest/gtest.h>

#include "../StageFixture.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/EnemyRagdollController.h"
#include "game/combat/EnemySmall.h"
#include "game/combat/Player.h"

namespace {

struct Range : StageFixture {
  Range() {
    world.CreateObject("Hero").AddComponent<Player>();  // at the origin; it registers itself
  }
  // A soldier at `z` high above the ground, with one 1 kg body under his ragdoll controller.
  struct Soldier {
    EnemySmall* enemy;
    engine::Ref<engine::RigidBody> body;
    engine::Ref<engine::SphereCollider> collider;
    engine::Ref<engine::SceneObject> ragdoll;
  };
  Soldier Make(float z) {
    engine::SceneObject& root = world.CreateObject("Soldier");
    root.GetTransform().SetPosition({0, 50, z});
    Soldier s{&root.AddComponent<EnemySmall>(), {}, {}, {}};
    engine::SceneObject& hips = world.CreateObject("Hips");
    hips.GetTransform().SetParent(&root.GetTransform(), false);
    s.body.Reset(&hips.AddComponent<engine::RigidBody>());
    s.body->SetMass(1);
    s.body->SetUseGravity(false);
    s.collider.Reset(&hips.AddComponent<engine::SphereCollider>());
    hips.AddComponent<EnemyRagdollController>();
    s.ragdoll.Reset(&hips);
    return s;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60);
  }
};

TEST(EnemyRagdollTest, AFartherBodyIsPushedHarderOnceAndOutlivesTheEnemy) {
  Range r;
  Range::Soldier near = r.Make(10);
  Range::Soldier far = r.Make(20);
  EXPECT_TRUE(near.body->IsKinematic());
  EXPECT_FALSE(near.collider->Enabled()) << "no contacts while he lives";

  near.enemy->DestroyThis();
  far.enemy->DestroyThis();
  near.enemy->OnThisEnemyDeadEvent.Invoke();  // a second death call changes nothing
  r.Frames(1);
  ASSERT_TRUE(near.ragdoll && far.ragdoll) << "the bodies stay when the enemies go";
  EXPECT_EQ(near.ragdoll->GetTransform().Parent(), nullptr);
  EXPECT_FALSE(near.body->IsKinematic());
  EXPECT_TRUE(near.collider->Enabled());
  // (0, 50, 10) − (0, 0, 0) × 3 on 1 kg, and twice as far along z for the other.
  EXPECT_NEAR(near.body->Velocity().z, 30, 0.5f);
  EXPECT_NEAR(near.body->Velocity().y, 150, 1.0f);
  EXPECT_NEAR(far.body->Velocity().z, 60, 0.5f);
}

}  // namespace
