// Events: listeners run synchronously in the order they were added. A member-function listener is
// bound to its object's handle, compares equal to the same (handle, method) binding, and is skipped
// and dropped once its object is gone: a new object made at a dead one's address is a different
// listener. Adding or removing listeners while the event is being raised is safe. A named
// event writes a trace line with its arguments when tracing is on.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Check.h"
#include "engine/core/Ref.h"
#include "engine/core/Trace.h"
#include "engine/core/TraceValue.h"

namespace engine {

// Returned by AddListener for callables, so they can be removed.
using ListenerId = uint64_t;

template <class... Args>
class Event {
 public:
  Event() = default;
  explicit Event(std::string name) : name_(std::move(name)) {}
  // Copying an event (cloning a component) never copies its listeners.
  Event(const Event& other) : name_(other.name_) {}
  Event& operator=(const Event& other) {
    name_ = other.name_;
    return *this;
  }
  // Moves keep the listeners (noexcept, so a growing vector of holders moves rather than copies).
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  ListenerId AddListener(std::function<void(Args...)> fn) { return Push(std::move(fn), {}, {}); }
  // A callable that lives only as long as owner.
  ListenerId AddListener(const RefTarget& owner, std::function<void(Args...)> fn) {
    return Push(std::move(fn), owner.Handle(), {});
  }
  template <class T>
  ListenerId AddListener(T* object, void (T::*method)(Args...)) {
    SKYRAIL_CHECK_OR_RETURN(object, "AddListener with a null or dead object", 0);
    return Push([object, method](Args... a) { (object->*method)(std::forward<Args>(a)...); },
                HandleOf(object), KeyOf(object, method));
  }
  template <class T>
  ListenerId AddListener(const Ref<T>& object, void (T::*method)(Args...)) {
    return AddListener(object.Get(), method);
  }

  void RemoveListener(ListenerId id) {
    DropDead();
    for (auto& l : listeners_)
      if (l.id == id) Drop(l);
    for (auto& l : added_)
      if (l.id == id) Drop(l);
    Compact();
  }
  template <class T>
  void RemoveListener(T* object, void (T::*method)(Args...)) {
    DropDead();
    if (!object) return;
    auto key = KeyOf(object, method);
    // Removes one binding, the earliest, as a listener list would.
    bool found = false;
    for (auto* list : {&listeners_, &added_}) {
      for (auto& l : *list) {
        if (!found && l.live && l.key == key) {
          Drop(l);
          found = true;
        }
      }
    }
    Compact();
  }
  template <class T>
  void RemoveListener(const Ref<T>& object, void (T::*method)(Args...)) {
    RemoveListener(object.Get(), method);
  }
  void RemoveAllListeners() {
    for (auto& l : listeners_) Drop(l);
    for (auto& l : added_) Drop(l);
    Compact();
  }
  int ListenerCount() const {
    int n = 0;
    for (auto* list : {&listeners_, &added_})
      for (auto& l : *list) n += l.live && (!l.bound || handles::Alive(l.owner));
    return n;
  }

  void Invoke(Args... args) {
    if (!name_.empty() && trace::Enabled()) {
      trace::Args a;
      (AddTraceValue(a, args), ...);
      trace::Write("event", name_, a);
    }
    ++raising_;
    // The list does not move while raising: additions wait in added_, removals only mark.
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
      Listener& l = listeners_[i];
      if (!l.live) continue;
      if (l.bound && !handles::Alive(l.owner)) {
        Drop(l);
        continue;
      }
      l.fn(args...);
    }
    --raising_;
    Compact();
  }

 private:
  // Handle and address: the handle tells a new object at a reused address from the dead one; the
  // address stands alone only for listeners that are no handle target.
  struct Key {
    HandleId handle;
    const void* object = nullptr;
    unsigned char method[32] = {};
    bool operator==(const Key& o) const {
      return object && object == o.object && handle == o.handle && std::memcmp(method, o.method, 32) == 0;
    }
  };
  struct Listener {
    std::function<void(Args...)> fn;
    HandleId owner;
    Key key;
    ListenerId id;
    bool bound;
    bool live;
  };

  template <class T>
  static HandleId HandleOf(T* object) {
    if constexpr (std::is_base_of_v<RefTarget, T>) {
      return object ? static_cast<const RefTarget*>(object)->Handle() : HandleId{};
    } else {
      auto* base = dynamic_cast<const RefTarget*>(object);
      return base ? base->Handle() : HandleId{};
    }
  }
  template <class T, class M>
  static Key KeyOf(T* object, M method) {
    static_assert(sizeof(M) <= 32, "member pointer too large");
    Key k;
    k.handle = HandleOf(object);
    k.object = object;
    std::memcpy(k.method, &method, sizeof(M));
    return k;
  }
  ListenerId Push(std::function<void(Args...)> fn, HandleId owner, Key key) {
    ListenerId id = ++nextId_;
    Listener l{std::move(fn), owner, key, id, owner.generation != 0, true};
    if (raising_ > 0) {
      added_.push_back(std::move(l));
    } else {
      listeners_.push_back(std::move(l));
    }
    return id;
  }
  void DropDead() {
    for (auto* list : {&listeners_, &added_})
      for (auto& l : *list)
        if (l.live && l.bound && !handles::Alive(l.owner)) Drop(l);
  }
  void Drop(Listener& l) {
    if (!l.live) return;
    l.live = false;
    dirty_ = true;
  }
  void Compact() {
    if (raising_ > 0) return;
    if (dirty_) {
      std::erase_if(listeners_, [](const Listener& l) { return !l.live; });
      std::erase_if(added_, [](const Listener& l) { return !l.live; });
      dirty_ = false;
    }
    if (!added_.empty()) {
      for (auto& l : added_) listeners_.push_back(std::move(l));
      added_.clear();
    }
  }

  std::string name_;
  std::vector<Listener> listeners_;
  std::vector<Listener> added_;  // added while raising
  ListenerId nextId_ = 0;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
