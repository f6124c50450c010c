/*
 * Loads and trial-builds the files under an asset root to gather their errors. ValidateAssets sets
 * up a private database and world, and Check picks the treatment of each file by its first folder.
 * The new errors are then stripped of repeats before they are returned.
 */
#include "engine/data/AssetValidator.h"

#include <filesystem>
#include <set>

#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectBuilder.h"

namespace engine {
namespace {
// A name without a slash comes back whole, so "project.json" matches no folder in Check.
std::string FirstSegment(const std::string& file) { return file.substr(0, file.find('/')); }

void Check(AssetDatabase& database, World& world, std::vector<DataError>& errors) {
  // The result is not needed: after a failure the check goes on with the settings as they stand.
  database.LoadProject(errors);
  const std::string& first = database.Project().FirstScene();
  if (!first.empty() && !database.Exists("scenes/" + first + ".json"))
    errors.push_back({"project.json", "/firstScene", "no scene 'scenes/" + first + ".json'"});
  for (const std::string& file : database.ListFiles()) {
    std::string kind = FirstSegment(file);
    // Removes the five characters of ".json", so the name must end that way.
    std::string path = file.substr(0, file.size() - 5);
    // Configuration assets, clips, controllers and timelines: checked even when nothing names them.
    if (kind == "config" || kind == "anim" || kind == "timelines") {
      database.LoadAsset(path, errors);
    } else if (kind == "templates" || kind == "levels") {
      Template* t = database.LoadTemplate(path, errors);
      // LoadTemplate has already reported what is wrong, and a broken template is not built.
      if (!t || !t->Ok()) continue;
      ObjectBuilder builder(world, database);
      builder.SetGlobalTargetsOptional(true);
      {
        World::BuildScope scope(world);
        builder.BuildTemplate(*t, nullptr);
      }
      // Runs after the build scope has closed, and before the errors are collected so that those
      // it adds are included.
      builder.Finish();
      errors.insert(errors.end(), builder.Errors().begin(), builder.Errors().end());
    } else if (kind == "scenes") {
      Json json;
      if (!database.ReadFile(file, json, errors)) continue;
      ObjectBuilder builder(world, database);
      builder.SetGlobalTargetsOptional(true);
      {
        World::BuildScope scope(world);
        builder.BuildScene(json, file);
      }
      builder.Finish();
      errors.insert(errors.end(), builder.Errors().begin(), builder.Errors().end());
    }
  }
}
}  // namespace

bool ValidateAssets(const std::string& root, std::vector<DataError>& errors) {
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    errors.push_back({root, "", "no such asset folder"});
    return false;
  }
  size_t before = errors.size();
  World* previous = World::Current();
  {
    // Declared before the world so that it is destroyed after it; objects in the world may refer
    // to assets the database owns.
    AssetDatabase database(root);
    World scratch;
    Check(database, scratch, errors);
  }
  // Makes the caller's world current again once the scratch world is gone.
  if (previous) previous->MakeCurrent();
  // Errors the caller already had are kept untouched. Only new ones are compared by full message,
  // since a problem in a shared template can turn up in several builds.
  std::vector<DataError> unique(errors.begin(), errors.begin() + before);
  std::set<std::string> written;
  for (size_t i = before; i < errors.size(); ++i)
    if (written.insert(errors[i].Message()).second) unique.push_back(errors[i]);
  errors = std::move(unique);
  return errors.size() == before;
}

}  // namespace engine
