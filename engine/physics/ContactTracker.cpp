/*
 * Turns the contact points Bullet leaves after a step into one record per touching collider pair,
 * then calls the components on both sides. Collect must run before Deliver in each step: it stamps
 * the touched pairs with the step number, and Deliver reads Enter, Stay or Exit from that stamp.
 * PairIndex maps a pair's key to its place in pairs_, so list and table must change together.
 * Callbacks may re-enter the tracker, so finished pairs are only marked dead and leave the list
 * once no delivery is running.
 */
#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {
// A trigger counts as touched only when the shapes overlap; solid contacts count while Bullet keeps
// them (within its contact threshold), so resting bodies do not flicker.
constexpr float kTriggerSlop = 1e-4f;
enum EventKind { kEnter, kStay, kExit };

// The order of the arguments does not matter: ids 7 and 3 give (3 << 32) | 7 either way. Ids start
// at 1, so a real key is never 0, the mark of an empty slot.
uint64_t PairKey(uint32_t a, uint32_t b) { return (uint64_t(std::min(a, b)) << 32) | std::max(a, b); }

bool Live(const Component* c) { return c && !c->Destroyed() && c->IsActiveAndEnabled(); }
}  // namespace

uint32_t PairIndex::FindOrAdd(uint64_t key, uint32_t index, bool& added) {
  // Keeps the table at most half full, so a probe for a missing key ends at an empty slot. With
  // 512 slots, the 257th key doubles the table.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  for (size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
    Slot& s = slots_[i];
    if (s.key == key) {
      added = false;
      return s.index;
    }
    if (s.key == 0) {
      s = {key, index};
      ++size_;
      added = true;
      return index;
    }
  }
}

// The key must already be in the table, as the probe does not stop at empty slots.
void PairIndex::Set(uint64_t key, uint32_t index) {
  for (size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1))
    if (slots_[i].key == key) {
      slots_[i].index = index;
      return;
    }
}

void PairIndex::Erase(uint64_t key) {
  if (slots_.empty()) return;
  const size_t mask = slots_.size() - 1;
  size_t i = Home(key);
  while (slots_[i].key != key) {
    if (slots_[i].key == 0) return;
    i = (i + 1) & mask;
  }
  // Shift back the run after the hole, so that every key stays reachable from its home slot.
  for (size_t j = (i + 1) & mask; slots_[j].key != 0; j = (j + 1) & mask) {
    const size_t home = Home(slots_[j].key);
    // An entry moves into the hole only if its home is not after the hole. With the hole at 3 and
    // an entry at 4, home 2 gives 2 >= 1 and moves; home 4 gives 0 >= 1 and stays. The mask keeps
    // the distances right across the table's end.
    if (((j - home) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = {};
  --size_;
}

void PairIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  // The size must stay a power of two, because Home and the probes wrap with size - 1.
  slots_.assign(old.empty() ? 512 : old.size() * 2, Slot{});
  size_ = 0;
  bool added;
  for (const Slot& s : old)
    if (s.key != 0) FindOrAdd(s.key, s.index, added);
}

// Room for a busy level's pairs from the start: steady play allocates nothing here.
ContactTracker::ContactTracker() {
  constexpr size_t kPairs = 256;
  pairs_.reserve(kPairs);
  sparePoints_.resize(kPairs);
  for (auto& points : sparePoints_) points.reserve(4);  // a manifold's most
  bool added;
  // Key 1 cannot clash with a real pair, whose lower id puts the key at 2^32 or above.
  pairIndex_.FindOrAdd(1, 0, added);  // grows the table once
  pairIndex_.Erase(1);
}

void ContactTracker::Collect(btCollisionDispatcher& dispatcher) {
  ++stepIndex_;
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    // A manifold may exist with no points while only the bounding boxes overlap. Skipping it
    // leaves the pair unstamped, which later reads as an Exit.
    if (n == 0) continue;
    const Actor* a0 = PhysicsWorldImpl::ActorOf(m->getBody0());
    const Actor* a1 = PhysicsWorldImpl::ActorOf(m->getBody1());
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
      bool added = false;
      // A new key is given the index pairs_.size(), so the push_back below must follow before
      // anything else is added.
      const uint32_t index = single && key == lastKey
                                 ? lastIndex
                                 : pairIndex_.FindOrAdd(key, static_cast<uint32_t>(pairs_.size()), added);
      lastKey = key;
      lastIndex = index;
      if (added) {
        ContactPair p;
        p.key = key;
        if (!sparePoints_.empty()) {
          p.points = std::move(sparePoints_.back());
          sparePoints_.pop_back();
        } else {
          p.points.reserve(4);  // a manifold's most
        }
        bool zeroFirst = c0->id < c1->id;
        ColliderState* lo = zeroFirst ? c0 : c1;
        ColliderState* hi = zeroFirst ? c1 : c0;
        p.a = Ref<Collider>(lo->collider);
        p.b = Ref<Collider>(hi->collider);
        p.idA = lo->id;
        p.idB = hi->id;
        pairs_.push_back(std::move(p));
      }
      ContactPair& p = pairs_[index];
      // Only the pair's first point in this step resets the record; later points, from this
      // manifold or another, add to it. stepIndex_ is at least 1 here, so a lastSeen of 0 means a
      // new pair.
      if (p.lastSeen != stepIndex_) {
        p.fresh = p.lastSeen == 0;
        p.lastSeen = stepIndex_;
        p.trigger = trigger;
        p.goneA = p.goneB = false;
        p.points.clear();
        p.impulseOnA = {};
        ColliderState* sa = c0->id == p.idA ? c0 : c1;
        ColliderState* sb = sa == c0 ? c1 : c0;
        // The solver has already changed the current velocities, so the ones saved before the step
        // are used. A collider without a body counts as at rest.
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

void ContactTracker::Deliver() {
  ++delivering_;
  // Pairs are only marked while callbacks run, never moved, so indices stay valid.
  const size_t count = pairs_.size();
  for (size_t i = 0; i < count; ++i) {
    ContactPair& p = pairs_[i];
    if (p.dead) continue;
    // A pair touched in steps 5 and 6 but not in 7 gets Enter, Stay and Exit in turn.
    int kind = p.lastSeen != stepIndex_ ? kExit : (p.fresh ? kEnter : kStay);
    // Set before the calls, so that a DeliverExitsOf made from a callback does not send a second
    // Exit.
    if (kind == kExit) p.dead = true;
    p.fresh = false;
    DeliverPair(pairs_[i], kind, true);
    DeliverPair(pairs_[i], kind, false);
  }
  --delivering_;
  Compact();
}

void ContactTracker::DeliverPair(ContactPair& p, int kind, bool sideA) {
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
    // An Exit carries no contacts, but the velocity and impulse are still those of the last step
    // that touched.
    if (kind != kExit) {
      if (sideA) {
        collision.contacts = p.points;
      } else {
        // The span points into flipped_, so it must not be rebuilt during a callback. Exits sent
        // by a nested DeliverExitsOf skip this branch.
        flipped_.clear();
        for (const ContactPoint& c : p.points) flipped_.push_back({c.point, -c.normal, c.separation});
        collision.contacts = flipped_;
      }
    }
  }
  Ref<Collider> otherRef(other);
  SceneObject* objects[2] = {&self->Object(), selfBody ? &selfBody->Object() : nullptr};
  // A collider on its body's own object would otherwise hear the event twice.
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
      // The callback may have destroyed the object, and then its component list must not be read
      // again.
      if (!ref) break;
    }
  }
}

// Makes no calls. Once Collect stops finding the pair, Deliver sends the Exit to the other side
// alone.
void ContactTracker::MarkGone(uint32_t id) {
  for (ContactPair& p : pairs_) {
    if (p.idA == id) p.goneA = true;
    if (p.idB == id) p.goneB = true;
  }
}

void ContactTracker::DeliverExitsOf(uint32_t id) {
  ++delivering_;
  const size_t count = pairs_.size();
  for (size_t i = 0; i < count; ++i) {
    ContactPair& p = pairs_[i];
    if (p.dead || (p.idA != id && p.idB != id)) continue;
    p.dead = true;
    bool selfIsA = p.idA == id;
    (selfIsA ? p.goneA : p.goneB) = true;
    // The last argument picks the partner: when the leaving collider is b, side a is called.
    DeliverPair(pairs_[i], kExit, !selfIsA);
  }
  --delivering_;
  Compact();
}

void ContactTracker::EndPairsOf(const Scene& scene) {
  for (ContactPair& p : pairs_) {
    if (p.dead) continue;
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
    // A side that no longer exists counts as part of the scene; a pair with a live collider in
    // another scene is kept.
    if ((!a || a->Object().GetScene() == &scene) && (!b || b->Object().GetScene() == &scene)) p.dead = true;
  }
  Compact();
}

void ContactTracker::RemovePair(size_t index) {
  pairIndex_.Erase(pairs_[index].key);
  // Its point list serves the next new pair.
  sparePoints_.push_back(std::move(pairs_[index].points));
  sparePoints_.back().clear();
  // The last pair fills the gap, so its table entry must be pointed at the new index.
  if (index + 1 != pairs_.size()) {
    pairs_[index] = std::move(pairs_.back());
    pairIndex_.Set(pairs_[index].key, static_cast<uint32_t>(index));
  }
  pairs_.pop_back();
}

void ContactTracker::Compact() {
  if (delivering_ > 0) return;
  // Going backwards, the pair moved into a gap comes from a higher index and has already been
  // checked.
  for (size_t i = pairs_.size(); i-- > 0;)
    if (pairs_[i].dead) RemovePair(i);
}

}  // namespace engine
