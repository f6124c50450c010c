#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

// --- Project-wide settings -----------------------------------------------------------------------

namespace {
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

std::unordered_map<const World*, std::unique_ptr<PhysicsWorld>>& Registry() {
  static std::unordered_map<const World*, std::unique_ptr<PhysicsWorld>> registry;
  return registry;
}

// A trigger counts as touched only when the shapes overlap; solid contacts count while Bullet keeps
// them (within its contact threshold), so resting bodies do not flicker.
constexpr float kTriggerSlop = 1e-4f;
enum EventKind { kEnter, kStay, kExit };

bool LayerPairCollides(int a, int b) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (TheSettings().masks[a] >> b) & 1u;
}

uint64_t PairKey(uint32_t a, uint32_t b) { return (uint64_t(std::min(a, b)) << 32) | std::max(a, b); }

bool Live(const Component* c) { return c && !c->Destroyed() && c->IsActiveAndEnabled(); }
}  // namespace

Vector3 PhysicsWorld::Gravity() { return TheSettings().gravity; }
void PhysicsWorld::SetGravity(const Vector3& gravity) {
  TheSettings().gravity = gravity;
  ++TheSettings().gravityVersion;
}
void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    LogWarning("SetLayerCollision: layers are 0 to 31, not " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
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
  uint64_t g = s.gravityVersion, m = s.matrixVersion;
  s = Settings{};
  s.gravityVersion = g + 1;
  s.matrixVersion = m + 1;
}

// --- Lifetime ------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : world_(&world) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Of(const World& world) {
  auto& registry = Registry();
  auto it = registry.find(&world);
  return it != registry.end() && it->second->impl_ ? it->second.get() : nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
  World* w = World::Current();
  return w ? Of(*w) : nullptr;
}

// A World does not own its systems and says nothing when it goes, so the physics world lives exactly
// as long as its components: the last one to leave (at the latest in the World's destructor) takes
// the Bullet world with it. The small shell stays keyed by address and serves a later World there.
PhysicsWorld& PhysicsWorld::Acquire(World& world) {
  auto& slot = Registry()[&world];
  if (!slot) slot.reset(new PhysicsWorld(world));
  if (!slot->impl_) {
    slot->impl_ = std::make_unique<PhysicsWorldImpl>(*slot);
    world.AddSystem(slot.get());
  }
  ++slot->users_;
  return *slot;
}

void PhysicsWorld::Release() {
  if (--users_ <= 0) {
    users_ = 0;
    DropBulletWorldIfUnused();
  }
}

void PhysicsWorld::DropBulletWorldIfUnused() {
  // Never while our own code is on the stack: a callback may have destroyed the last component.
  if (users_ > 0 || stepping_ > 0 || !impl_ || impl_->delivering > 0) return;
  world_->RemoveSystem(this);
  impl_.reset();
}

int PhysicsWorld::BodyCount() const { return impl_ ? static_cast<int>(impl_->bodies.size()) : 0; }
int PhysicsWorld::ColliderCount() const { return impl_ ? static_cast<int>(impl_->colliders.size()) : 0; }
int PhysicsWorld::ContactPairCount() const { return impl_ ? static_cast<int>(impl_->pairs.size()) : 0; }

void PhysicsWorld::OnPhysicsWorldStep(float fixedDelta) {
  if (!impl_ || fixedDelta <= 0) return;
  ++stepping_;
  impl_->Step(fixedDelta);
  --stepping_;
  DropBulletWorldIfUnused();
}

void PhysicsWorld::OnSceneUnloaded(Scene& scene) {
  if (!impl_) return;
  // Both sides go with the scene: nobody is left to hear the exit.
  for (size_t i = 0; i < impl_->pairs.size(); ++i) {
    ContactPair& p = impl_->pairs[i];
    if (p.dead) continue;
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
    if ((!a || a->Object().GetScene() == &scene) && (!b || b->Object().GetScene() == &scene)) p.dead = true;
  }
  impl_->CompactPairs();
}

// --- Poses ---------------------------------------------------------------------------------------

btTransform ObjectPose(const Transform& t) { return btTransform(ToBt(t.Rotation()), ToBt(t.Position())); }

btTransform ColliderPose(const Collider& c) {
  const Transform& t = c.GetTransform();
  return btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(c.Shape().center)));
}

int ColliderState::Layer() const { return collider->Object().Layer(); }

ColliderState* Actor::ColliderAt(int index) const {
  if (kind != ActorKind::Body) return single;
  if (!body->useCompound) return body->solids.empty() ? nullptr : body->solids[0];
  if (index < 0 || index >= static_cast<int>(body->solids.size())) return nullptr;
  return body->solids[static_cast<size_t>(index)];
}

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
  BodyState* body = s.body;
  s.enabled = false;
  SyncCollider(s);
  // The body's shape may hold this collider's shape, which goes with it.
  if (body) RebuildBody(*body);
  DeliverExitsOfDestroyed(s);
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
  if (!enabled) SyncStructure();
}

void PhysicsWorldImpl::RemoveBody(BodyState& s) {
  s.enabled = false;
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
  world.addCollisionObject(a.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  a.inWorld = true;
}

void PhysicsWorldImpl::RemoveActor(Actor& a) {
  if (!a.inWorld) return;
  world.removeCollisionObject(a.object);
  a.inWorld = false;
}

static Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

bool PhysicsWorldImpl::BuildShape(ColliderState& s, const Vector3& scaleIn) {
  s.shape.reset();
  s.hullFallback.reset();
  s.meshArray.reset();
  s.builtScale = scaleIn;
  const Vector3 scale = Abs(scaleIn);
  const ColliderShape d = s.collider->Shape();
  constexpr float kMin = 1e-4f;
  auto fail = [&](const std::string& why) {
    LogWarning("collider on '" + s.collider->Object().Name() + "' is left out of physics: " + why);
    return false;
  };
  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      Vector3 h = Vector3::Scale(Abs(d.size), scale) * 0.5f;
      s.shape = std::make_unique<btBoxShape>(btVector3(std::max(h.x, kMin), std::max(h.y, kMin), std::max(h.z, kMin)));
      break;
    }
    case ColliderShape::Kind::Sphere: {
      float r = std::fabs(d.radius) * std::max({scale.x, scale.y, scale.z});
      s.shape = std::make_unique<btSphereShape>(std::max(r, kMin));
      break;
    }
    case ColliderShape::Kind::Capsule: {
      int axis = std::clamp(d.direction, 0, 2);
      float along = scale[axis];
      float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      float r = std::max(std::fabs(d.radius) * across, kMin);
      float cylinder = std::max(std::fabs(d.height) * along - 2 * r, 0.0f);
      if (axis == 0) s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 1) s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      else s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      break;
    }
    case ColliderShape::Kind::ConvexMesh:
    case ColliderShape::Kind::TriangleMesh: {
      if (!d.mesh || d.mesh->Empty()) return fail("its mesh has no vertices");
      bool hull = d.kind == ColliderShape::Kind::ConvexMesh || s.body != nullptr;
      if (hull) {
        if (d.kind == ColliderShape::Kind::TriangleMesh)
          LogWarning("mesh collider on '" + s.collider->Object().Name() +
                     "' is not convex but belongs to a rigid body: its convex hull is used");
        auto shape = std::make_unique<btConvexHullShape>();
        for (const Vector3& v : d.mesh->vertices) shape->addPoint(ToBt(Vector3::Scale(v, scaleIn)), false);
        shape->recalcLocalAabb();
        shape->setMargin(0.01f);
        s.shape = std::move(shape);
      } else {
        const auto& idx = d.mesh->indices;
        if (idx.size() < 3 || idx.size() % 3 != 0) return fail("its index count is not a multiple of three");
        for (int i : idx)
          if (i < 0 || static_cast<size_t>(i) >= d.mesh->vertices.size())
            return fail("index " + std::to_string(i) + " is outside its vertices");
        s.meshVertices.clear();
        for (const Vector3& v : d.mesh->vertices) s.meshVertices.push_back(ToBt(Vector3::Scale(v, scaleIn)));
        s.meshIndices.assign(idx.begin(), idx.end());
        btIndexedMesh mesh;
        mesh.m_numTriangles = static_cast<int>(s.meshIndices.size() / 3);
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(s.meshIndices.data());
        mesh.m_triangleIndexStride = 3 * sizeof(int);
        mesh.m_numVertices = static_cast<int>(s.meshVertices.size());
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(s.meshVertices.data());
        mesh.m_vertexStride = sizeof(btVector3);
        s.meshArray = std::make_unique<btTriangleIndexVertexArray>();
        s.meshArray->addIndexedMesh(mesh, PHY_INTEGER);
        s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
      }
      break;
    }
  }
  s.shapeDirty = false;
  return true;
}

// Brings one collider's attachment, shape and own actor up to date.
void PhysicsWorldImpl::SyncCollider(ColliderState& s) {
  s.dirty = false;
  RigidBody* attached = s.enabled ? s.collider->AttachedRigidBody() : nullptr;
  BodyState* body = attached && attached->state_ && attached->state_->impl == this ? attached->state_ : nullptr;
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
  RemoveActor(s.actor);
  bool wasInWorld = s.inWorld;
  s.inWorld = false;
  const Transform& t = s.collider->GetTransform();
  s.seenStamp = t.WorldStamp();
  if (!wanted) {
    if (wasInWorld) MarkGone(s.id);
    return;
  }
  Vector3 scale = t.LossyScale();
  if ((s.shapeDirty || !s.shape || scale != s.builtScale) && !BuildShape(s, scale)) {
    if (wasInWorld) MarkGone(s.id);
    return;
  }
  s.inWorld = true;
  if (body) {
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
    o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o.forceActivationState(DISABLE_DEACTIVATION);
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

void PhysicsWorldImpl::ApplyBodyProperties(BodyState& b) {
  RigidBody& body = *b.body;
  btRigidBody& rb = *b.rb;
  btCollisionShape* shape = rb.getCollisionShape();
  if (body.IsKinematic()) {
    rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                         btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb.setCollisionFlags(rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    float mass = std::max(body.Mass(), 1e-4f);
    btVector3 inertia(mass, mass, mass);
    if (shape != &b.empty) shape->calculateLocalInertia(mass, inertia);
    rb.setMassProps(mass, inertia);
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
  }
  RigidBodyConstraints c = body.Constraints();
  using RC = RigidBodyConstraints;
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

void PhysicsWorldImpl::RebuildBody(BodyState& b) {
  b.dirty = false;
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
  b.actor.layer = b.body->Object().Layer();
  ApplyBodyProperties(b);
  world.addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // addRigidBody gives every body the world's gravity.
  if (!b.body->UseGravity()) rb.setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
  b.seenStamp = b.body->GetTransform().WorldStamp();
}

// The joint frame in world space: origin at the anchor, x along the axis, y along the swing axis.
static btTransform JointFrame(const Joint& j) {
  const Transform& t = j.GetTransform();
  Vector3 x = t.TransformDirection(j.Axis()).Normalized();
  if (x.SqrMagnitude() == 0) x = t.Right();
  Vector3 hint = Vector3::Up();
  if (auto* cj = dynamic_cast<const CharacterJoint*>(&j)) hint = t.TransformDirection(cj->SwingAxis());
  Vector3 y = (hint - x * Vector3::Dot(hint, x)).Normalized();
  if (y.SqrMagnitude() == 0) {
    Vector3 other = std::fabs(x.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    y = (other - x * Vector3::Dot(other, x)).Normalized();
  }
  Vector3 z = Vector3::Cross(x, y);
  btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  return btTransform(basis, ToBt(t.TransformPoint(j.Anchor())));
}

void PhysicsWorldImpl::RebuildJoint(JointState& j) {
  j.dirty = false;
  RemoveJointConstraint(j);
  if (!j.enabled) return;
  RigidBody* own = j.joint->GetComponent<RigidBody>();
  RigidBody* connected = j.joint->ConnectedBody();
  j.a = own && own->state_ && own->state_->impl == this ? own->state_ : nullptr;
  j.b = connected && connected->state_ && connected->state_->impl == this ? connected->state_ : nullptr;
  if (!j.a) {
    LogWarning("joint on '" + j.joint->Object().Name() + "' needs a RigidBody on its object");
    return;
  }
  if (!j.a->inWorld || (connected && (!j.b || !j.b->inWorld))) return;  // made when both are in
  btRigidBody& ra = *j.a->rb;
  btRigidBody& rb = j.b ? *j.b->rb : btTypedConstraint::getFixedBody();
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
    frameB.setBasis(frameB.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), 0.5f * (low + high) * kRad)));
    auto c = std::make_unique<btConeTwistConstraint>(ra, rb, j.frameA, frameB);
    c->setLimit(std::max(cj->Swing2Limit(), 0.0f) * kRad, std::max(cj->Swing1Limit(), 0.0f) * kRad,
                0.5f * (high - low) * kRad);
    j.constraint = std::move(c);
  } else {
    j.constraint = std::make_unique<btFixedConstraint>(ra, rb, j.frameA, j.frameB);
  }
  world.addConstraint(j.constraint.get(), !j.joint->EnableCollision());
  ra.activate(true);
  if (j.b) rb.activate(true);
}

void PhysicsWorldImpl::RemoveJointConstraint(JointState& j) {
  if (j.constraint) {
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
    if (body != s.body || t.LossyScale() != s.builtScale || s.actor.layer != s.Layer()) {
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
    b.seenStamp = t.WorldStamp();
    for (ColliderState* m : b.members) {
      m->seenStamp = m->collider->GetTransform().WorldStamp();
      if (m->actor.inWorld) m->object->setWorldTransform(pose * m->local);
    }
  }
}

void PhysicsWorldImpl::Step(float dt) {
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
  world.stepSimulation(dt, 0, dt);
  WriteBack();
  CollectContacts();
  DeliverContacts();
}

// --- Contacts ------------------------------------------------------------------------------------

void PhysicsWorldImpl::CollectContacts() {
  ++stepIndex;
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const Actor* a0 = ActorOf(m->getBody0());
    const Actor* a1 = ActorOf(m->getBody1());
    if (!a0 || !a1 || (a0->kind == ActorKind::Static && a1->kind == ActorKind::Static)) continue;
    const bool trigger = a0->trigger || a1->trigger;
    // Without compounds every point of a manifold belongs to the same two colliders.
    const bool single = !(a0->body && a0->kind == ActorKind::Body && a0->body->useCompound) &&
                        !(a1->body && a1->kind == ActorKind::Body && a1->body->useCompound);
    uint64_t lastKey = 0;
    uint32_t lastIndex = 0;
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (trigger && pt.getDistance() > kTriggerSlop) continue;
      ColliderState* c0 = a0->ColliderAt(pt.m_index0);
      ColliderState* c1 = a1->ColliderAt(pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      uint64_t key = PairKey(c0->id, c1->id);
      auto [it, added] = single && key == lastKey
                             ? std::pair{pairIndex.end(), false}
                             : pairIndex.try_emplace(key, static_cast<uint32_t>(pairs.size()));
      const uint32_t index = it == pairIndex.end() ? lastIndex : it->second;
      lastKey = key;
      lastIndex = index;
      if (added) {
        ContactPair p;
        p.key = key;
        bool zeroFirst = c0->id < c1->id;
        ColliderState* lo = zeroFirst ? c0 : c1;
        ColliderState* hi = zeroFirst ? c1 : c0;
        p.a = Ref<Collider>(lo->collider);
        p.b = Ref<Collider>(hi->collider);
        p.idA = lo->id;
        p.idB = hi->id;
        pairs.push_back(std::move(p));
      }
      ContactPair& p = pairs[index];
      if (p.lastSeen != stepIndex) {
        p.fresh = p.lastSeen == 0;
        p.lastSeen = stepIndex;
        p.trigger = trigger;
        p.goneA = p.goneB = false;
        p.points.clear();
        p.impulseOnA = {};
        ColliderState* sa = c0->id == p.idA ? c0 : c1;
        ColliderState* sb = sa == c0 ? c1 : c0;
        btVector3 va = sa->body ? sa->body->velocityBeforeStep : btVector3(0, 0, 0);
        btVector3 vb = sb->body ? sb->body->velocityBeforeStep : btVector3(0, 0, 0);
        p.relativeVelocityA = FromBt(va - vb);
      }
      if (trigger) continue;
      // Bullet's normal points from body 1 towards body 0.
      const bool zeroIsA = c0->id == p.idA;
      Vector3 normalOnA = FromBt(zeroIsA ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB);
      Vector3 point = FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
      p.points.push_back({point, normalOnA, pt.getDistance()});
      p.impulseOnA += normalOnA * pt.getAppliedImpulse();
    }
  }
}

void PhysicsWorldImpl::DeliverContacts() {
  ++delivering;
  // Pairs are only marked while callbacks run, never moved, so indices stay valid.
  const size_t count = pairs.size();
  for (size_t i = 0; i < count; ++i) {
    ContactPair& p = pairs[i];
    if (p.dead) continue;
    int kind = p.lastSeen != stepIndex ? kExit : (p.fresh ? kEnter : kStay);
    if (kind == kExit) p.dead = true;
    p.fresh = false;
    DeliverPair(pairs[i], kind, true);
    DeliverPair(pairs[i], kind, false);
  }
  --delivering;
  CompactPairs();
}

void PhysicsWorldImpl::DeliverPair(ContactPair& p, int kind, bool sideA) {
  if (sideA ? p.goneA : p.goneB) return;
  Collider* self = (sideA ? p.a : p.b).Get();
  Collider* other = (sideA ? p.b : p.a).Get();
  if (!self || !other || self->Destroyed()) return;
  RigidBody* selfBody = self->state_ && self->state_->body ? self->state_->body->body : nullptr;
  RigidBody* otherBody = other->state_ && other->state_->body ? other->state_->body->body : nullptr;
  Collision collision;
  if (!p.trigger) {
    collision.collider = other;
    collision.rigidBody = otherBody;
    collision.relativeVelocity = sideA ? p.relativeVelocityA : -p.relativeVelocityA;
    collision.impulse = sideA ? p.impulseOnA : -p.impulseOnA;
    if (kind != kExit) {
      if (sideA) {
        collision.contacts = p.points;
      } else {
        flipped.clear();
        for (const ContactPoint& c : p.points) flipped.push_back({c.point, -c.normal, c.separation});
        collision.contacts = flipped;
      }
    }
  }
  Ref<Collider> otherRef(other);
  SceneObject* objects[2] = {&self->Object(), selfBody ? &selfBody->Object() : nullptr};
  if (objects[1] == objects[0]) objects[1] = nullptr;
  Ref<SceneObject> refs[2] = {Ref<SceneObject>(objects[0]), Ref<SceneObject>(objects[1])};
  for (auto& ref : refs) {
    SceneObject* o = ref.Get();
    if (!o) continue;
    // By index: a callback may add components to this object.
    for (size_t i = 0; i < o->Components().size(); ++i) {
      Component* c = o->Components()[i].get();
      if (!Live(c) || !otherRef) continue;
      if (p.trigger) {
        if (kind == kEnter) c->OnTriggerEnter(*other);
        else if (kind == kStay) c->OnTriggerStay(*other);
        else c->OnTriggerExit(*other);
      } else {
        if (kind == kEnter) c->OnCollisionEnter(collision);
        else if (kind == kStay) c->OnCollisionStay(collision);
        else c->OnCollisionExit(collision);
      }
      if (!ref) break;
    }
  }
}

void PhysicsWorldImpl::MarkGone(uint32_t id) {
  for (ContactPair& p : pairs) {
    if (p.idA == id) p.goneA = true;
    if (p.idB == id) p.goneB = true;
  }
}

// A destroyed collider is freed at the end of its frame, so its partners hear the exit now, while
// it still answers; the next step would have nothing to hand them.
void PhysicsWorldImpl::DeliverExitsOfDestroyed(ColliderState& s) {
  ++delivering;
  const size_t count = pairs.size();
  for (size_t i = 0; i < count; ++i) {
    ContactPair& p = pairs[i];
    if (p.dead || (p.idA != s.id && p.idB != s.id)) continue;
    p.dead = true;
    bool selfIsA = p.idA == s.id;
    (selfIsA ? p.goneA : p.goneB) = true;
    DeliverPair(pairs[i], kExit, !selfIsA);
  }
  --delivering;
  CompactPairs();
}

void PhysicsWorldImpl::RemovePair(size_t index) {
  pairIndex.erase(pairs[index].key);
  if (index + 1 != pairs.size()) {
    pairs[index] = std::move(pairs.back());
    pairIndex[pairs[index].key] = static_cast<uint32_t>(index);
  }
  pairs.pop_back();
}

void PhysicsWorldImpl::CompactPairs() {
  if (delivering > 0) return;
  for (size_t i = pairs.size(); i-- > 0;)
    if (pairs[i].dead) RemovePair(i);
}

}  // namespace engine
