/*
 * Answers ray, sphere-sweep and sphere-overlap queries against the current physics world. A query
 * fetches the world through QueryWorld, which first applies pending structure changes, and builds
 * a QueryFilter from the layer mask and trigger choice. Rays and overlaps then walk Bullet's
 * broadphase and test the candidates with the shape functions here, while SphereCast hands the
 * sweep to Bullet and filters its results. Filtering has two stages: whole objects first, then the
 * single collider, because one body can hold colliders on different layers. Without a current
 * world, or with unusable input, a query finds nothing.
 */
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

  // Collide lets triggers in whatever the global setting says, UseGlobal follows that setting, and
  // any other value leaves them out.
  static QueryFilter Make(LayerMask mask, QueryTriggers t) {
    bool hit = t == QueryTriggers::Collide || (t == QueryTriggers::UseGlobal && PhysicsWorld::QueriesHitTriggers());
    return {mask.value, hit};
  }
  // The range check comes first because shifting a 32-bit value by a negative amount or by 32 and
  // more is undefined. Layer 3 passes when the mask has bit value 8.
  bool LayerOk(int layer) const { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u); }
  // Whole Bullet objects; a body's solid colliders are judged one by one in Accept.
  bool Object(const btCollisionObject* o) const {
    const Actor* a = PhysicsWorldImpl::ActorOf(o);
    if (!a) return false;
    if (a->trigger && !triggers) return false;
    // The layer is not checked yet: a body's colliders may sit on different layers, so Accept
    // decides for each.
    if (a->kind == ActorKind::Body) return true;
    return a->single && LayerOk(a->single->Layer());
  }
  // Returns the collider hit, or null when its layer is masked out. Callers pass the child's index
  // for a compound shape and -1 for an object with a single shape.
  ColliderState* Accept(const btCollisionObject* o, int childIndex) const {
    const Actor* a = PhysicsWorldImpl::ActorOf(o);
    ColliderState* c = a ? a->ColliderAt(childIndex) : nullptr;
    return c && LayerOk(c->Layer()) ? c : nullptr;
  }
};

// Null when there is no current world; the queries check for it before they use the result.
PhysicsWorldImpl* QueryWorld() {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) return nullptr;
  // Colliders added or removed since the last step take part at once.
  w->Impl().SyncStructure();
  return &w->Impl();
}

void Fill(RaycastHit& hit, ColliderState* c, const btVector3& point, const btVector3& normal, float distance) {
  hit.point = FromBt(point);
  // A zero normal is passed on as it is, since normalizing it would divide by zero.
  hit.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
  hit.distance = distance;
  hit.collider = c->collider;
  hit.rigidBody = c->body ? c->body->body : nullptr;
}

// Rays test boxes and spheres exactly here and leave other shapes to Bullet: for the shapes a level
// is made of, this is several times faster than Bullet's general convex cast.
struct ShapeHit {
  // The distance is in world units, as the ray directions used here have length one; the normal is
  // in world space.
  float distance;
  btVector3 normal;
};

// Moves the ray into the box's space and clips it against the three pairs of faces. tmin is the
// latest entry and tmax the earliest exit; the ray misses once they cross. For a box of half size
// 1 at the origin and a ray from x = -5 along +x, the x faces give 4 and 6, so the hit is at 4
// with normal (-1, 0, 0).
bool RayBox(const btVector3& from, const btVector3& dir, float maxDistance, const btTransform& pose,
            const btBoxShape& box, ShapeHit& out) {
  const btVector3 half = box.getHalfExtentsWithMargin();
  const btMatrix3x3& basis = pose.getBasis();
  const btVector3 o = (from - pose.getOrigin()) * basis;  // v * M is M transposed times v
  const btVector3 d = dir * basis;
  float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // The ray runs parallel to these two faces. Dividing by d[i] would blow up, so it is enough to
    // check that the start lies between them.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float t1 = (-half[i] - o[i]) * inv, t2 = (half[i] - o[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  // A ray that starts inside a shape does not see it.
  if (axis < 0 || tmin < 0 || tmin > maxDistance) return false;
  btVector3 n(0, 0, 0);
  // The face entered last is the one hit, and its normal points against the ray. The
  // multiplication by basis below turns it back into world space.
  n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  out = {tmin, basis * n};
  return true;
}

// Solves t² + 2bt + c = 0 for the nearer root, which requires dir to have length one. For radius 1
// at the origin and a ray from x = -5 along +x, b = -5, c = 24 and disc = 1, so t = 5 - 1 = 4. The
// early returns leave c >= 0 and b <= 0, which keeps t from being negative.
bool RaySphere(const btVector3& from, const btVector3& dir, float maxDistance, const btVector3& center, float radius,
               ShapeHit& out) {
  const btVector3 m = from - center;
  const float b = m.dot(dir);
  const float c = m.length2() - radius * radius;
  if (c < 0) return false;  // starts inside
  if (b > 0) return false;  // points away
  const float disc = b * b - c;
  if (disc < 0) return false;
  const float t = -b - std::sqrt(disc);
  if (t > maxDistance) return false;
  out = {t, (m + dir * t) / radius};
  return true;
}

// Bullet's general ray test for one shape, closest hit only.
struct SingleShapeRay : btCollisionWorld::RayResultCallback {
  btVector3 normal;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Bullet may report several hits for one shape, such as the triangles of a mesh. The returned
    // fraction tells it how far along the ray is still of interest.
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

// The pose is the shape's own place in the world, which for a compound's child differs from the
// object's transform.
bool RayShape(const btVector3& from, const btVector3& dir, float maxDistance, btCollisionObject* object,
              const btCollisionShape* shape, const btTransform& pose, ShapeHit& out) {
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      return RayBox(from, dir, maxDistance, pose, *static_cast<const btBoxShape*>(shape), out);
    case SPHERE_SHAPE_PROXYTYPE:
      return RaySphere(from, dir, maxDistance, pose.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius(),
                       out);
    case EMPTY_SHAPE_PROXYTYPE:
      return false;
    default: {
      SingleShapeRay cb;
      btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), from + dir * maxDistance);
      btCollisionWorld::rayTestSingle(a, b, object, shape, pose, cb);
      if (!cb.hasHit()) return false;
      // Bullet reports hits as a fraction of the segment from start to end: 0.25 of a 40 unit ray
      // is a distance of 10.
      out = {cb.m_closestHitFraction * maxDistance, cb.normal};
      return true;
    }
  }
}

// Walks the broadphase along the ray; keeps the nearest hit, or every hit.
struct RayWalk : btBroadphaseRayCallback {
  struct Hit {
    ColliderState* collider;
    float distance;
    btVector3 normal;
  };
  QueryFilter filter;
  btVector3 from, dir;
  float length;
  bool all;
  Hit best{nullptr, 0, {0, 0, 0}};
  std::vector<Hit> hits;

  // The length must be above zero, which RayEnds ensures. The m_ fields belong to Bullet's
  // callback and steer its walk through the tree, so they must be set before rayTest.
  RayWalk(const QueryFilter& f, const btVector3& a, const btVector3& b, float len, bool everyHit)
      : filter(f), from(a), dir((b - a) / len), length(len), all(everyHit) {
    for (int i = 0; i < 3; ++i) {
      // A zero component gets a huge inverse instead of a division by zero.
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1.0f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }
  // When collecting all hits, a collider offered more than once keeps one entry, the nearest.
  // Otherwise only the best hit is held, and on equal distances the first one found stays.
  void Offer(ColliderState* c, const ShapeHit& h) {
    if (all) {
      for (Hit& e : hits)
        if (e.collider == c) {
          if (h.distance < e.distance) e = {c, h.distance, h.normal};
          return;
        }
      hits.push_back({c, h.distance, h.normal});
    } else if (!best.collider || h.distance < best.distance) {
      best = {c, h.distance, h.normal};
      m_lambda_max = h.distance;  // nothing farther can win
    }
  }
  // Called for an object whose bounding box the ray may cross, so the shape itself must still be
  // tested. Returning true means only that the walk goes on.
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!filter.Object(object)) return true;
    const float reach = all ? length : m_lambda_max;
    const btCollisionShape* shape = object->getCollisionShape();
    ShapeHit h;
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        ColliderState* c = filter.Accept(object, i);
        if (!c) continue;
        // A child's transform is relative to its body, so the body's world transform is applied on
        // the left.
        btTransform pose = object->getWorldTransform() * compound->getChildTransform(i);
        // The reach is read again for each child, because a hit on an earlier child may have
        // shortened it.
        if (RayShape(from, dir, all ? length : m_lambda_max, object, compound->getChildShape(i), pose, h)) Offer(c, h);
      }
      return true;
    }
    ColliderState* c = filter.Accept(object, -1);
    if (c && RayShape(from, dir, reach, object, shape, object->getWorldTransform(), h)) Offer(c, h);
    return true;
  }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  ColliderState* collider = nullptr;
  btVector3 normal, point;
  ClosestSweep(const QueryFilter& f) : filter(f) {}
  // Sorts out whole objects before the costly sweep; the collider's own layer is checked when a
  // result arrives.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Object(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet passes the child's index in m_triangleIndex. A plain convex object
    // has no shape info and gets -1.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = filter.Accept(r.m_hitCollisionObject, child);
    // Returning the old fraction for a masked collider keeps it from hiding one that lies behind
    // it.
    if (!c || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    collider = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name, Bullet gives this point in world space.
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

// Sphere overlaps: boxes, spheres and capsules exactly, other shapes through Bullet's pair test.
bool SphereTouchesShape(PhysicsWorldImpl& impl, btCollisionObject& probe, const btVector3& center, float radius,
                        btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose);

struct PairProbe : btCollisionWorld::ContactResultCallback {
  bool touched = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                           int, int) override {
    // Bullet also reports points where the shapes are close but still apart, so the distance has
    // to be checked.
    if (cp.getDistance() <= 1e-4f) touched = true;
    return 0;
  }
};

bool SphereTouchesShape(PhysicsWorldImpl& impl, btCollisionObject& probe, const btVector3& center, float radius,
                        btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose) {
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      const btVector3 local = (center - pose.getOrigin()) * pose.getBasis();
      // Clamping the centre to the box gives the box's nearest point. With half size 1, a centre
      // at (3, 0, 0) has its nearest point at (1, 0, 0); the gap of 2 touches for a radius of 2 or
      // more. A centre inside has no gap at all.
      btVector3 nearest = local;
      nearest.setMax(-half);
      nearest.setMin(half);
      return (local - nearest).length2() <= radius * radius;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      float r = radius + static_cast<const btSphereShape*>(shape)->getRadius();
      return (center - pose.getOrigin()).length2() <= r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* capsule = static_cast<const btCapsuleShape*>(shape);
      const int axis = capsule->getUpAxis();
      const btVector3 local = (center - pose.getOrigin()) * pose.getBasis();
      btVector3 nearest(0, 0, 0);
      // A capsule is the set of points within its radius of a core segment, so the centre is
      // clamped to that segment. With half height 0.5 and the centre 2 up the axis, the gap is
      // 1.5; radii of 1 and 0.5 just touch.
      nearest[axis] = btClamped(local[axis], -capsule->getHalfHeight(), capsule->getHalfHeight());
      float r = radius + capsule->getRadius();
      return (local - nearest).length2() <= r * r;
    }
    case EMPTY_SHAPE_PROXYTYPE:
      return false;
    default: {
      // The pair test works on a whole object and could not tell which child was touched. Hull
      // children therefore go through OverlapWalk::HullTouched.
      if (object->getCollisionShape() != shape) return false;  // compound children are all primitives or hulls
      PairProbe cb;
      impl.world.contactPairTest(&probe, object, cb);
      return cb.touched;
    }
  }
}

struct OverlapWalk : btBroadphaseAabbCallback {
  PhysicsWorldImpl& impl;
  QueryFilter filter;
  btCollisionObject& probe;
  btVector3 center;
  float radius;
  std::vector<Collider*>& found;
  OverlapWalk(PhysicsWorldImpl& i, const QueryFilter& f, btCollisionObject& p, const btVector3& c, float r,
              std::vector<Collider*>& out)
      : impl(i), filter(f), probe(p), center(c), radius(r), found(out) {}
  // Several children can lead to the same collider, so it is added only if it is not in the list
  // yet.
  void Add(ColliderState* c) {
    if (std::find(found.begin(), found.end(), c->collider) == found.end()) found.push_back(c->collider);
  }
  // The broadphase compares bounding boxes only, so a candidate may still lie outside the sphere
  // near a corner of the query box.
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!filter.Object(object)) return true;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        ColliderState* c = filter.Accept(object, i);
        if (!c) continue;
        const btCollisionShape* child = compound->getChildShape(i);
        btTransform pose = object->getWorldTransform() * compound->getChildTransform(i);
        bool touched = child->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE
                           ? HullTouched(object, i)
                           : SphereTouchesShape(impl, probe, center, radius, object, child, pose);
        if (touched) Add(c);
      }
      return true;
    }
    ColliderState* c = filter.Accept(object, -1);
    if (c && SphereTouchesShape(impl, probe, center, radius, object, shape, object->getWorldTransform())) Add(c);
    return true;
  }
  // A hull inside a compound: Bullet's test of the whole body, keeping the points on that child.
  bool HullTouched(btCollisionObject* object, int child) {
    struct ChildProbe : btCollisionWorld::ContactResultCallback {
      const btCollisionObject* self;
      int child;
      bool touched = false;
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                               const btCollisionObjectWrapper*, int, int i1) override {
        // Bullet may hand over the two objects in either order. The child index wanted is the one
        // on the side that is not the probe.
        int index = w0->getCollisionObject() == self ? i1 : i0;
        if (index == child && cp.getDistance() <= 1e-4f) touched = true;
        return 0;
      }
    } cb;
    cb.self = &probe;
    cb.child = child;
    impl.world.contactPairTest(&probe, object, cb);
    return cb.touched;
  }
};

// Fails when the direction normalizes to zero or the distance is zero, negative or not a number;
// the negated comparison catches the last case. An infinite distance is allowed and is cut to
// kMaxRayLength.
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

// On a miss the caller's hit is left untouched, so it may be read only after a true result.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggers triggers) {
  PhysicsWorldImpl* impl = QueryWorld();
  btVector3 from, to;
  float length;
  if (!impl || !RayEnds(origin, direction, maxDistance, from, to, length)) return false;
  RayWalk walk(QueryFilter::Make(layerMask, triggers), from, to, length, false);
  impl->broadphase.rayTest(from, to, walk);
  if (!walk.best.collider) return false;
  Fill(hit, walk.best.collider, from + walk.dir * walk.best.distance, walk.best.normal, walk.best.distance);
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
  RayWalk walk(QueryFilter::Make(layerMask, triggers), from, to, length, true);
  impl->broadphase.rayTest(from, to, walk);
  // Hits arrive in the order of the broadphase walk, which says nothing about distance.
  std::sort(walk.hits.begin(), walk.hits.end(),
            [](const RayWalk::Hit& a, const RayWalk::Hit& b) { return a.distance < b.distance; });
  for (const RayWalk::Hit& h : walk.hits) {
    RaycastHit hit;
    Fill(hit, h.collider, from + walk.dir * h.distance, h.normal, h.distance);
    out.push_back(hit);
  }
  return out;
}

// The radius must be above zero. Only the closest accepted collider is reported, and a miss leaves
// hit unchanged.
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
  // The distance is how far the sphere's centre travels before it touches, not how far the contact
  // point is from the origin: a fraction of 0.25 over 20 units gives 5.
  Fill(hit, cb.collider, cb.point, cb.normal, f * length);
  return true;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask layerMask,
                                              QueryTriggers triggers) {
  std::vector<Collider*> found;
  OverlapSphere(center, radius, found, layerMask, triggers);
  return found;
}

// The list is emptied even when the query cannot run, so old results never remain. Passing the
// same vector again reuses its memory.
void Physics::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results, LayerMask layerMask,
                            QueryTriggers triggers) {
  results.clear();
  PhysicsWorldImpl* impl = QueryWorld();
  if (!impl || !(radius > 0)) return;
  btSphereShape sphere(radius);
  // The probe is not added to the world; it only carries the sphere into Bullet's pair tests, and
  // both need to live until the walk ends.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  const btVector3 c = ToBt(center);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
  OverlapWalk walk(*impl, QueryFilter::Make(layerMask, triggers), probe, c, radius, results);
  const btVector3 r(radius, radius, radius);
  impl->broadphase.aabbTest(c - r, c + r, walk);
}

}  // namespace engine
