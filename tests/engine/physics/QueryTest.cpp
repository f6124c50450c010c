// Ray casts, sphere casts and overlaps: layer masks, triggers as the project setting or the call
// says, compound bodies, and static colliders moved by their transform.
#include "PhysicsFixture.h"

#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"

namespace physics_test {

// Sends rays, sphere casts and overlap tests into a small scene and checks which collider answers
// and at what distance. SetUp puts two unit boxes on the z axis, at 5 and at 10, with only the far
// one on the named layer, so a mask can pick it out behind the near one. Queries work straight
// after objects are created, without a frame; moving a static collider's transform needs one step
// before queries see it.
class QueryTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // GetMask looks the layer up by this name, and the base SetUp has just cleared the names, so
    // this has to follow it.
    Layers::SetName(3, "Enemy");
    near_ = &Box("Near", {0, 0, 5}, {1, 1, 1});
    far_ = &Box("Far", {0, 0, 10}, {1, 1, 1}, false, 3);
  }
  SceneObject* near_;
  SceneObject* far_;
};

TEST_F(QueryTest, LayerMasksFilterRaysAndOverlaps) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, near_->GetComponent<BoxCollider>());
  // The near box is centred at 5 with half size 0.5, so its front face is at 4.5.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  EXPECT_EQ(hit.rigidBody, nullptr);

  // The ray passes through the near box, which is not in the mask, and reaches the far box's face
  // at 9.5.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Layers::GetMask({"Enemy"})));
  EXPECT_EQ(hit.collider, far_->GetComponent<BoxCollider>());
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, LayerMask::Of(5)));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.4f));  // too short
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));        // no direction

  // Shot from behind, so the far box comes first: the hits are ordered by distance along the ray
  // (9.5, then 14.5), not by creation.
  auto all = Physics::RaycastAll({0, 0, 20}, {0, 0, -1}, 100);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, far_->GetComponent<BoxCollider>());
  EXPECT_EQ(all[1].collider, near_->GetComponent<BoxCollider>());

  EXPECT_EQ(Physics::OverlapSphere({0, 0, 5.9f}, 0.5f).size(), 1u);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 5.9f}, 0.5f, Layers::GetMask({"Enemy"})).size(), 0u);
  // The centre is 2 away from both facing sides (5.5 and 9.5), so a radius of 2.1 touches both
  // boxes and 1.9 touches neither.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 7.5f}, 2.1f).size(), 2u);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 7.5f}, 1.9f).size(), 0u);

  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100, Layers::GetMask({"Enemy"})));
  EXPECT_EQ(hit.collider, far_->GetComponent<BoxCollider>());
  // The distance is how far the sphere's centre travels: face at 9.5 minus radius 0.5.
  EXPECT_NEAR(hit.distance, 9.0f, 0.02f);
}

struct TriggerCase {
  const char* name;
  bool projectSetting;
  QueryTriggers argument;
  bool hitsTrigger;
};
class TriggerQueryTest : public QueryTest, public ::testing::WithParamInterface<TriggerCase> {};

// The trigger stands in front of the near box, so the ray hits something in each case, and which
// collider it names shows whether triggers count.
TEST_P(TriggerQueryTest, RaysMeetTriggersAsTheSettingOrTheArgumentSays) {
  SceneObject& zone = Box("Zone", {0, 0, 2}, {1, 1, 1}, true);
  PhysicsWorld::SetQueriesHitTriggers(GetParam().projectSetting);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Layers::All(), GetParam().argument));
  EXPECT_EQ(hit.collider, GetParam().hitsTrigger ? zone.GetComponent<BoxCollider>() : near_->GetComponent<BoxCollider>());
  // The small sphere lies wholly inside the zone and far from the solid boxes, so the count
  // depends on the trigger alone.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 2}, 0.1f, Layers::All(), GetParam().argument).size(),
            GetParam().hitsTrigger ? 1u : 0u);
}

// UseGlobal follows the project setting. The last two cases set the argument against the setting,
// and the argument wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerQueryTest,
    ::testing::Values(TriggerCase{"GlobalOn", true, QueryTriggers::UseGlobal, true},
                      TriggerCase{"GlobalOff", false, QueryTriggers::UseGlobal, false},
                      TriggerCase{"IgnoreBeatsSetting", true, QueryTriggers::Ignore, false},
                      TriggerCase{"CollideBeatsSetting", false, QueryTriggers::Collide, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The body at x = 5 has a box at x = 4 and a sphere at x = 6. A ray down through either must name
// that child's collider together with the parent's body.
TEST_F(QueryTest, RaysNameTheChildColliderOfACompoundBody) {
  SceneObject& root = world.CreateObject("Body");
  root.GetTransform().SetPosition({5, 0, 0});
  auto& body = root.AddComponent<RigidBody>();
  body.SetUseGravity(false);
  SceneObject& left = world.CreateObject("Left", &root.GetTransform());
  left.GetTransform().SetLocalPosition({-1, 0, 0});
  auto& leftBox = left.AddComponent<BoxCollider>();
  SceneObject& right = world.CreateObject("Right", &root.GetTransform());
  right.GetTransform().SetLocalPosition({1, 0, 0});
  right.AddComponent<SphereCollider>();
  auto* rightBall = right.GetComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({4, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, &leftBox);
  EXPECT_EQ(hit.rigidBody, &body);
  ASSERT_TRUE(Physics::Raycast({6, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, rightBall);
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  EXPECT_EQ(leftBox.AttachedRigidBody(), &body);
}

TEST_F(QueryTest, MovingAStaticColliderTransformMovesItAtTheNextStep) {
  near_->GetTransform().SetPosition({0, 0, 3});
  Run(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The face is at 3 - 0.5 = 2.5. After scaling z by 3 the half size is 1.5, and the face moves to
  // 1.5.
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  // Scale reaches the shape too.
  near_->GetTransform().SetLocalScale({1, 1, 3});
  Run(1);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
}

TEST_F(QueryTest, TriangleMeshAndConvexHullColliders) {
  // A floor of two triangles at y = -2, and a hull of a tetrahedron's points above it.
  SceneObject& floor = world.CreateObject("Floor");
  PhysicsMesh quad;
  quad.vertices = {{-5, -2, -5}, {5, -2, -5}, {5, -2, 5}, {-5, -2, 5}};
  // Two triangles sharing the diagonal from corner 0 to corner 2, wound so that their normals
  // point up.
  quad.indices = {0, 2, 1, 0, 3, 2};
  floor.AddComponent<MeshCollider>().SetMesh(quad);
  SceneObject& hull = world.CreateObject("Hull");
  hull.GetTransform().SetPosition({-3, 0, 0});
  auto& hullCollider = hull.AddComponent<MeshCollider>();
  hullCollider.SetConvex(true);
  // The index list is empty: a convex hull is built from its points alone.
  hullCollider.SetMesh({{{0, 1, 0}, {-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}, {}});
  RaycastHit hit;
  // The point x = 2, z = 2 lies on that shared diagonal, so the hit also shows there is no gap
  // between the triangles.
  ASSERT_TRUE(Physics::Raycast({2, 5, 2}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, floor.GetComponent<MeshCollider>());
  EXPECT_NEAR(hit.point.y, -2, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({-3, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, &hullCollider);
  EXPECT_NEAR(hit.point.y, 1, 0.02f);
  // A broken mesh is left out, with a warning, and does not stop the others.
  SceneObject& broken = world.CreateObject("Broken");
  // There is one vertex, so indices 1 and 7 point past the end. The floor must still answer the
  // ray that follows.
  broken.AddComponent<MeshCollider>().SetMesh({{{0, 0, 0}}, {0, 1, 7}});
  EXPECT_TRUE(Physics::Raycast({2, 5, 2}, {0, -1, 0}, hit));
}

TEST_F(QueryTest, ABodyMovedBeforeItsFirstStepIsFoundWhereItsTransformIs) {
  SceneObject& o = Ball("Mover", {20, 0, 0}, 0.5f);
  o.GetComponent<RigidBody>()->SetUseGravity(false);
  o.AddComponent<BoxCollider>().SetIsTrigger(true);  // rides on the body as its own object
  o.GetTransform().SetPosition({-20, 0, 0});
  // No frame has run since the move, yet both colliders, the sphere and the trigger box, must be
  // found at the new place and none at the old.
  EXPECT_EQ(Physics::OverlapSphere({-20, 0, 0}, 0.2f, Layers::All(), QueryTriggers::Collide).size(), 2u);
  EXPECT_EQ(Physics::OverlapSphere({20, 0, 0}, 0.2f, Layers::All(), QueryTriggers::Collide).size(), 0u);
}

}  // namespace physics_test
