/*
 * Hands out the root list after sweeping out objects whose scene pointer has changed; the sweep
 * waits for a read.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine {

const std::vector<SceneObject*>& Scene::RootObjects() const {
  Compact();
  return roots_;
}

void Scene::Compact() const {
  if (leaving_ == 0) return;
  std::erase_if(roots_, [this](SceneObject* o) { return o->scene_ != this; });
  leaving_ = 0;
}

}  // namespace engine
