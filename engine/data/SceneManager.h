// Scenes by name: assets/scenes/<Name>.json replaces the active scene (persistent objects stay),
// synchronously or asynchronously. Everything is built and resolved aside first; a broken scene
// is reported and the current one keeps running. Safe to call from inside a component hook.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneLoadOperation.h"

namespace engine {

class SceneManager {
 public:
  SceneManager(World& world, AssetDatabase& database);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // The most recently made manager (game code loads scenes through it).
  static SceneManager* Current();

  // False (errors logged and, when asked, returned) when the scene cannot be loaded.
  bool LoadScene(std::string_view name, std::vector<DataError>* errors = nullptr);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  // The first scene named in project.json.
  bool LoadFirstScene(std::vector<DataError>* errors = nullptr);

  AssetDatabase& Database() { return database_; }
  const std::string& ActiveSceneName() const { return world_.ActiveScene().Name(); }

 private:
  bool Prepare(SceneLoadOperation& op);
  bool Activate(SceneLoadOperation& op);
  bool Build(SceneLoadOperation& op);
  bool Step(const std::shared_ptr<SceneLoadOperation>& op);

  World& world_;
  AssetDatabase& database_;
  std::shared_ptr<SceneLoadOperation> pending_;
  int activating_ = 0;  // loads under way, nested when a handler of the outgoing scene loads one
};

}  // namespace engine
