// What waits for the frame's destroy flush: objects and components marked by Destroy, and objects
// destroyed after a delay. A flush serves, in rounds, the destroys its own OnDestroy handlers ask
// for; past a cap of rounds it says so, names what is left, and leaves it for the next frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Component;
class SceneObject;

class DestroyQueue {
 public:
  static constexpr int kMaxRounds = 16;

  void Add(SceneObject& object) { objects_.emplace_back(&object); }
  void Add(Component& component) { components_.emplace_back(&component); }
  void AddDelayed(SceneObject& object, double at) { delayed_.push_back({Ref<SceneObject>(&object), at}); }

  // Hands the delayed destroys that fell due to `destroy` (World::Destroy).
  void TakeDue(double now, const std::function<void(SceneObject&)>& destroy);

  // Each round ends the queued components (in one batch, so lists are purged once), then the
  // queued objects, then calls roundEnd.
  void Flush(const std::function<void(std::vector<Component*>&)>& endComponents,
             const std::function<void(SceneObject&)>& endObject, const std::function<void()>& roundEnd);

  bool Empty() const { return objects_.empty() && components_.empty(); }

 private:
  std::string Leftovers() const;

  std::vector<Ref<SceneObject>> objects_;
  std::vector<Ref<Component>> components_;
  struct Delayed {
    Ref<SceneObject> object;
    double at;
  };
  std::vector<Delayed> delayed_;
};

}  // namespace engine
