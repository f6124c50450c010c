// A per-hook list of components in wake order. Components that join while the list is being run
// start at their next turn; components that leave are skipped at once and purged afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

class UpdateList {
 public:
  explicit UpdateList(int slot) : slot_(slot) {}
  void Add(Component& c);
  void Remove(Component& c);
  // Runs fn(component) for every entry that is still listed.
  template <class F>
  void Run(F&& fn);
  // Drops entries of components that left; call before their memory goes.
  void Purge();
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    int wakeOrder;
    uint64_t sequence;
    Component* component;
    uint32_t generation;
  };
  bool Listed(const Entry& e) const;
  void Insert(const Entry& e);

  int slot_;
  bool running_ = false;
  bool dirty_ = false;
  std::vector<Entry> entries_;
  std::vector<Entry> pending_;
};

}  // namespace engine
