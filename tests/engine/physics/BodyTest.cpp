// Rigid bodies: forces and their modes, the step length, kinematic pushes, teleports, constraints,
// joints, and the registered fields.
#include "PhysicsFixture.h"

#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/PhysicsTypes.h"

namespace physics_test {

// Drives bodies through the fixture's world one fixed step at a time and compares velocity and
// position with values worked out by hand. Each test builds its objects, sets up the body, calls
// Run or world.Frame, and only then reads the body or its transform, because forces and poses take
// effect in a step. Force modes, joint kinds and start poses are parameterised: a case struct or a
// bool feeds one test body. The field test needs no simulation and walks the type registry with a
// visitor that collects names.
struct ForceCase {
  const char* name;
  ForceMode mode;
  float expectedVelocityX;  // mass 2, push 10 along x, one step of 0.02 s
};
class ForceTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// Gravity and angular drag are off, so the push alone sets the velocity. Two frames run: the first
// must turn the push into speed, the second must leave that speed unchanged.
TEST_P(ForceTest, PushGivesTheExpectedVelocity) {
  SceneObject& o = Ball("Ball", {0, 0, 0}, 0.5f);
  auto* body = o.GetComponent<RigidBody>();
  body->SetMass(2);
  body->SetUseGravity(false);
  body->SetAngularDrag(0);
  body->AddForce({10, 0, 0}, GetParam().mode);
  Run(1);
  EXPECT_NEAR(body->Velocity().x, GetParam().expectedVelocityX, 1e-4f);
  EXPECT_NEAR(body->Velocity().y, 0, 1e-6f);
  // A force lasts one step only.
  Run(1);
  EXPECT_NEAR(body->Velocity().x, GetParam().expectedVelocityX, 1e-4f);
  // Two steps of travel at full speed: the new velocity already moves the ball in the step that
  // applied the force. For Impulse that is 2 * 0.02 * 5 = 0.2.
  EXPECT_NEAR(o.GetTransform().Position().x, 2 * 0.02f * GetParam().expectedVelocityX, 1e-4f);
}

// Impulse divides by the mass (10 / 2 = 5) and VelocityChange ignores it (10). Force and
// Acceleration are also scaled by the step: 10 * 0.02 / 2 = 0.1 and 10 * 0.02 = 0.2.
INSTANTIATE_TEST_SUITE_P(Modes, ForceTest,
                         ::testing::Values(ForceCase{"Impulse", ForceMode::Impulse, 5},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10},
                                           ForceCase{"Force", ForceMode::Force, 0.1f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 0.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ANewStepLengthTakesEffectAtTheNextStep) {
  SceneObject& o = Ball("Ball", {0, 10, 0}, 0.5f);
  auto* body = o.GetComponent<RigidBody>();
  body->SetDrag(0);
  Run(1);
  EXPECT_NEAR(body->Velocity().y, -9.81f * 0.02f, 1e-4f);
  Time::SetFixedDeltaTime(0.05f);
  // The frame time has to match the new step length, otherwise the frame would not hold exactly
  // one step. The fall speed then covers 0.02 + 0.05 = 0.07 s of gravity.
  world.Frame(0.05f);  // exactly one step of the new length
  EXPECT_NEAR(body->Velocity().y, -9.81f * 0.07f, 1e-4f);
  // Gravity is a project setting and reaches running bodies.
  PhysicsWorld::SetGravity({0, 0, 0});
  world.Frame(0.05f);
  // The speed is the same as before the frame: without gravity the body keeps what it had gained,
  // and nothing is added.
  EXPECT_NEAR(body->Velocity().y, -9.81f * 0.07f, 1e-4f);
}

// The ground's top is at y = 0.5, so crate and pusher, both centred at y = 1, start resting on it.
// Their facing sides are 1 unit apart, which the pusher covers in its first 20 moves.
TEST_F(PhysicsTest, KinematicMovePushesDynamicBodiesAndTransformsTeleport) {
  Box("Ground", {0, 0, 0}, {40, 1, 40});
  SceneObject& crate = Box("Crate", {0, 1, 0}, {1, 1, 1});
  crate.AddComponent<RigidBody>();
  SceneObject& pusher = Box("Pusher", {-2, 1, 0}, {1, 1, 1});
  auto& kinematic = pusher.AddComponent<RigidBody>();
  kinematic.SetIsKinematic(true);
  Run(10);
  for (int i = 1; i <= 50; ++i) {
    // Each target is 0.05 further on, so the pusher travels at 0.05 / 0.02 = 2.5 units per second
    // and ends at -2 + 50 * 0.05 = 0.5. Its front face is then at x = 1, which puts the crate's
    // centre near 1.5.
    kinematic.MovePosition({-2 + 0.05f * i, 1, 0});
    world.Frame(0.02f);
  }
  EXPECT_NEAR(pusher.GetTransform().Position().x, 0.5f, 1e-4f);
  EXPECT_GT(crate.GetTransform().Position().x, 1.4f);  // pushed ahead of the pusher's face
  // Moving a dynamic body's transform places it there; it keeps its speed (one step's worth of drift).
  crate.GetTransform().SetPosition({10, 5, 10});
  Run(1);
  // The tolerance leaves room for the speed the crate kept: 2.5 * 0.02 = 0.05 along x in one step.
  // The fall in y is only about 0.004.
  EXPECT_NEAR(crate.GetTransform().Position().x, 10, 0.1f);
  EXPECT_NEAR(crate.GetTransform().Position().y, 5, 0.05f);
  // And so does a kinematic body's transform, without flinging what it lands next to.
  pusher.GetTransform().SetPosition({10, 1, 12});
  Run(1);
  // Reads the position from the body and not the transform, so it proves that physics took over
  // the new pose.
  EXPECT_NEAR(kinematic.Position().z, 12, 1e-4f);
}

// The body is pushed along a free axis and a frozen one at once: gravity pulls on y and the torque
// on the rotation, while x moves freely for 25 * 0.02 = 0.5 s at speed 1.
TEST_F(PhysicsTest, ConstraintsFreezeAxesAndSwitchAtRunTime) {
  SceneObject& o = Ball("Ball", {0, 5, 0}, 0.5f);
  auto* body = o.GetComponent<RigidBody>();
  body->SetConstraints(RigidBodyConstraints::FreezePositionY | RigidBodyConstraints::FreezeRotation);
  body->SetVelocity({1, 0, 0});
  body->AddTorque({0, 0, 5}, ForceMode::VelocityChange);
  Run(25);
  EXPECT_NEAR(o.GetTransform().Position().y, 5, 1e-4f);
  EXPECT_NEAR(o.GetTransform().Position().x, 0.5f, 0.02f);
  EXPECT_TRUE(o.GetTransform().Rotation() == Quaternion::Identity());
  body->SetConstraints(RigidBodyConstraints::None);
  body->SetUseGravity(false);
  // With the constraints gone, being kinematic is what must hold the ball at y = 5 for the next
  // five frames, together with gravity being off.
  body->SetIsKinematic(true);
  Run(5);
  EXPECT_NEAR(o.GetTransform().Position().y, 5, 1e-4f);
  body->SetIsKinematic(false);
  body->SetUseGravity(true);
  Run(5);
  // Five steps of gravity from rest drop the ball by 9.81 * 0.02 * 0.02 * (1 + 2 + 3 + 4 + 5),
  // about 0.06, which is clearly below 4.99.
  EXPECT_LT(o.GetTransform().Position().y, 4.99f);
}

// Joins each link to the one before it with a joint of type J. The first link gets no joint, so a
// list of one or none stays unjoined. The links must already carry their RigidBody.
template <class J>
void JoinChain(std::vector<SceneObject*>& links) {
  for (size_t i = 1; i < links.size(); ++i) {
    auto& joint = links[i]->AddComponent<J>();
    // The anchor is in the link's own space. Centres are 1 apart, so -0.5 from link i and +0.5
    // from link i - 1 are the same point, which the test later compares.
    joint.SetAnchor({-0.5f, 0, 0});  // the shared face with the previous link
    joint.SetConnectedBody(links[i - 1]->GetComponent<RigidBody>());
  }
}

class JointTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

// Only one end is kicked, so the joints have to carry the motion to the other two links while the
// whole chain falls.
TEST_P(JointTest, AThreeBodyChainFallsAndStaysJointed) {
  std::vector<SceneObject*> links;
  for (int i = 0; i < 3; ++i) {
    SceneObject& link = Box("Link" + std::to_string(i), {float(i), 20, 0}, {0.9f, 0.2f, 0.2f});
    link.AddComponent<RigidBody>();
    links.push_back(&link);
  }
  if (GetParam()) JoinChain<CharacterJoint>(links);
  else JoinChain<FixedJoint>(links);
  links[0]->GetComponent<RigidBody>()->AddForce({0, 3, 2}, ForceMode::VelocityChange);  // a tumble
  Run(60);
  for (size_t i = 1; i < links.size(); ++i) {
    Vector3 here = links[i]->GetTransform().TransformPoint({-0.5f, 0, 0});
    Vector3 there = links[i - 1]->GetTransform().TransformPoint({0.5f, 0, 0});
    EXPECT_LT(Vector3::Distance(here, there), 0.05f) << "joint " << i;
  }
  float fallen = 20 - links[1]->GetTransform().Position().y;
  // Free fall over 60 * 0.02 = 1.2 s is about 7.06. The 3 units of slack cover the upward kick,
  // which is 3 on one of three equal links, so about 1 for the chain and 1.2 units over the run.
  EXPECT_GT(fallen, 0.5f * 9.81f * 1.2f * 1.2f - 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JointTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "CharacterJoint" : "FixedJoint"); });

// Lists the fields a visitor sees, by name.
struct NameLister : FieldVisitor {
  std::vector<std::string> names;
  bool IsReading() const override { return false; }
  // Copies the view into a string of its own, because the list is read after the visit has ended.
  void Note(std::string_view n) { names.emplace_back(n); }
  void VisitBool(std::string_view n, bool&) override { Note(n); }
  void VisitInt(std::string_view n, int&) override { Note(n); }
  void VisitInt64(std::string_view n, int64_t&) override { Note(n); }
  void VisitFloat(std::string_view n, float&) override { Note(n); }
  void VisitDouble(std::string_view n, double&) override { Note(n); }
  void VisitString(std::string_view n, std::string&) override { Note(n); }
  void VisitEnum(std::string_view n, const EnumField&) override { Note(n); }
  void VisitFloats(std::string_view n, float*, size_t) override { Note(n); }
  void VisitList(std::string_view n, ListAccess&) override { Note(n); }
  void VisitMap(std::string_view n, MapAccess&) override { Note(n); }
  bool BeginObject(std::string_view n) override {
    Note(n);
    return false;
  }
  void EndObject() override {}
  void VisitCustom(std::string_view n, const CustomField&) override { Note(n); }
};

// Registration has to come first, as the lookups below go by name. The field lists are compared in
// order, so adding, renaming or moving a registered field means changing the list here. Fields
// shared by a family, such as isTrigger, come before a type's own.
TEST_F(PhysicsTest, TypesRegisterWithTheirDesignerFields) {
  RegisterPhysicsTypes();
  struct Expect {
    const char* type;
    std::vector<std::string> fields;
  };
  const Expect cases[] = {
      {"RigidBody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "sleepThreshold", "constraints"}},
      {"BoxCollider", {"isTrigger", "center", "size"}},
      {"SphereCollider", {"isTrigger", "center", "radius"}},
      {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
      {"MeshCollider", {"isTrigger", "convex", "mesh"}},
      {"CharacterJoint",
       {"connectedBody", "anchor", "axis", "enableCollision", "swingAxis", "lowTwistLimit", "highTwistLimit",
        "swing1Limit", "swing2Limit"}},
      {"FixedJoint", {"connectedBody", "anchor", "axis", "enableCollision"}},
  };
  for (const Expect& e : cases) {
    const TypeInfo* type = TypeRegistry::Instance().Find(e.type);
    ASSERT_NE(type, nullptr) << e.type;
    ASSERT_TRUE(type->createComponent) << e.type;
    // The component is created on its own, without a SceneObject, so visiting its fields must not
    // depend on an owner.
    auto component = type->createComponent();
    NameLister lister;
    type->visit(type->fromComponent(component.get()), lister);
    EXPECT_EQ(lister.names, e.fields) << e.type;
  }
  const TypeInfo* box = TypeRegistry::Instance().Find("BoxCollider");
  const TypeInfo* collider = TypeRegistry::Instance().Find("Collider");
  ASSERT_NE(collider, nullptr);
  // Checks the link between derived and base type. The pointer box needs no null check here
  // because the loop above has already asserted that BoxCollider is found.
  EXPECT_TRUE(box->IsA(*collider));
}

}  // namespace physics_test

namespace physics_test {

// A body that starts simulating (kinematic switched off, or joining the world) starts from its
// transform as game code left it, not from the last pose physics knew.
class StartPoseTest;
// The two hooks are plain function pointers, so the lambdas in the cases cannot capture anything.
// The first one is given the fixture because some cases have to run frames before the move.
struct StartCase {
  const char* name;
  void (*before)(StartPoseTest&, RigidBody&);  // runs before the transform moves
  void (*after)(RigidBody&);                   // runs after it, in the same frame
  // Gives googletest a readable name to print for a case in place of its raw bytes.
  friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};
class StartPoseTest : public PhysicsTest, public ::testing::WithParamInterface<StartCase> {
 public:
  // Run is protected in the fixture, and the case lambdas are not members, so they step the world
  // through this.
  void Frames(int n) { Run(n); }
};

// The order is the point: the first hook, then the move, then the second hook, all before the next
// frame. Gravity is off, so any distance from the new pose comes from physics using the old one,
// over 7 units away.
TEST_P(StartPoseTest, BodyStartsFromItsTransformsCurrentPose) {
  SceneObject& o = Ball("Ball", {0, 3, 0}, 0.5f);
  auto& body = *o.GetComponent<RigidBody>();
  body.SetUseGravity(false);
  GetParam().before(*this, body);
  const Quaternion turn = Quaternion::Euler(0, 90, 0);
  o.GetTransform().SetPositionAndRotation({7, 4, -2}, turn);
  GetParam().after(body);
  Run(1);
  EXPECT_LT(Vector3::Distance(o.GetTransform().Position(), {7, 4, -2}), 1e-3f);
  EXPECT_LT(Vector3::Distance(body.Position(), {7, 4, -2}), 1e-3f);
  // A quaternion and its negative are the same rotation, hence the absolute value. The limit
  // allows an error of about 1.6 degrees.
  EXPECT_GT(std::fabs(Quaternion::Dot(o.GetTransform().Rotation(), turn)), 0.9999f);
  // And it stays there: nothing pulls it back towards the old pose.
  Run(3);
  EXPECT_LT(Vector3::Distance(o.GetTransform().Position(), {7, 4, -2}), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StartPoseTest,
    ::testing::Values(
        StartCase{"KinematicSwitchedOffAfterTheMove",
                  [](StartPoseTest& t, RigidBody& b) {
                    // Physics gets three frames to settle on the kinematic pose, so there is an
                    // old pose it could wrongly return to.
                    b.SetIsKinematic(true);
                    t.Frames(3);
                  },
                  [](RigidBody& b) { b.SetIsKinematic(false); }},
        StartCase{"NewBodyMovedBeforeItsFirstStep", [](StartPoseTest&, RigidBody&) {}, [](RigidBody&) {}},
        StartCase{"BodyReenabledAfterMovingWhileDisabled",
                  [](StartPoseTest& t, RigidBody& b) {
                    t.Frames(2);
                    b.SetEnabled(false);
                    // One more frame passes while the body is disabled, so it has sat out a step
                    // before it is moved and enabled again.
                    t.Frames(1);
                  },
                  [](RigidBody& b) { b.SetEnabled(true); }},
        StartCase{"ObjectReactivatedAfterMovingWhileInactive",
                  [](StartPoseTest& t, RigidBody& b) {
                    t.Frames(2);
                    // Unlike the disabled case, no frame runs between deactivating and
                    // reactivating, so leaving, moving and rejoining all happen within one frame.
                    b.Object().SetActive(false);
                  },
                  [](RigidBody& b) { b.Object().SetActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace physics_test

namespace physics_test {

// Moving a body never rebuilds it in the simulation: a rebuild drops its contacts and costs a
// broadphase re-add, and a hero moved every step would pay it every step.
TEST_F(PhysicsTest, MovingBodiesAreNeverRebuilt) {
  Box("Ground", {0, 0, 0}, {40, 1, 40});
  // A rig as the hero's: a kinematic body on a layer of its own, with solid colliders on itself
  // and on a child, and a trigger on another child.
  SceneObject& hero = world.CreateObject("Hero");
  hero.SetLayer(8);
  hero.GetTransform().SetPosition({-5, 2, 0});
  hero.AddComponent<BoxCollider>().SetSize({1, 2, 1});
  auto& heroBody = hero.AddComponent<RigidBody>();
  heroBody.SetIsKinematic(true);
  for (int i = 0; i < 2; ++i) {
    SceneObject& part = world.CreateObject(i ? "Sensor" : "Arm", &hero.GetTransform());
    part.SetLayer(8);
    part.GetTransform().SetLocalPosition({0.8f, 0.5f, 0});
    auto& box = part.AddComponent<BoxCollider>();
    box.SetSize({0.5f, 0.5f, 0.5f});
    box.SetIsTrigger(i == 1);
  }
  SceneObject& ball = Ball("Ball", {3, 4, 0}, 0.5f);
  ball.SetLayer(3);
  Run(1);
  PhysicsWorld* physics = PhysicsWorld::Of(world);
  ASSERT_NE(physics, nullptr);
  const uint64_t built = physics->BodyBuilds();
  EXPECT_EQ(built, 2u);
  EXPECT_EQ(physics->BodiesInSimulation(), 2);
  for (int i = 1; i <= 40; ++i) {
    // Moved by its transform, then by MovePosition, while the ball falls, lands and rests.
    if (i <= 20) hero.GetTransform().SetPosition({-5 + 0.1f * i, 2, 0});
    else heroBody.MovePosition({-3 + 0.1f * (i - 20), 2, 0});
    Run(1);
  }
  EXPECT_LT(ball.GetTransform().Position().y, 1.1f);
  EXPECT_EQ(physics->BodyBuilds(), built);
  // What does change the body still rebuilds it.
  heroBody.SetIsKinematic(false);
  Run(1);
  EXPECT_EQ(physics->BodyBuilds(), built + 1);
}

}  // namespace physics_test

namespace physics_test {

// A ragdoll as the characters carry one: bones with bodies, kinematic and without contacts, joined
// in a chain under a root that the game moves. Idle bones cost the simulation nothing until the
// ragdoll switches on; then they fall from where the root took them, jointed as they were made.
TEST_F(PhysicsTest, IdleRagdollBonesWakeWhereTheirRootTookThem) {
  Box("Ground", {0, 0, 0}, {60, 1, 60});
  SceneObject& root = world.CreateObject("Character");
  std::vector<SceneObject*> bones;
  for (int i = 0; i < 3; ++i) {
    SceneObject& bone = world.CreateObject("Bone" + std::to_string(i), i ? &bones.back()->GetTransform() : &root.GetTransform());
    bone.GetTransform().SetLocalPosition(i ? Vector3{1, 0, 0} : Vector3{0, 5, 0});
    auto& box = bone.AddComponent<BoxCollider>();
    box.SetSize({0.9f, 0.2f, 0.2f});
    box.SetEnabled(false);
    bone.AddComponent<RigidBody>().SetIsKinematic(true);
    if (i) {
      auto& joint = bone.AddComponent<CharacterJoint>();
      joint.SetAnchor({-0.5f, 0, 0});
      joint.SetConnectedBody(bones.back()->GetComponent<RigidBody>());
    }
    bones.push_back(&bone);
  }
  Run(1);
  PhysicsWorld* physics = PhysicsWorld::Of(world);
  ASSERT_NE(physics, nullptr);
  EXPECT_EQ(physics->IdleBodies(), 3);
  for (int i = 1; i <= 30; ++i) {
    root.GetTransform().SetPosition({0.5f * i, 0, 2});
    Run(1);
  }
  EXPECT_EQ(physics->IdleBodies(), 3);
  for (SceneObject* bone : bones) {
    bone->GetComponent<RigidBody>()->SetIsKinematic(false);
    bone->GetComponent<BoxCollider>()->SetEnabled(true);
  }
  bones[0]->GetTransform().SetParent(nullptr, true);
  Run(1);
  EXPECT_EQ(physics->IdleBodies(), 0);
  EXPECT_NEAR(bones[0]->GetTransform().Position().x, 15, 0.05f);
  EXPECT_NEAR(bones[0]->GetTransform().Position().z, 2, 0.05f);
  Run(120);
  for (size_t i = 1; i < bones.size(); ++i) {
    Vector3 here = bones[i]->GetTransform().TransformPoint({-0.5f, 0, 0});
    Vector3 there = bones[i - 1]->GetTransform().TransformPoint({0.5f, 0, 0});
    EXPECT_LT(Vector3::Distance(here, there), 0.05f) << "joint " << i;
  }
  EXPECT_LT(bones[1]->GetTransform().Position().y, 1.0f);  // down on the ground
  EXPECT_NEAR(bones[1]->GetTransform().Position().x, 16, 1.0f);
}

// A kinematic body that a dynamic one hangs from is simulated, colliders or not: it carries the
// dynamic body along. A kinematic body moved by MovePosition while idle still ends where it was sent.
TEST_F(PhysicsTest, KinematicAnchorsOfDynamicBodiesAreNotIdle) {
  SceneObject& anchor = world.CreateObject("Anchor");
  anchor.GetTransform().SetPosition({0, 10, 0});
  auto& anchorBody = anchor.AddComponent<RigidBody>();
  anchorBody.SetIsKinematic(true);
  SceneObject& load = Box("Load", {0, 9, 0}, {0.5f, 0.5f, 0.5f});
  load.AddComponent<RigidBody>();
  auto& joint = load.AddComponent<FixedJoint>();
  joint.SetAnchor({0, 1, 0});
  joint.SetConnectedBody(&anchorBody);
  SceneObject& mover = world.CreateObject("Mover");
  auto& moverBody = mover.AddComponent<RigidBody>();
  moverBody.SetIsKinematic(true);
  Run(1);
  PhysicsWorld* physics = PhysicsWorld::Of(world);
  ASSERT_NE(physics, nullptr);
  EXPECT_EQ(physics->IdleBodies(), 1);  // the mover alone
  for (int i = 1; i <= 50; ++i) {
    anchorBody.MovePosition({0.04f * i, 10, 0});
    moverBody.MovePosition({0, 0, 0.1f * i});
    Run(1);
  }
  EXPECT_NEAR(load.GetTransform().Position().x, 2, 0.1f);
  EXPECT_NEAR(load.GetTransform().Position().y, 9, 0.1f);
  EXPECT_NEAR(mover.GetTransform().Position().z, 5, 1e-4f);
  // Once the load is let go, nothing needs the anchor any more.
  load.GetComponent<FixedJoint>()->SetEnabled(false);
  Run(1);
  EXPECT_EQ(physics->IdleBodies(), 2);
}

}  // namespace physics_test
