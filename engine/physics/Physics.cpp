#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {
// Far enough for any level, near enough for Bullet's float precision.
constexpr float kMaxRayLength = 1e5f;

struct QueryFilter {
  uint32_t mask;
  bool triggers;

  static QueryFilter Make(LayerMask mask, QueryTriggers t) {
    bool hit = t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && PhysicsWorld::QueriesHitTriggers());
    return {mask.value, hit};
  }
  bool LayerOk(int layer) const { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u); }
  // Whole Bullet objects; a body's solid colliders are judged one by one in Accept.
  bool Object(const btCollisionObject* o) const {
    const Actor* a = PhysicsWorldImpl::ActorOf(o);
    if (!a) return false;
    if (a->trigger && !triggers) return false;
    if (a->kind == ActorKind::Body) return true;
    return a->single && LayerOk(a->single->Layer());
  }
  ColliderState* Accept(const btCollisionObject* o, int childIndex) const {
    const Actor* a = PhysicsWorldImpl::ActorOf(o);
    ColliderState* c = a ? a->ColliderAt(childIndex) : nullptr;
    return c && LayerOk(c->Layer()) ? c : nullptr;
  }
};

PhysicsWorldImpl* QueryWorld() {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return nullptr;
  // Colliders added or removed since the last step take part at once.
  w->Impl().SyncStructure();
  return &w->Impl();
}

void Fill(RaycastHit& hit, ColliderState* c, const btVector3& point, const btVector3& normal, float distance) {
  hit.point = FromBt(point);
  hit.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
  hit.distance = distance;
  hit.collider = c->collider;
  hit.rigidBody = c->body ? c->body->body : nullptr;
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  ColliderState* collider = nullptr;
  btVector3 normal;
  ClosestRay(const QueryFilter& f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = filter.Accept(r.m_collisionObject, child);
    if (!c || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

struct AllRays : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  struct Hit {
    ColliderState* collider;
    float fraction;
    btVector3 normal;
  };
  std::vector<Hit> hits;
  AllRays(const QueryFilter& f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = filter.Accept(r.m_collisionObject, child);
    if (!c) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A body's compound may report one collider more than once (several children on the ray).
    for (Hit& h : hits)
      if (h.collider == c) {
        if (r.m_hitFraction < h.fraction) h = {c, r.m_hitFraction, n};
        return m_closestHitFraction;
      }
    hits.push_back({c, r.m_hitFraction, n});
    return m_closestHitFraction;
  }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  ColliderState* collider = nullptr;
  btVector3 normal, point;
  ClosestSweep(const QueryFilter& f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = filter.Accept(r.m_hitCollisionObject, child);
    if (!c || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    collider = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

struct Overlap : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* self;
  std::vector<Collider*> found;
  Overlap(const QueryFilter& f, const btCollisionObject* s) : filter(f), self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != self && filter.Object(o);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 1e-4f) return 0;
    bool selfFirst = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    ColliderState* c = filter.Accept(other, selfFirst ? index1 : index0);
    if (c && std::find(found.begin(), found.end(), c->collider) == found.end()) found.push_back(c->collider);
    return 0;
  }
};

bool RayEnds(const Vector3& origin, const Vector3& direction, float maxDistance, btVector3& from, btVector3& to,
             float& length) {
  Vector3 d = direction.Normalized();
  if (d.SqrMagnitude() == 0 || !(maxDistance > 0)) return false;
  length = std::min(maxDistance, kMaxRayLength);
  from = ToBt(origin);
  to = ToBt(origin + d * length);
  return true;
}
}  // namespace

Transform* RaycastHit::GetTransform() const { return collider ? &collider->GetTransform() : nullptr; }

Vector3 Physics::Gravity() { return PhysicsWorld::Gravity(); }
void Physics::SetGravity(const Vector3& gravity) { PhysicsWorld::SetGravity(gravity); }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggers triggers) {
  PhysicsWorldImpl* impl = QueryWorld();
  btVector3 from, to;
  float length;
  if (!impl || !RayEnds(origin, direction, maxDistance, from, to, length)) return false;
  ClosestRay cb(QueryFilter::Make(layerMask, triggers));
  impl->world.rayTest(from, to, cb);
  if (!cb.collider) return false;
  float f = cb.m_closestHitFraction;
  Fill(hit, cb.collider, from.lerp(to, f), cb.normal, f * length);
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                      QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            LayerMask layerMask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  PhysicsWorldImpl* impl = QueryWorld();
  btVector3 from, to;
  float length;
  if (!impl || !RayEnds(origin, direction, maxDistance, from, to, length)) return out;
  AllRays cb(QueryFilter::Make(layerMask, triggers));
  impl->world.rayTest(from, to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const AllRays::Hit& a, const AllRays::Hit& b) {
    return a.fraction < b.fraction;
  });
  for (const AllRays::Hit& h : cb.hits) {
    RaycastHit hit;
    Fill(hit, h.collider, from.lerp(to, h.fraction), h.normal, h.fraction * length);
    out.push_back(hit);
  }
  return out;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask layerMask, QueryTriggers triggers) {
  PhysicsWorldImpl* impl = QueryWorld();
  btVector3 from, to;
  float length;
  if (!impl || !(radius > 0) || !RayEnds(origin, direction, maxDistance, from, to, length)) return false;
  btSphereShape sphere(radius);
  ClosestSweep cb(QueryFilter::Make(layerMask, triggers));
  btQuaternion none = btQuaternion::getIdentity();
  impl->world.convexSweepTest(&sphere, btTransform(none, from), btTransform(none, to), cb);
  if (!cb.collider) return false;
  float f = cb.m_closestHitFraction;
  Fill(hit, cb.collider, cb.point, cb.normal, f * length);
  return true;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask layerMask,
                                              QueryTriggers triggers) {
  PhysicsWorldImpl* impl = QueryWorld();
  if (!impl || !(radius > 0)) return {};
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  Overlap cb(QueryFilter::Make(layerMask, triggers), &probe);
  impl->world.contactTest(&probe, cb);
  return std::move(cb.found);
}

}  // namespace engine
