// Inside the physics module only: which pairs of colliders touch from one step to the next, and the
// Enter, Stay and Exit calls to the components on both sides.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

class btCollisionDispatcher;

namespace engine {

class Scene;

// A pair of colliders that touch; `a` has the lower id.
struct ContactPair {
  uint64_t key = 0;
  Ref<Collider> a, b;
  uint32_t idA = 0, idB = 0;
  bool trigger = false;
  bool goneA = false, goneB = false;  // that side left the simulation: it receives nothing more
  bool dead = false;
  bool fresh = true;                   // found this step for the first time
  uint64_t lastSeen = 0;
  std::vector<ContactPoint> points;    // a's view
  Vector3 impulseOnA;
  Vector3 relativeVelocityA;
};

// Pair key to index in the pair list: open addressing in one array, so that a new pair costs no
// allocation once the table has grown to the largest number of pairs seen.
class PairIndex {
 public:
  // The slot's index, inserting `index` for a new key; `added` says which.
  uint32_t FindOrAdd(uint64_t key, uint32_t index, bool& added);
  void Set(uint64_t key, uint32_t index);
  void Erase(uint64_t key);
  size_t Size() const { return size_; }

 private:
  struct Slot {
    uint64_t key = 0;  // 0: empty (collider ids start at 1)
    uint32_t index = 0;
  };
  size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1); }
  void Grow();
  std::vector<Slot> slots_;
  size_t size_ = 0;
};

class ContactTracker {
 public:
  ContactTracker();
  // After a step: reads Bullet's manifolds into one record per touching pair.
  void Collect(btCollisionDispatcher& dispatcher);
  // Enter, Stay or Exit for every pair, compared with the previous step.
  void Deliver();
  // The collider left the simulation: its partners get the Exit at the next step, it gets nothing.
  void MarkGone(uint32_t colliderId);
  // The collider is being destroyed: its partners hear the Exit now, while it still answers.
  void DeliverExitsOf(uint32_t colliderId);
  // Pairs whose two sides unload with the scene end without a call.
  void EndPairsOf(const Scene& scene);

  int PairCount() const { return static_cast<int>(pairs_.size()); }
  // True while callbacks run: the physics world must not go from under them.
  bool Delivering() const { return delivering_ > 0; }

 private:
  void DeliverPair(ContactPair& p, int kind, bool sideA);
  void RemovePair(size_t index);
  void Compact();

  std::vector<ContactPair> pairs_;
  PairIndex pairIndex_;
  std::vector<std::vector<ContactPoint>> sparePoints_;  // of removed pairs, for new ones
  uint64_t stepIndex_ = 0;
  int delivering_ = 0;
  std::vector<ContactPoint> flipped_;  // b's view, rebuilt per delivery
};

}  // namespace engine
