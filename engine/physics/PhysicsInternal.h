// Inside the physics module only: the Bullet side of colliders, bodies and joints, and the world's
// implementation. Game code never includes this header.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

struct ColliderState;
struct BodyState;
struct PhysicsWorldImpl;

// One Bullet collision object: a static collider, a rigid body (all its solid colliders), or a
// trigger collider riding on a rigid body.
enum class ActorKind { Static, Body, BodyTrigger };

struct Actor {
  ActorKind kind = ActorKind::Static;
  btCollisionObject* object = nullptr;
  BodyState* body = nullptr;        // Body and BodyTrigger
  ColliderState* single = nullptr;  // Static and BodyTrigger
  int layer = 0;
  bool trigger = false;
  bool inWorld = false;
  // The collider a contact or hit belongs to; `index` is the compound child index where it matters.
  ColliderState* ColliderAt(int index) const;
};

struct ColliderState {
  PhysicsWorldImpl* impl = nullptr;
  Collider* collider = nullptr;
  uint32_t id = 0;
  size_t slot = 0;           // index in PhysicsWorldImpl::colliders
  bool enabled = false;      // live (enabled, object active)
  bool dirty = true;         // attachment, shape or actor must be rebuilt
  bool shapeDirty = true;
  bool inWorld = false;      // in the simulation (own actor added, or a child of a body in the world)
  BodyState* body = nullptr; // attached body, while it is registered
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionShape> hullFallback;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btVector3> meshVertices;
  std::vector<int> meshIndices;
  Vector3 builtScale{1, 1, 1};
  btTransform local = btTransform::getIdentity();  // pose relative to the body (attached colliders)
  uint64_t seenStamp = 0;
  Actor actor;  // own actor: static colliders and triggers on a body
  std::unique_ptr<btCollisionObject> object;

  int Layer() const;
  bool IsTrigger() const { return collider->IsTrigger(); }
};

struct JointState {
  PhysicsWorldImpl* impl = nullptr;
  Joint* joint = nullptr;
  size_t slot = 0;
  bool enabled = false;
  bool dirty = true;
  bool framesKnown = false;  // the frames are taken from the poses once, when the joint is first made
  btTransform frameA, frameB;
  BodyState* a = nullptr;
  BodyState* b = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
};

struct BodyState {
  PhysicsWorldImpl* impl = nullptr;
  RigidBody* body = nullptr;
  uint32_t id = 0;
  size_t slot = 0;
  bool enabled = false;
  bool dirty = true;
  bool inWorld = false;
  // A kinematic body that can do nothing in the simulation sleeps there, left alone by Bullet, until
  // it wakes where its transform is (see UpdateAsleep).
  bool asleep = false;
  bool velocityOwed = false;  // steps went by since it fell asleep: Bullet would have taken its velocity
  bool anchorsDynamic = false;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  bool useCompound = false;
  Actor actor;
  std::vector<ColliderState*> members;  // attached colliders, enabled or not
  std::vector<ColliderState*> solids;   // the shape's children, in child order
  uint64_t seenStamp = 0;
  bool movePosition = false, moveRotation = false;
  Vector3 targetPosition;
  Quaternion targetRotation;
  btVector3 velocityBeforeStep{0, 0, 0};
};

// Broadphase filter: layers, no static pairs, no pairs within one body.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorldImpl {
  explicit PhysicsWorldImpl(PhysicsWorld& owner);
  ~PhysicsWorldImpl();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<JointState>> joints;
  uint32_t nextId = 1;
  bool structureDirty = false;
  uint64_t gravityVersion = 0;
  uint64_t matrixVersion = 0;
  uint64_t bodyBuilds = 0;
  float lastStep = 0;

  ContactTracker contacts;

  // Registration, from the components.
  ColliderState* AddCollider(Collider& c);
  void SetColliderEnabled(ColliderState& s, bool enabled);
  void RemoveCollider(ColliderState& s);
  BodyState* AddBody(RigidBody& b);
  void SetBodyEnabled(BodyState& s, bool enabled);
  void RemoveBody(BodyState& s);
  JointState* AddJoint(Joint& j);
  void SetJointEnabled(JointState& s, bool enabled);
  void RemoveJoint(JointState& s);
  void MarkDirty(ColliderState& s, bool shape);
  void MarkDirty(BodyState& s);
  void MarkJointDirty(JointState& s);
  void MarkSubtreeColliders(SceneObject& root);

  // Bringing Bullet up to date.
  void SyncStructure();
  void SyncCollider(ColliderState& s);
  void RebuildBody(BodyState& b);
  void UpdateAsleep();
  void Wake(BodyState& b);
  void RebuildJoint(JointState& j);
  void RemoveJointConstraint(JointState& j);
  void AddActor(Actor& a);
  void RemoveActor(Actor& a);
  void SyncSettings();
  void SyncPoses(float dt);
  void WriteBack();
  void ApplyBodyProperties(BodyState& b);

  // A step: settings, structure and poses in, Bullet's step, poses out, then the contacts.
  void Step(float dt);

  static Actor* ActorOf(const btCollisionObject* o) { return o ? static_cast<Actor*>(o->getUserPointer()) : nullptr; }
};

// Bullet pose of a collider: its transform's rotation at its scaled center.
btTransform ColliderPose(const Collider& c);
btTransform ObjectPose(const Transform& t);

}  // namespace engine
