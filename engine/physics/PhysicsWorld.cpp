#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "engine/core/FrameStats.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/ShapeBuilder.h"

namespace engine {

// --- Project-wide settings -----------------------------------------------------------------------

namespace {
// Bit b of masks[a] says whether layers a and b collide, and the matrix is kept symmetric. The
// versions start at 1 while a new PhysicsWorldImpl holds 0, so its first SyncSettings always takes
// the values over.
struct Settings {
  Vector3 gravity{0, -9.81f, 0};
  uint32_t masks[32];
  bool queriesHitTriggers = true;
  uint64_t gravityVersion = 1;
  uint64_t matrixVersion = 1;
  Settings() { std::fill(std::begin(masks), std::end(masks), 0xFFFFFFFFu); }
};
Settings& TheSettings() {
  static Settings s;
  return s;
}

bool LayerPairCollides(int a, int b) {
  // A layer outside 0 to 31 has no row in the matrix and collides with everything.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (TheSettings().masks[a] >> b) & 1u;
}
}  // namespace

Vector3 PhysicsWorld::Gravity() { return TheSettings().gravity; }
void PhysicsWorld::SetGravity(const Vector3& gravity) {
  TheSettings().gravity = gravity;
  // No world is touched here. Each one sees the new number in SyncSettings at its next step.
  ++TheSettings().gravityVersion;
}
void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    LogWarning("SetLayerCollision: layers are 0 to 31, not " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  // Both rows change together, so a lookup gives the same answer in either order. Turning off 3
  // and 5 clears bit 5 of masks[3] and bit 3 of masks[5].
  auto& m = TheSettings().masks;
  if (collide) {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
  ++TheSettings().matrixVersion;
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) { return !LayerPairCollides(a, b); }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { TheSettings().queriesHitTriggers = hit; }
bool PhysicsWorld::QueriesHitTriggers() { return TheSettings().queriesHitTriggers; }
void PhysicsWorld::ResetSettings() {
  Settings& s = TheSettings();
  // The versions go on counting instead of returning to 1. A world that last saw version 1 would
  // otherwise take the reset for no change and keep its old gravity or pairs.
  uint64_t g = s.gravityVersion, m = s.matrixVersion;
  s = Settings{};
  s.gravityVersion = g + 1;
  s.matrixVersion = m + 1;
}

// --- Lifetime ------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(&world) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Of(const World& world) {
  PhysicsWorld* p = world.FindSystem<PhysicsWorld>();
  return p && p->impl_ ? p : nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
  World* w = World::Current();
  return w ? Of(*w) : nullptr;
}

// The World owns this system; the Bullet world inside it lives exactly as long as its components:
// the first one to arrive makes it and brings the system into the frame, the last one to leave (at
// the latest in the World's destructor) takes both away, and the next one starts a fresh simulation.
PhysicsWorld& PhysicsWorld::Acquire(World& world) {
  PhysicsWorld& p = world.System<PhysicsWorld>();
  if (!p.impl_) {
    p.impl_ = std::make_unique<PhysicsWorldImpl>(p);
    world.AddSystem(&p);
  }
  ++p.users_;
  return p;
}

void PhysicsWorld::Release() {
  if (--users_ <= 0) {
    users_ = 0;
    DropBulletWorldIfUnused();
  }
}

// Release calls this when the count reaches zero, and OnPhysicsWorldStep calls it again after a
// step to make up for a drop that had to wait.
void PhysicsWorld::DropBulletWorldIfUnused() {
  // Never while our own code is on the stack: a callback may have destroyed the last component.
  if (users_ > 0 || stepping_ > 0 || !impl_ || impl_->contacts.Delivering()) return;
  world_->RemoveSystem(this);
  impl_.reset();
}

int PhysicsWorld::BodyCount() const { return impl_ ? static_cast<int>(impl_->bodies.size()) : 0; }
int PhysicsWorld::ColliderCount() const { return impl_ ? static_cast<int>(impl_->colliders.size()) : 0; }
int PhysicsWorld::ContactPairCount() const { return impl_ ? impl_->contacts.PairCount() : 0; }
int PhysicsWorld::BodiesInSimulation() const {
  if (!impl_) return 0;
  int n = 0;
  for (const auto& b : impl_->bodies) n += b->inWorld;
  return n;
}
int PhysicsWorld::IdleBodies() const {
  if (!impl_) return 0;
  int n = 0;
  for (const auto& b : impl_->bodies) n += b->asleep;
  return n;
}
int PhysicsWorld::CollidersInSimulation() const {
  if (!impl_) return 0;
  int n = 0;
  for (const auto& c : impl_->colliders) n += c->inWorld;
  return n;
}
uint64_t PhysicsWorld::BodyBuilds() const { return impl_ ? impl_->bodyBuilds : 0; }

void PhysicsWorld::OnPhysicsWorldStep(float fixedDelta) {
  if (!impl_ || fixedDelta <= 0) return;
  frame_stats::Scope sync(frame_stats::kPhysicsSync);
  ++stepping_;
  impl_->Step(fixedDelta);
  --stepping_;
  DropBulletWorldIfUnused();
}

void PhysicsWorld::OnSceneUnloaded(Scene& scene) {
  // Both sides go with the scene: nobody is left to hear the exit.
  if (impl_) impl_->contacts.EndPairsOf(scene);
}

// --- Poses ---------------------------------------------------------------------------------------

btTransform ObjectPose(const Transform& t) { return btTransform(ToBt(t.Rotation()), ToBt(t.Position())); }

btTransform ColliderPose(const Collider& c) {
  const Transform& t = c.GetTransform();
  // A Bullet transform holds no scale, so scale reaches the centre through TransformPoint and the
  // shape through ShapeBuilder. At scale 2 a centre of (0,1,0) lies 2 units from the object's
  // origin.
  return btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(c.Shape().center)));
}

int ColliderState::Layer() const { return collider->Object().Layer(); }

ColliderState* Actor::ColliderAt(int index) const {
  if (kind != ActorKind::Body) return single;
  // Without a compound the body has at most one solid collider, and whatever index Bullet passes
  // is meaningless.
  if (!body->useCompound) return body->solids.empty() ? nullptr : body->solids[0];
  if (index < 0 || index >= static_cast<int>(body->solids.size())) return nullptr;
  return body->solids[static_cast<size_t>(index)];
}

// Bullet asks this when two bounding boxes begin to overlap, not at every step. An object whose
// layer changes must therefore leave the world and join again before the new layer counts.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const Actor* a = PhysicsWorldImpl::ActorOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  const Actor* b = PhysicsWorldImpl::ActorOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  if (a->kind == ActorKind::Static && b->kind == ActorKind::Static) return false;
  if (a->body && a->body == b->body) return false;
  return LayerPairCollides(a->layer, b->layer);
}

// --- The implementation --------------------------------------------------------------------------

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& o) : owner(o) {
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Static colliders sleep and are refreshed only when their transform moves.
  world.setForceUpdateAllAabbs(false);
  SyncSettings();
}

// The states are declared after the Bullet world and would be destroyed before it, leaving it with
// pointers to freed objects. So everything is taken out first, constraints ahead of the bodies
// they refer to.
PhysicsWorldImpl::~PhysicsWorldImpl() {
  for (auto& j : joints) RemoveJointConstraint(*j);
  for (auto& b : bodies) {
    if (b->inWorld) world.removeRigidBody(b->rb.get());
  }
  for (auto& c : colliders) RemoveActor(c->actor);
}

void PhysicsWorldImpl::SyncSettings() {
  const Settings& s = TheSettings();
  if (gravityVersion != s.gravityVersion) {
    gravityVersion = s.gravityVersion;
    world.setGravity(ToBt(s.gravity));
  }
  if (matrixVersion != s.matrixVersion) {
    bool first = matrixVersion == 0;
    matrixVersion = s.matrixVersion;
    // The first call comes from the constructor, when nothing has been added that would need
    // filtering again.
    if (first) return;
    // Pairs are filtered when they form: re-add everything so the new matrix applies to all.
    for (auto& c : colliders)
      if (c->actor.inWorld) {
        RemoveActor(c->actor);
        AddActor(c->actor);
      }
    for (auto& b : bodies)
      if (b->inWorld) MarkDirty(*b);
  }
}

// --- Registration --------------------------------------------------------------------------------

ColliderState* PhysicsWorldImpl::AddCollider(Collider& c) {
  // The state lives on the heap, so raw pointers to it stay good when the vector grows or an entry
  // changes its slot. The slot always equals its index in the vector.
  auto s = std::make_unique<ColliderState>();
  s->impl = this;
  s->collider = &c;
  s->id = nextId++;
  s->slot = colliders.size();
  s->actor.single = s.get();
  colliders.push_back(std::move(s));
  return colliders.back().get();
}

void PhysicsWorldImpl::SetColliderEnabled(ColliderState& s, bool enabled) {
  if (s.enabled == enabled) return;
  s.enabled = enabled;
  MarkDirty(s, false);
  if (!enabled) {
    // Leave at once, so queries and the next step no longer see it.
    SyncCollider(s);
  }
}

void PhysicsWorldImpl::RemoveCollider(ColliderState& s) {
  // Remembered now because SyncCollider, seeing the collider disabled, clears s.body.
  BodyState* body = s.body;
  s.enabled = false;
  SyncCollider(s);
  // The body's shape may hold this collider's shape, which goes with it.
  if (body) RebuildBody(*body);
  contacts.DeliverExitsOf(s.id);
  // Removal moves the last entry into the gap and corrects its slot. With slots 0 to 4, removing 1
  // puts the old 4 at index 1 without shifting the others.
  size_t slot = s.slot;
  if (slot + 1 != colliders.size()) {
    colliders[slot] = std::move(colliders.back());
    colliders[slot]->slot = slot;
  }
  colliders.pop_back();
}

BodyState* PhysicsWorldImpl::AddBody(RigidBody& b) {
  auto s = std::make_unique<BodyState>();
  s->impl = this;
  s->body = &b;
  s->id = nextId++;
  s->slot = bodies.size();
  s->actor.kind = ActorKind::Body;
  s->actor.body = s.get();
  // The body starts with the empty shape and outside the world. RebuildBody gives it its real
  // shape, mass and inertia once it is enabled.
  btRigidBody::btRigidBodyConstructionInfo info(b.Mass(), nullptr, &s->empty, btVector3(1, 1, 1));
  s->rb = std::make_unique<btRigidBody>(info);
  s->rb->setUserPointer(&s->actor);
  s->actor.object = s->rb.get();
  s->rb->setWorldTransform(ObjectPose(b.GetTransform()));
  s->rb->setInterpolationWorldTransform(s->rb->getWorldTransform());
  bodies.push_back(std::move(s));
  return bodies.back().get();
}

// Colliders at and below a body re-resolve which body they belong to.
void PhysicsWorldImpl::MarkSubtreeColliders(SceneObject& root) {
  for (Collider* c : root.GetComponentsInChildren<Collider>(true))
    if (c->state_ && c->state_->impl == this) MarkDirty(*c->state_, false);
}

void PhysicsWorldImpl::SetBodyEnabled(BodyState& s, bool enabled) {
  if (s.enabled == enabled) return;
  s.enabled = enabled;
  MarkDirty(s);
  MarkSubtreeColliders(s.body->Object());
  for (ColliderState* m : s.members) MarkDirty(*m, false);
  // A disabled body and its colliders leave at once, whereas enabling waits for the next query or
  // step.
  if (!enabled) SyncStructure();
}

void PhysicsWorldImpl::RemoveBody(BodyState& s) {
  s.enabled = false;
  // Everything that points to this state is undone before it is freed: members forget the body,
  // and constraints go while their rigid body still exists.
  for (ColliderState* m : std::vector<ColliderState*>(s.members)) {
    m->body = nullptr;
    MarkDirty(*m, false);
  }
  s.members.clear();
  s.solids.clear();
  for (auto& j : joints) {
    if (j->a == &s || j->b == &s) {
      RemoveJointConstraint(*j);
      if (j->a == &s) j->a = nullptr;
      if (j->b == &s) j->b = nullptr;
      MarkJointDirty(*j);
    }
  }
  if (s.inWorld) world.removeRigidBody(s.rb.get());
  s.inWorld = false;
  size_t slot = s.slot;
  if (slot + 1 != bodies.size()) {
    bodies[slot] = std::move(bodies.back());
    bodies[slot]->slot = slot;
  }
  bodies.pop_back();
  // Colliders that stay (the body alone was destroyed) become static or join a body above.
  structureDirty = true;
}

JointState* PhysicsWorldImpl::AddJoint(Joint& j) {
  auto s = std::make_unique<JointState>();
  s->impl = this;
  s->joint = &j;
  s->slot = joints.size();
  joints.push_back(std::move(s));
  return joints.back().get();
}

void PhysicsWorldImpl::SetJointEnabled(JointState& s, bool enabled) {
  if (s.enabled == enabled) return;
  s.enabled = enabled;
  MarkJointDirty(s);
  if (!enabled) RemoveJointConstraint(s);
}

void PhysicsWorldImpl::RemoveJoint(JointState& s) {
  RemoveJointConstraint(s);
  size_t slot = s.slot;
  if (slot + 1 != joints.size()) {
    joints[slot] = std::move(joints.back());
    joints[slot]->slot = slot;
  }
  joints.pop_back();
}

void PhysicsWorldImpl::MarkDirty(ColliderState& s, bool shape) {
  s.dirty = true;
  // A pending shape rebuild must survive a later call with shape false, hence the or.
  s.shapeDirty |= shape;
  structureDirty = true;
}
void PhysicsWorldImpl::MarkDirty(BodyState& s) {
  s.dirty = true;
  structureDirty = true;
}
void PhysicsWorldImpl::MarkJointDirty(JointState& s) {
  s.dirty = true;
  structureDirty = true;
}

// --- Structure -----------------------------------------------------------------------------------

void PhysicsWorldImpl::AddActor(Actor& a) {
  if (a.inWorld || !a.object) return;
  // Every object joins with the same wide-open Bullet groups, because PairFilter alone decides
  // about layers.
  world.addCollisionObject(a.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  a.inWorld = true;
}

void PhysicsWorldImpl::RemoveActor(Actor& a) {
  if (!a.inWorld) return;
  world.removeCollisionObject(a.object);
  a.inWorld = false;
}

// Brings one collider's attachment, shape and own actor up to date.
void PhysicsWorldImpl::SyncCollider(ColliderState& s) {
  // Cleared first, so that anything marking this collider during the sync is not lost.
  s.dirty = false;
  RigidBody* attached = s.enabled ? s.collider->AttachedRigidBody() : nullptr;
  BodyState* body = attached && attached->state_ && attached->state_->impl == this ? attached->state_ : nullptr;
  // A collider takes part alone as a static one, or with an enabled body of this world. If its
  // body is disabled or unknown here it stays out and does not turn static.
  bool wanted = s.enabled && (!attached || (body && body->enabled));
  if (s.body != body) {
    if (s.body) {
      std::erase(s.body->members, &s);
      MarkDirty(*s.body);
    }
    s.body = body;
    if (body) body->members.push_back(&s);
    s.shapeDirty = true;  // a triangle mesh turns into its hull under a body
  }
  if (body) MarkDirty(*body);
  // The actor leaves even if it will come straight back. Its kind, flags and layer may change
  // below, and joining again makes Bullet filter its pairs anew.
  RemoveActor(s.actor);
  bool wasInWorld = s.inWorld;
  // Assumed out until the shape is ready, so each early return below leaves the collider out of
  // the simulation.
  s.inWorld = false;
  const Transform& t = s.collider->GetTransform();
  s.seenStamp = t.WorldStamp();
  if (!wanted) {
    if (wasInWorld) contacts.MarkGone(s.id);
    return;
  }
  Vector3 scale = t.LossyScale();
  if ((s.shapeDirty || !s.shape || scale != s.builtScale) && !ShapeBuilder::Build(s, scale)) {
    if (wasInWorld) contacts.MarkGone(s.id);
    return;
  }
  s.inWorld = true;
  if (body) {
    // The collider's pose as seen from the body. With an unrotated body at (10,0,0) and the
    // collider's centre at (10,1,0), the local origin is (0,1,0).
    s.local = ObjectPose(body->body->GetTransform()).inverseTimes(ColliderPose(*s.collider));
    if (!s.IsTrigger()) return;  // part of the body's shape
  }
  if (!s.object) s.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *s.object;
  o.setUserPointer(&s.actor);
  o.setCollisionShape(s.shape.get());
  s.actor.object = &o;
  s.actor.trigger = s.IsTrigger();
  s.actor.layer = s.Layer();
  s.actor.body = body;
  if (body) {
    s.actor.kind = ActorKind::BodyTrigger;
    // Kinematic because it is carried along by its body, and without contact response so that it
    // reports touches but pushes nothing.
    o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o.forceActivationState(DISABLE_DEACTIVATION);
    // Uses the simulated pose, which may be older than the transform. RebuildBody places the
    // trigger again if the body turns out to have moved.
    o.setWorldTransform(body->rb->getWorldTransform() * s.local);
  } else {
    s.actor.kind = ActorKind::Static;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.actor.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Static triggers stay awake so that a sleeping body inside one is still seen (see Step).
    o.forceActivationState(s.actor.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    o.setWorldTransform(ColliderPose(*s.collider));
  }
  o.setInterpolationWorldTransform(o.getWorldTransform());
  AddActor(s.actor);
}

// Must run after the collision shape is set, since the inertia of a dynamic body is computed from
// it.
void PhysicsWorldImpl::ApplyBodyProperties(BodyState& b) {
  RigidBody& body = *b.body;
  btRigidBody& rb = *b.rb;
  btCollisionShape* shape = rb.getCollisionShape();
  if (body.IsKinematic()) {
    rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                         btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0, btVector3(0, 0, 0));
    // A kinematic body is moved from outside, so it must not fall asleep between moves.
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb.setCollisionFlags(rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    // Bullet takes a mass of zero to mean immovable, so a dynamic body is kept just above it.
    float mass = std::max(body.Mass(), 1e-4f);
    btVector3 inertia(mass, mass, mass);
    // The empty shape has no volume to compute inertia from, so a body without solid colliders
    // keeps a value equal to its mass on each axis.
    if (shape != &b.empty) shape->calculateLocalInertia(mass, inertia);
    rb.setMassProps(mass, inertia);
    // A body that was kinematic until now would otherwise never be allowed to sleep again.
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
  }
  RigidBodyConstraints c = body.Constraints();
  using RC = RigidBodyConstraints;
  // A factor of 0 blocks motion on that axis and 1 leaves it free.
  rb.setLinearFactor(btVector3(HasAny(c, RC::FreezePositionX) ? 0 : 1, HasAny(c, RC::FreezePositionY) ? 0 : 1,
                               HasAny(c, RC::FreezePositionZ) ? 0 : 1));
  rb.setAngularFactor(btVector3(HasAny(c, RC::FreezeRotationX) ? 0 : 1, HasAny(c, RC::FreezeRotationY) ? 0 : 1,
                                HasAny(c, RC::FreezeRotationZ) ? 0 : 1));
  rb.updateInertiaTensor();
  rb.setSleepingThresholds(body.SleepThreshold(), body.SleepThreshold() * 1.25f);
  // Drag is ours (see SyncPoses): Bullet's damping has another law.
  rb.setDamping(0, 0);
  if (body.UseGravity()) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(world.getGravity());
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

// A kinematic body with no collider in the simulation touches nothing and moves nothing, yet Bullet
// would update its broadphase entry and take its velocity every step (the ragdoll bones of every
// character, waiting for a death). It sleeps instead, until it gets a collider, turns dynamic, or
// anchors a joint to a dynamic body. It stays in Bullet's world, so that waking it changes nothing
// in the order of Bullet's bodies and joints.
void PhysicsWorldImpl::UpdateAsleep() {
  for (auto& b : bodies) b->anchorsDynamic = false;
  for (auto& j : joints) {
    if (!j->enabled || !j->a || !j->b) continue;
    if (j->b->enabled && !j->b->body->IsKinematic()) j->a->anchorsDynamic = true;
    if (j->a->enabled && !j->a->body->IsKinematic()) j->b->anchorsDynamic = true;
  }
  for (auto& bp : bodies) {
    BodyState& b = *bp;
    bool idle = b.inWorld && b.body->IsKinematic() && !b.anchorsDynamic;
    for (const ColliderState* m : b.members) idle = idle && !m->inWorld;
    if (idle && !b.asleep) {
      b.asleep = true;
      b.velocityOwed = false;
    } else if (!idle && b.asleep) {
      Wake(b);
      world.updateSingleAabb(b.rb.get());
    }
    // Joints and properties made here wake what they touch.
    if (b.asleep && b.rb->getActivationState() != ISLAND_SLEEPING) b.rb->forceActivationState(ISLAND_SLEEPING);
  }
}

// Back to what the simulation would have made of it: the transform's pose, the velocity a kinematic
// body standing there has, and the activation of a kinematic body.
void PhysicsWorldImpl::Wake(BodyState& b) {
  if (!b.asleep) return;
  b.asleep = false;
  btRigidBody& rb = *b.rb;
  const Transform& t = b.body->GetTransform();
  if (t.WorldStamp() != b.seenStamp) {
    rb.setWorldTransform(ObjectPose(t));
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    b.seenStamp = t.WorldStamp();
  }
  if (b.velocityOwed) rb.saveKinematicState(lastStep);
  b.velocityOwed = false;
  b.rb->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorldImpl::RebuildBody(BodyState& b) {
  b.dirty = false;
  Wake(b);
  for (auto& j : joints)
    if (j->a == &b || j->b == &b) {
      RemoveJointConstraint(*j);
      MarkJointDirty(*j);
    }
  if (b.inWorld) {
    world.removeRigidBody(b.rb.get());
    b.inWorld = false;
  }
  b.solids.clear();
  if (!b.enabled) return;
  for (ColliderState* m : b.members)
    if (m->inWorld && !m->IsTrigger() && m->shape) b.solids.push_back(m);
  btRigidBody& rb = *b.rb;
  b.compound.reset();
  b.useCompound = false;
  if (b.solids.empty()) {
    rb.setCollisionShape(&b.empty);
  } else if (b.solids.size() == 1 && b.solids[0]->local.getOrigin().length2() < 1e-12f &&
             b.solids[0]->local.getRotation().getW() > 0.999999f) {
    rb.setCollisionShape(b.solids[0]->shape.get());
  } else {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (ColliderState* m : b.solids) b.compound->addChildShape(m->local, m->shape.get());
    rb.setCollisionShape(b.compound.get());
    b.useCompound = true;
  }
  // Game code may have moved the transform since physics last placed the body (before it joined,
  // while it was out, or while kinematic): it starts from there, not from the old simulated pose.
  const Transform& t = b.body->GetTransform();
  if (t.WorldStamp() != b.seenStamp) {
    rb.setWorldTransform(ObjectPose(t));
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    // Its triggers were placed on the old pose when their colliders synced.
    for (ColliderState* m : b.members)
      if (m->actor.inWorld) {
        m->object->setWorldTransform(rb.getWorldTransform() * m->local);
        m->object->setInterpolationWorldTransform(m->object->getWorldTransform());
        world.updateSingleAabb(m->object.get());
      }
  }
  b.actor.layer = b.body->Object().Layer();
  ApplyBodyProperties(b);
  world.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  ++bodyBuilds;
  // addRigidBody gives every body the world's gravity.
  if (!b.body->UseGravity()) rb.setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
  b.seenStamp = t.WorldStamp();
}

// The joint frame in world space: origin at the anchor, x along the axis, y along the swing axis.
static btTransform JointFrame(const Joint& j) {
  const Transform& t = j.GetTransform();
  Vector3 x = t.TransformDirection(j.Axis()).Normalized();
  // An axis of zero length falls back to the object's right direction, as the frame needs a real
  // x.
  if (x.SqrMagnitude() == 0) x = t.Right();
  Vector3 hint = Vector3::Up();
  if (auto* cj = dynamic_cast<const CharacterJoint*>(&j)) hint = t.TransformDirection(cj->SwingAxis());
  // Removes from the hint its part along x, leaving y square to x. For x = (1,0,0) and a hint of
  // (1,1,0) this gives (0,1,0).
  Vector3 y = (hint - x * Vector3::Dot(hint, x)).Normalized();
  if (y.SqrMagnitude() == 0) {
    // The hint ran along x and left nothing. Up is tried instead, or right when x itself is nearly
    // vertical, so the result cannot be zero again.
    Vector3 other = std::fabs(x.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    y = (other - x * Vector3::Dot(other, x)).Normalized();
  }
  Vector3 z = Vector3::Cross(x, y);
  // The constructor takes rows, so x, y and z are written across them to become the columns.
  btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  return btTransform(basis, ToBt(t.TransformPoint(j.Anchor())));
}

void PhysicsWorldImpl::RebuildJoint(JointState& j) {
  j.dirty = false;
  RemoveJointConstraint(j);
  if (!j.enabled) return;
  RigidBody* own = j.joint->GetComponent<RigidBody>();
  RigidBody* connected = j.joint->ConnectedBody();
  // Both ends are stored even if the joint cannot be made yet, so that RebuildBody of either one
  // finds the joint and marks it dirty for another try.
  j.a = own && own->state_ && own->state_->impl == this ? own->state_ : nullptr;
  j.b = connected && connected->state_ && connected->state_->impl == this ? connected->state_ : nullptr;
  if (!j.a) {
    LogWarning("joint on '" + j.joint->Object().Name() + "' needs a RigidBody on its object");
    return;
  }
  if (!j.a->inWorld || (connected && (!j.b || !j.b->inWorld))) return;  // made when both are in
  btRigidBody& ra = *j.a->rb;
  btRigidBody& rb = j.b ? *j.b->rb : btTypedConstraint::getFixedBody();
  // Taken once, so a joint rebuilt later, say after a body was re-added, still pulls towards the
  // original pose instead of accepting wherever the bodies have drifted. Without a connected body,
  // frameB is the frame in world space.
  if (!j.framesKnown) {
    btTransform frame = JointFrame(*j.joint);
    j.frameA = ra.getWorldTransform().inverseTimes(frame);
    j.frameB = j.b ? rb.getWorldTransform().inverseTimes(frame) : frame;
    j.framesKnown = true;
  }
  if (auto* cj = dynamic_cast<CharacterJoint*>(j.joint)) {
    constexpr float kRad = 3.14159265358979f / 180.0f;
    float low = std::min(cj->LowTwistLimit(), cj->HighTwistLimit());
    float high = std::max(cj->LowTwistLimit(), cj->HighTwistLimit());
    // Bullet's twist range is symmetric: turn the connected frame to the middle of ours.
    btTransform frameB = j.frameB;
    // Limits of -20 and 70 degrees have their middle at 25 and reach 45 to each side: the frame
    // turns by 25 and the twist limit becomes 45.
    frameB.setBasis(frameB.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), 0.5f * (low + high) * kRad)));
    auto c = std::make_unique<btConeTwistConstraint>(ra, rb, j.frameA, frameB);
    // Swing2 goes in first and Swing1 second, as Bullet's first swing span is the one about z.
    // Negative limits become 0.
    c->setLimit(std::max(cj->Swing2Limit(), 0.0f) * kRad, std::max(cj->Swing1Limit(), 0.0f) * kRad,
                0.5f * (high - low) * kRad);
    j.constraint = std::move(c);
  } else {
    j.constraint = std::make_unique<btFixedConstraint>(ra, rb, j.frameA, j.frameB);
  }
  world.addConstraint(j.constraint.get(), !j.joint->EnableCollision());
  // A sleeping body would not react to the new constraint until something else woke it.
  ra.activate(true);
  if (j.b) rb.activate(true);
}

void PhysicsWorldImpl::RemoveJointConstraint(JointState& j) {
  if (j.constraint) {
    // The world holds a plain pointer, so the constraint leaves it before being freed.
    world.removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
}

void PhysicsWorldImpl::SyncStructure() {
  if (!structureDirty) return;
  structureDirty = false;
  for (size_t i = 0; i < colliders.size(); ++i)
    if (colliders[i]->dirty) SyncCollider(*colliders[i]);
  for (auto& b : bodies)
    if (b->dirty) RebuildBody(*b);
  for (auto& j : joints)
    if (j->dirty) RebuildJoint(*j);
  UpdateAsleep();
  structureDirty = false;
}

// --- A step --------------------------------------------------------------------------------------

void PhysicsWorldImpl::SyncPoses(float dt) {
  // Colliders whose transform game code moved: statics move, attached ones may change the body's shape.
  for (auto& cp : colliders) {
    ColliderState& s = *cp;
    if (!s.inWorld && !s.dirty) continue;
    const Transform& t = s.collider->GetTransform();
    uint64_t stamp = t.WorldStamp();
    if (stamp == s.seenStamp) {
      if (s.actor.inWorld && s.actor.layer != s.Layer()) MarkDirty(s, false);
      continue;
    }
    s.seenStamp = stamp;
    RigidBody* attached = s.collider->AttachedRigidBody();
    BodyState* body = attached ? attached->state_ : nullptr;
    // Only a collider with its own actor (a static, a trigger on a body) has a layer of its own in
    // Bullet; a solid one on a body filters by the body's layer, checked with the body below.
    if (body != s.body || t.LossyScale() != s.builtScale || (s.actor.inWorld && s.actor.layer != s.Layer())) {
      MarkDirty(s, false);
      continue;
    }
    if (!s.body) {
      s.object->setWorldTransform(ColliderPose(*s.collider));
      world.updateSingleAabb(s.object.get());
    } else {
      btTransform local = ObjectPose(s.body->body->GetTransform()).inverseTimes(ColliderPose(*s.collider));
      if ((local.getOrigin() - s.local.getOrigin()).length2() > 1e-10f ||
          std::fabs(local.getRotation().dot(s.local.getRotation())) < 0.999999f) {
        s.local = local;
        if (!s.IsTrigger()) MarkDirty(*s.body);
      }
    }
  }
  SyncStructure();

  for (auto& bp : bodies) {
    BodyState& b = *bp;
    if (!b.inWorld) continue;
    btRigidBody& rb = *b.rb;
    RigidBody& body = *b.body;
    if (b.body->Object().Layer() != b.actor.layer) {
      world.removeRigidBody(&rb);
      b.actor.layer = body.Object().Layer();
      world.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
      if (!body.UseGravity()) rb.setGravity(btVector3(0, 0, 0));
    }
    const Transform& t = body.GetTransform();
    uint64_t stamp = t.WorldStamp();
    if (b.asleep) {
      // Its pose is taken when it wakes (Wake), not every step: an animated bone moves every frame.
      if (rb.getActivationState() != ISLAND_SLEEPING) rb.forceActivationState(ISLAND_SLEEPING);
      if (b.movePosition || b.moveRotation) {
        if (stamp != b.seenStamp) rb.setWorldTransform(ObjectPose(t));
        btTransform target = rb.getWorldTransform();
        if (b.movePosition) target.setOrigin(ToBt(b.targetPosition));
        if (b.moveRotation) target.setRotation(ToBt(b.targetRotation.Normalized()));
        rb.setInterpolationWorldTransform(rb.getWorldTransform());
        rb.setWorldTransform(target);
        rb.saveKinematicState(dt);  // what the step would take from the move
        b.seenStamp = stamp;
        b.velocityOwed = false;
      } else {
        b.velocityOwed = true;
      }
      continue;
    }
    if (b.movePosition || b.moveRotation) {
      btTransform target = rb.getWorldTransform();
      if (b.movePosition) target.setOrigin(ToBt(b.targetPosition));
      if (b.moveRotation) target.setRotation(ToBt(b.targetRotation.Normalized()));
      rb.setWorldTransform(target);
      // A dynamic body is placed; a kinematic one keeps its previous pose as the start of the move,
      // so Bullet gives it the velocity that pushes what is in the way.
      if (!body.IsKinematic()) rb.setInterpolationWorldTransform(target);
      rb.activate(true);
    } else if (stamp != b.seenStamp) {
      rb.setWorldTransform(ObjectPose(t));
      rb.setInterpolationWorldTransform(rb.getWorldTransform());
      rb.activate(true);
      world.updateSingleAabb(&rb);
    }
    b.seenStamp = stamp;
    if (!body.IsKinematic() && rb.isActive()) {
      if (body.Drag() > 0) rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + body.Drag() * dt)));
      if (body.AngularDrag() > 0)
        rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + body.AngularDrag() * dt)));
    }
    b.velocityBeforeStep = rb.getLinearVelocity();
    for (ColliderState* m : b.members)
      if (m->actor.inWorld) m->object->setWorldTransform(rb.getWorldTransform() * m->local);
  }
}

void PhysicsWorldImpl::WriteBack() {
  for (auto& bp : bodies) {
    BodyState& b = *bp;
    bool moved = b.movePosition || b.moveRotation;
    // Cleared before the test below, so a move asked of a body outside the world does not wait to
    // surprise it later.
    b.movePosition = b.moveRotation = false;
    if (!b.inWorld) continue;
    btRigidBody& rb = *b.rb;
    if (b.body->IsKinematic()) {
      // A kinematic body that stopped keeps no speed from its last move.
      if (!moved) rb.setInterpolationWorldTransform(rb.getWorldTransform());
      if (!moved) continue;
    } else if (!rb.isActive()) {
      continue;
    }
    const btTransform& pose = rb.getWorldTransform();
    Transform& t = b.body->GetTransform();
    t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    // Writing the pose changes the transform's stamp. Recording it here and for the members tells
    // the next SyncPoses that physics made this move, not game code.
    b.seenStamp = t.WorldStamp();
    for (ColliderState* m : b.members) {
      m->seenStamp = m->collider->GetTransform().WorldStamp();
      if (m->actor.inWorld) m->object->setWorldTransform(pose * m->local);
    }
  }
}

void PhysicsWorldImpl::Step(float dt) {
  lastStep = dt;
  SyncSettings();
  SyncStructure();
  SyncPoses(dt);
  // Bullet keeps old contact points while shapes slide along their normal, which would hold a
  // trigger "touched" long after the shapes parted: trigger pairs start every step afresh.
  for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const Actor* a0 = ActorOf(m->getBody0());
    const Actor* a1 = ActorOf(m->getBody1());
    if ((a0 && a0->trigger) || (a1 && a1->trigger)) m->clearManifold();
  }
  // One step of exactly dt: the world's own accumulator decides how many.
  {
    frame_stats::Scope bullet(frame_stats::kBullet);
    world.stepSimulation(dt, 0, dt);
  }
  WriteBack();
  contacts.Collect(dispatcher);
  // The callbacks are game code; one switch for the whole delivery keeps the clock reads off each pair.
  frame_stats::Scope game(frame_stats::kGame);
  contacts.Deliver();
}

}  // namespace engine
