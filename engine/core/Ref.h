// Weak handles. Everything that is not the owner of a scene thing holds a Ref: it turns false once its
// target is destroyed, so "if the target is gone" is `if (!ref)`. Backed by a table of generations.
// `Get()` is the query (null when gone); `->` and `*` on a dead ref are a programmer error.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/Check.h"

namespace engine {

// A slot in the handle table: the generation changes when the target dies, so stale handles fail.
struct HandleId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const HandleId&) const = default;
};

class RefTarget;

namespace handles {
HandleId Allocate(RefTarget* target);
void Release(HandleId id);
// Fast path: the table is a plain vector on the main thread.
struct Slot {
  RefTarget* target;
  uint32_t generation;
};
extern std::vector<Slot> table;
inline bool Alive(HandleId id) {
  return id.generation != 0 && id.index < table.size() && table[id.index].generation == id.generation;
}
inline RefTarget* Get(HandleId id) { return Alive(id) ? table[id.index].target : nullptr; }
}  // namespace handles

// Base of everything a Ref can point at: scene objects, transforms, components, assets.
class RefTarget {
 public:
  RefTarget() : handle_(handles::Allocate(this)) {}
  RefTarget(const RefTarget&) : handle_(handles::Allocate(this)) {}
  RefTarget& operator=(const RefTarget&) { return *this; }
  virtual ~RefTarget() { handles::Release(handle_); }
  HandleId Handle() const { return handle_; }

 private:
  HandleId handle_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  Ref(T& target) { Reset(&target); }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) {
    Reset(other.Get());
  }

  void Reset(T* target = nullptr) {
    ptr_ = target;
    if (target) {
      if constexpr (std::is_base_of_v<RefTarget, T>) {
        id_ = static_cast<const RefTarget*>(target)->Handle();
      } else {
        // Interfaces implemented by components: find the RefTarget through RTTI once.
        auto* base = dynamic_cast<const RefTarget*>(target);
        id_ = base ? base->Handle() : HandleId{};
        if (!base) ptr_ = nullptr;
      }
    } else {
      id_ = {};
    }
  }

  T* Get() const { return handles::Alive(id_) ? ptr_ : nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return handles::Alive(id_); }
  HandleId Id() const { return id_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }

 private:
  // The log line says which dereference it was; the caller still gets null.
  T* Checked() const {
    T* p = Get();
    SKYRAIL_CHECK(p, "Ref dereferenced when its target is gone");
    return p;
  }

  T* ptr_ = nullptr;
  HandleId id_{};
};

}  // namespace engine
