// A loaded scene: a name and its ordered root objects. The world keeps the active scenes and the
// persistent scene, whose objects survive scene loads.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
 public:
  explicit Scene(std::string name, bool persistent = false) : name_(std::move(name)), persistent_(persistent) {}
  const std::string& Name() const { return name_; }
  bool Persistent() const { return persistent_; }
  const std::vector<SceneObject*>& RootObjects() const;
  // The asset path the scene was loaded from, when it came from data.
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }

 private:
  friend class World;
  friend class Transform;
  // Roots whose lifecycle ended are dropped in one pass, not one erase each: ending or moving
  // every root of a big scene stays linear.
  void Compact() const;

  std::string name_;
  std::string path_;
  bool persistent_;
  bool retiring_ = false;  // being replaced: its roots are not erased one by one
  mutable std::vector<SceneObject*> roots_;
  mutable size_t leaving_ = 0;  // listed roots that ended or moved out (their scene is no longer this)
};

}  // namespace engine
