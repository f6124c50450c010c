// A loaded scene: a name and its ordered root objects. The world keeps the active scenes and the
// persistent scene, whose objects survive scene loads.
#pragma once

#include <string>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
 public:
  explicit Scene(std::string name, bool persistent = false) : name_(std::move(name)), persistent_(persistent) {}
  const std::string& Name() const { return name_; }
  bool Persistent() const { return persistent_; }
  const std::vector<SceneObject*>& RootObjects() const { return roots_; }
  // The asset path the scene was loaded from, when it came from data.
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }

 private:
  friend class World;
  friend class Transform;
  std::string name_;
  std::string path_;
  bool persistent_;
  std::vector<SceneObject*> roots_;
};

}  // namespace engine
