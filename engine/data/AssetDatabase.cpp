/*
 * Turns paths into parsed JSON, configuration assets and templates, and owns what it builds in two
 * maps keyed by path. Reads go through ReadFile, which checks the path, lets in-memory text win
 * over the disk and turns failures into DataError entries. Asset loads recurse through AssetReader
 * when a field refers to another asset, while template loads recurse through
 * CollectNestedTemplates. Both put their entry in the map before reading the contents, which is
 * how circular references are met without endless recursion: assets may form circles, templates
 * may not.
 */
#include "engine/data/AssetDatabase.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/TypeRegistry.h"
#include "engine/data/AssetReader.h"
#include "engine/data/DataFile.h"

namespace engine {

AssetDatabase::AssetDatabase(std::string root) : root_(std::move(root)) {}
AssetDatabase::~AssetDatabase() = default;

// Replaces earlier text given under the same name. Assets and templates already cached keep what
// they were built from until Clear.
void AssetDatabase::SetMemoryFile(std::string file, std::string text) { memoryFiles_[std::move(file)] = std::move(text); }

// Works segment by segment and stops at the first fault. The character list also shuts out
// backslashes and colons, so drive letters and Windows separators cannot get through.
bool AssetDatabase::CheckPath(std::string_view path, std::string* reason) {
  auto fail = [&](std::string why) {
    if (reason) *reason = "bad asset path '" + std::string(path) + "': " + why;
    return false;
  };
  if (path.empty()) return fail("empty");
  if (path.size() > 512) return fail("too long");
  if (path.front() == '/') return fail("paths are relative to the asset root");
  size_t start = 0;
  // The bound is <= so that a trailing slash is seen: for "config/" start becomes 7, equal to the
  // size, and the last segment is empty and refused.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty()) return fail("empty segment");
    if (segment == "." || segment == "..") return fail("paths stay inside the asset root");
    for (char c : segment) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                c == '.' || c == ' ';
      if (!ok) return fail("letters, digits, '_', '-', '.' and spaces only");
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

bool AssetDatabase::ReadText(std::string_view file, std::string& text, std::string* refused) const {
  if (auto it = memoryFiles_.find(file); it != memoryFiles_.end()) {
    text = it->second;
    return true;
  }
  std::string full = (std::filesystem::path(root_) / std::string(file)).string();
  std::string why;
  DataFileRead read = ReadDataFile(full, text, &why);
  // Drops as many characters as the full path has, plus one, from the front of the reason, as the
  // callers report the file relative to the root. The min keeps substr from throwing when the
  // reason is shorter than that.
  if (read == DataFileRead::Refused && refused) *refused = why.substr(std::min(why.size(), full.size() + 1));
  return read == DataFileRead::Ok;
}

// Memory files count as existing before the path is checked. The error_code overload makes a
// failing disk query answer false instead of throwing.
bool AssetDatabase::Exists(std::string_view file) const {
  if (memoryFiles_.count(file)) return true;
  std::error_code ec;
  return CheckPath(file, nullptr) && std::filesystem::is_regular_file(std::filesystem::path(root_) / std::string(file), ec);
}

bool AssetDatabase::ReadFile(std::string_view file, Json& out, std::vector<DataError>& errors) {
  std::string reason;
  if (!CheckPath(file, &reason)) {
    errors.push_back({std::string(file), "", reason});
    return false;
  }
  std::string text, refused;
  if (!ReadText(file, text, &refused)) {
    errors.push_back({std::string(file), "", refused.empty() ? "no such file under " + root_ : refused});
    return false;
  }
  std::string error;
  if (!ParseJson(text, out, &error, true)) {
    errors.push_back({std::string(file), "", error});
    return false;
  }
  return true;
}

// A name present both on disk and in memory is listed once: sorting puts the two side by side, and
// unique needs that to drop one.
std::vector<std::string> AssetDatabase::ListFiles() const {
  std::vector<std::string> files;
  std::error_code ec;
  std::filesystem::path root(root_);
  if (std::filesystem::is_directory(root, ec)) {
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
      files.push_back(std::filesystem::relative(it->path(), root, ec).generic_string());
    }
  }
  for (auto& [file, text] : memoryFiles_) files.push_back(file);
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

bool AssetDatabase::LoadProject(std::vector<DataError>& errors) {
  Json json;
  // When the file can't be read or parsed, project_ is left untouched.
  if (!ReadFile("project.json", json, errors)) return false;
  return project_.Read(json, "project.json", errors);
}

Asset* AssetDatabase::LoadAsset(std::string_view path, std::vector<DataError>& errors) {
  // A depth above zero means this call came from the fields of an asset still being read. Only the
  // outermost call may clean up, since the inner ones can't know yet whether the asset that
  // started the load will succeed.
  if (assetLoadDepth_ > 0) return LoadAssetEntry(path, errors);
  ++assetLoadDepth_;
  Asset* asset = LoadAssetEntry(path, errors);
  --assetLoadDepth_;
  if (!asset) {
    // Assets loaded on the way may point at one that failed (a circle): none of them stays. Those
    // that failed stay marked, so their errors are reported once.
    for (const std::string& key : assetsThisLoad_) {
      auto it = assets_.find(key);
      // Example: A refers to B and B back to A. B loads and holds A's pointer, then A fails on
      // another field. A's entry stays, marked failed, and B is erased, so the next request for B
      // reads it again.
      if (it != assets_.end() && !it->second.failed) assets_.erase(it);
    }
  }
  assetsThisLoad_.clear();
  return asset;
}

Asset* AssetDatabase::LoadAssetEntry(std::string_view path, std::vector<DataError>& errors) {
  if (auto it = assets_.find(path); it != assets_.end()) return it->second.failed ? nullptr : it->second.asset.get();
  std::string reason;
  if (!CheckPath(path, &reason)) return nullptr;
  std::string key(path);
  std::string file = key + ".json";
  // The reference stays valid while nested loads insert more entries, because std::map never moves
  // its nodes.
  AssetEntry& entry = assets_[key];
  // Marked failed up front, so each early return below leaves the mark behind and a later request
  // gets null without repeating the errors.
  entry.failed = true;
  assetsThisLoad_.push_back(key);
  Json json;
  if (!ReadFile(file, json, errors)) return nullptr;
  auto typeIt = json.is_object() ? json.find("type") : json.end();
  if (!json.is_object() || typeIt == json.end() || !typeIt->is_string()) {
    errors.push_back({file, json.is_object() ? "/type" : "/", "expected \"type\": the asset's registered type"});
    return nullptr;
  }
  const std::string& typeName = typeIt->get_ref<const std::string&>();
  const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
  if (!type) {
    errors.push_back({file, "/type", "unknown type '" + typeName + "'"});
    return nullptr;
  }
  // The registry hands out untyped memory, so the object goes through RefTarget and a dynamic_cast
  // to prove that it is an Asset. Until the entry takes ownership nothing else would free it,
  // hence the destroy when the cast fails.
  void* self = type->create && type->asRefTarget ? type->create() : nullptr;
  Asset* asset = self ? dynamic_cast<Asset*>(type->asRefTarget(self)) : nullptr;
  if (!asset) {
    if (self) type->destroy(self);
    errors.push_back({file, "/type", "'" + typeName + "' is not a configuration asset type (they derive from engine::Asset)"});
    return nullptr;
  }
  asset->assetPath_ = key;
  // Cached before its fields are read, so assets that refer to each other load.
  entry.asset.reset(asset);
  // From here a nested load that refers back to this path gets the pointer, though the fields may
  // be only partly read.
  entry.failed = false;
  std::vector<DataError> own;
  // Errors of nested assets land in own too, so a failure further down makes this asset fail as
  // well and climbs to the outermost load. With no sink, references to scene objects are refused.
  AssetReader reader(json, "", this, nullptr, &own);
  if (type->visit) reader.ReadFields([&](FieldVisitor& v) { type->visit(self, v); }, true);
  reader.AppendErrors(file, own);
  if (!own.empty()) {
    errors.insert(errors.end(), own.begin(), own.end());
    AssetEntry& again = assets_[key];
    again.asset.reset();
    again.failed = true;
    return nullptr;
  }
  return asset;
}

Template* AssetDatabase::LoadTemplate(std::string_view path, std::vector<DataError>& errors) {
  if (auto it = templates_.find(path); it != templates_.end()) return it->second.get();
  if (!CheckPath(path, nullptr)) return nullptr;
  std::string key(path);
  std::string file = key + ".json";
  // A missing file is not cached, so a template that appears later can still be loaded.
  if (!Exists(file)) return nullptr;
  auto owned = std::make_unique<Template>();
  Template* t = owned.get();
  t->file_ = file;
  t->database_ = this;
  t->assetPath_ = key;
  t->loading_ = true;
  // Entered while loading_ is set, so an instance further down that names this template finds it
  // here and is reported as a cycle.
  templates_.emplace(key, std::move(owned));
  loadingTemplates_.push_back(t);
  std::vector<DataError> own;
  if (ReadFile(file, t->json_, own)) {
    if (!t->json_.is_object())
      own.push_back({file, "/", "expected an object (the template's root object)"});
    else
      CollectNestedTemplates(*t, t->json_, "", own, 0);
  }
  loadingTemplates_.pop_back();
  t->loading_ = false;
  t->ok_ = own.empty();
  t->errors_ = own;
  // Errors go to the caller only on the load that reads the file. Later calls return the cached
  // template, which keeps its own copy.
  errors.insert(errors.end(), own.begin(), own.end());
  return t;
}

// Walks the object and its children depth first, loading each template named on the way. The path
// grows with the walk, as in "/children/0/template", so errors point at the node that holds the
// reference.
void AssetDatabase::CollectNestedTemplates(Template& t, const Json& object, const std::string& path,
                                           std::vector<DataError>& errors, int depth) {
  // The builder reports trees this deep; there is nothing below worth loading.
  if (!object.is_object() || depth > 256) return;
  auto it = object.find("template");
  if (it != object.end() && it->is_string()) {
    const std::string& nested = it->get_ref<const std::string&>();
    std::string reason;
    // A chain this long is refused before it is followed further: the load recurses once per link.
    if (loadingTemplates_.size() >= static_cast<size_t>(kMaxTemplateNesting) && CheckPath(nested, nullptr) &&
        !templates_.contains(nested)) {
      errors.push_back({t.file_, path + "/template",
                        "templates nested more than " + std::to_string(kMaxTemplateNesting) +
                            " deep in the chain that starts at " + loadingTemplates_.front()->AssetPath()});
      return;
    }
    // CheckPath writes the reason only when it refuses, so an empty reason with a null result
    // means that there is no such file.
    Template* n = CheckPath(nested, &reason) ? LoadTemplate(nested, errors) : nullptr;
    if (!reason.empty()) {
      errors.push_back({t.file_, path + "/template", reason});
    } else if (!n) {
      errors.push_back({t.file_, path + "/template", "no template '" + nested + "'"});
    } else if (n->loading_) {
      std::string chain;
      // Example: A instances B and B instances A. While B loads the chain is A, B, so the message
      // reads "A -> B -> A". The error is filed under B, and A then reports that B has errors.
      auto from = std::find(loadingTemplates_.begin(), loadingTemplates_.end(), n);
      for (auto c = from; c != loadingTemplates_.end(); ++c) chain += (*c)->AssetPath() + " -> ";
      errors.push_back({t.file_, path + "/template", "template cycle: " + chain + nested});
    } else if (!n->ok_) {
      errors.push_back({t.file_, path + "/template", "template '" + nested + "' has errors"});
    }
  }
  auto children = object.find("children");
  if (children != object.end() && children->is_array())
    for (size_t i = 0; i < children->size(); ++i)
      CollectNestedTemplates(t, (*children)[i], path + "/children/" + std::to_string(i), errors, depth + 1);
}

// Failed marks go too, so broken assets are read again on the next request. Project settings and
// memory files stay.
void AssetDatabase::Clear() {
  templates_.clear();
  assets_.clear();
}

}  // namespace engine
