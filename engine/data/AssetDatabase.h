// The asset database: reads JSON files under the asset root (comments allowed), the project
// settings, configuration assets and templates, each loaded once and cached by path. Paths are
// relative to the root and never leave it ("config/GameConfig" is config/GameConfig.json).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Asset.h"
#include "engine/data/DataError.h"
#include "engine/data/JsonText.h"
#include "engine/data/ProjectSettings.h"
#include "engine/data/Template.h"

namespace engine {

class AssetDatabase {
 public:
  explicit AssetDatabase(std::string root);
  ~AssetDatabase();
  AssetDatabase(const AssetDatabase&) = delete;
  AssetDatabase& operator=(const AssetDatabase&) = delete;

  const std::string& Root() const { return root_; }

  // Text given here takes the place of the file on disk (tests, the fuzzer). `file` has ".json".
  void SetMemoryFile(std::string file, std::string text);

  // project.json at the root. Until it loads, the settings are the defaults (one layer, "Default").
  bool LoadProject(std::vector<DataError>& errors);
  const ProjectSettings& Project() const { return project_; }
  ProjectSettings& MutableProject() { return project_; }

  // A configuration asset ("type" plus fields), loaded on first use; null on error (reported once).
  // A load that fails leaves none of the assets it loaded on the way in the cache.
  Asset* LoadAsset(std::string_view path, std::vector<DataError>& errors);
  template <class T>
  T* Load(std::string_view path, std::vector<DataError>& errors) {
    return dynamic_cast<T*>(LoadAsset(path, errors));
  }
  // A template, loaded on first use with every template it instances; null when there is no such
  // file. A template that failed to load is returned with Ok() false.
  Template* LoadTemplate(std::string_view path, std::vector<DataError>& errors);

  // Parses a file under the root ("scenes/Boot.json"); errors give the line and column.
  bool ReadFile(std::string_view file, Json& out, std::vector<DataError>& errors);
  bool Exists(std::string_view file) const;
  // Every .json file under the root (and the memory files), sorted, relative to the root.
  std::vector<std::string> ListFiles() const;

  // False (with the reason) for paths that are empty, absolute, or step outside the root.
  static bool CheckPath(std::string_view path, std::string* reason);

  // Forgets every cached asset and template; references to them go stale.
  void Clear();

 private:
  struct AssetEntry {
    std::unique_ptr<Asset> asset;
    bool failed = false;
  };
  Asset* LoadAssetEntry(std::string_view path, std::vector<DataError>& errors);
  // False when there is no such file, or (with the reason in `refused`) when it is no regular file
  // within the data-file cap.
  bool ReadText(std::string_view file, std::string& text, std::string* refused) const;
  void CollectNestedTemplates(Template& t, const Json& object, const std::string& path, std::vector<DataError>& errors,
                              int depth);

  std::string root_;
  ProjectSettings project_;
  std::map<std::string, std::string, std::less<>> memoryFiles_;
  std::map<std::string, AssetEntry, std::less<>> assets_;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
  std::vector<Template*> loadingTemplates_;  // the chain being loaded, to find cycles
  int assetLoadDepth_ = 0;
  std::vector<std::string> assetsThisLoad_;  // entries made since the outermost LoadAsset began
};

}  // namespace engine
