/*
 * Connects the asset folder to the engine's modules, and checks its contents both for a start and
 * for a full validation. The full validation runs in a fixed order: project settings, font, asset
 * roots and loaders first, then the render assets, the general asset check and the game's own
 * configuration, so that later checks find what earlier ones set up. Problems are mostly collected
 * in a shared list of errors, so one pass can report many of them. Much of what is set here is
 * shared by the whole process, such as the texture and material loaders. RegisterGameTypes is not
 * called by the other functions, so the caller sees to it.
 */
#include "GameData.h"

#include <algorithm>

#include <filesystem>
#include <unordered_set>

#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioTypes.h"
#include "engine/camera/CameraTypes.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/Log.h"
#include "engine/data/AssetValidator.h"
#include "engine/data/DataCheckCache.h"
#include "engine/data/JsonReader.h"
#include "engine/render/ArtFeatures.h"
#include "engine/render/EffectTypes.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/RemoteValues.h"
#include "engine/render/RenderTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiTypes.h"
#include "game/combat/CombatTypes.h"
#include "game/core/CoreTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/presentation/PresentationTypes.h"
#include "game/suits/SuitsTypes.h"
#include "game/testscenes/TestScenesTypes.h"
#include "game/marketing/MarketingTypes.h"
#include "game/prototype/PrototypeTypes.h"
#include "game/rendering/RenderingTypes.h"
#include "game/devtools/DevtoolsTypes.h"

void RegisterGameTypes() {
  // The flag lasts for the whole process and is set before the registrations, so a second call
  // returns at once. It is a plain bool, so calls must not overlap on different threads.
  static bool done = false;
  if (done) return;
  done = true;
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterEffectTypes();
  engine::RegisterAudioTypes();
  engine::RegisterTweenTypes();
  engine::RegisterUiTypes();
  engine::RegisterAnimTypes();
  engine::RegisterCameraTypes();
  RegisterCoreTypes();
  RegisterPlayerTypes();
  RegisterCombatTypes();
  RegisterPresentationTypes();
  RegisterSuitsTypes();
  RegisterMarketingTypes();
  RegisterTestScenesTypes();
  RegisterPrototypeTypes();
  RegisterRenderingTypes();
  RegisterDevtoolsTypes();
}

// The result is that of CheckGameConfig, not whether anything was added: it can be false with no
// new entry in errors, when every message was listed before.
bool CheckGameData(engine::AssetDatabase& database, std::vector<engine::DataError>& errors) {
  std::vector<engine::DataError> found;
  const bool ok = CheckGameConfig(database, kGameConfigPath, found);
  // --validate has listed the templates' own errors already: each message once (a set, so a
  // list of 100,000 broken entries is not compared pair by pair).
  std::unordered_set<std::string> listed;
  for (const engine::DataError& e : errors) listed.insert(e.Message());
  // insert yields true in second only for a message not seen so far, which also drops repeats
  // within found itself. The message is built before the error is moved away.
  for (engine::DataError& e : found)
    if (listed.insert(e.Message()).second) errors.push_back(std::move(e));
  return ok;
}

bool CheckGameDataRemembered(engine::AssetDatabase& database, const std::string& build,
                             std::vector<engine::DataError>& errors) {
  engine::DataCheckCache cache(database.Root(), build, engine::DataCheckCache::RecordBesideExecutable(database.Root()));
  cache.Scan();
  // On a remembered pass the check is skipped and errors stays untouched.
  if (cache.Passed()) return true;
  // A failed check returns before Remember, so nothing is recorded and the next start checks again
  // and reports the same problems.
  if (!CheckGameData(database, errors)) return false;
  cache.Remember();
  return true;
}

// A null result has two meanings, so callers must look at ok: true means there is no such file,
// false means it would not load or has the wrong type. ok must not be null.
engine::RenderPipelineAsset* LoadRenderPipeline(engine::AssetDatabase& database, std::vector<engine::DataError>& errors,
                                                bool* ok) {
  *ok = true;
  // Exists is asked for the file name with its extension, while LoadAsset takes the asset path
  // without it.
  const std::string file = std::string(kRenderPipelinePath) + ".json";
  if (!database.Exists(file)) return nullptr;
  engine::Asset* asset = database.LoadAsset(kRenderPipelinePath, errors);
  if (!asset) {
    *ok = false;
    return nullptr;
  }
  // An asset of another type loads without complaint and turns into null only at this cast, so the
  // error has to be added here by hand.
  auto* pipeline = dynamic_cast<engine::RenderPipelineAsset*>(asset);
  if (!pipeline) {
    errors.push_back({file, "/type", "must be RenderPipelineAsset"});
    *ok = false;
  }
  return pipeline;
}

// Layer names, layer collisions and the trigger rule go through static functions and so belong to
// no single world; the time step and the render settings go to the world passed in.
void ApplyProjectSettings(const engine::ProjectSettings& settings, engine::World& world) {
  using engine::ProjectSettings;
  for (int layer = 0; layer < ProjectSettings::kLayerCount; ++layer) engine::Layers::SetName(layer, settings.LayerName(layer));
  // The inner loop starts at a, so each pair is set once, a layer with itself included: three
  // layers would give 00, 01, 02, 11, 12 and 22. This relies on SetLayerCollision treating a pair
  // alike in either order.
  for (int a = 0; a < ProjectSettings::kLayerCount; ++a)
    for (int b = a; b < ProjectSettings::kLayerCount; ++b)
      engine::PhysicsWorld::SetLayerCollision(a, b, settings.LayersCollide(a, b));
  engine::PhysicsWorld::SetQueriesHitTriggers(settings.QueriesHitTriggers());
  world.GetTime().fixedDeltaTime = settings.FixedTimestep();
  engine::ApplyArtFeatures(world.System<engine::RenderSystem>().GetPipeline(), settings.Rendering());
}

bool ApplyProjectFont(const engine::ProjectSettings& settings, const std::string& assets, std::string* error) {
  const std::string& font = settings.FontPath();
  // No font in the project is not an error, and the default font is left as it is.
  if (font.empty()) return true;
  std::filesystem::path path(font);
  if (path.is_relative()) path = std::filesystem::path(assets) / path;
  return engine::Font::SetDefaultPath(path.string(), error);
}

namespace {
// Reads one render asset (a material or a procedural texture) from <path>.json through its fields.
template <class T>
bool ReadRenderAsset(engine::AssetDatabase& database, std::string_view path, T& out, std::vector<engine::DataError>& errors) {
  std::string reason;
  const std::string file = std::string(path) + ".json";
  // The path is checked before the file is opened, so a path that breaks the database's rules is
  // reported with that reason and not as a file that could not be read.
  if (!engine::AssetDatabase::CheckPath(file, &reason)) {
    errors.push_back({file, "", reason});
    return false;
  }
  engine::Json json;
  if (!database.ReadFile(file, json, errors)) return false;
  engine::JsonReadOptions options;
  // Unknown fields count as errors, so a misspelled name in the JSON is reported instead of
  // leaving the default in place unnoticed.
  options.reportUnknownFields = true;
  options.finiteOnly = true;
  engine::JsonReader reader(json, options);
  if (!reader.ReadObject(out)) {
    // The reader knows only the place inside the JSON, so the file's name is added here. After a
    // failure out may be partly filled and should not be used; LoadMaterial and LoadTexture return
    // null then.
    for (auto& e : reader.Errors()) errors.push_back({file, e.path, e.reason});
    return false;
  }
  return true;
}

std::shared_ptr<engine::Material> LoadMaterial(engine::AssetDatabase& database, std::string_view path,
                                               std::vector<engine::DataError>& errors) {
  auto material = std::make_shared<engine::Material>();
  return ReadRenderAsset(database, path, *material, errors) ? material : nullptr;
}

// Generate() would quietly clamp a size; data out of range is an error the designer should see.
constexpr int kMaxTextureSide = 4096;

bool ReadTexture(engine::AssetDatabase& database, std::string_view path, engine::ProceduralTexture& out,
                 std::vector<engine::DataError>& errors) {
  if (!ReadRenderAsset(database, path, out, errors)) return false;
  bool ok = true;
  // Both sides are checked even if the first one fails: a width of 0 and a height of 5000 give two
  // errors in one pass.
  for (auto [field, value] : {std::pair{"/width", out.width}, std::pair{"/height", out.height}}) {
    if (value < 1 || value > kMaxTextureSide) {
      errors.push_back({std::string(path) + ".json", field, "must be from 1 to " + std::to_string(kMaxTextureSide)});
      ok = false;
    }
  }
  return ok;
}

// The size is checked in ReadTexture before Generate runs, so no pixels are made for a refused
// description. Validation calls ReadTexture directly and skips the generating.
std::shared_ptr<engine::Texture> LoadTexture(engine::AssetDatabase& database, std::string_view path,
                                             std::vector<engine::DataError>& errors) {
  engine::ProceduralTexture description;
  if (!ReadTexture(database, path, description, errors)) return nullptr;
  return description.Generate();
}
}  // namespace

// The three functions installed here hold a reference to the database and outlive this call, so
// the database has to exist for as long as any of them can be called.
void InstallRenderAssetLoaders(engine::AssetDatabase& database, bool quiet) {
  // The same rules as TextureLibrary::Find: image files by name, other paths procedural assets.
  engine::Material::SetTextureCheck([&database](std::string_view path, std::string* reason) {
    // "textures/Checker" is looked up as "textures/Checker.json", while a name ending in ".png" is
    // used unchanged.
    std::string file = path.ends_with(".png") ? std::string(path) : std::string(path) + ".json";
    std::string why;
    if (!engine::AssetDatabase::CheckPath(file, &why)) {
      *reason = "the texture path '" + std::string(path) + "': " + why;
      return false;
    }
    if (database.Exists(file)) return true;
    *reason = "no texture '" + std::string(path) + "' (" + database.Root() + "/" + file + " is missing)";
    return false;
  });
  engine::MaterialLibrary::Instance().SetLoader([&database, quiet](std::string_view path) {
    // Errors are gathered per load and logged here, since the library that calls this receives
    // only the material, or null.
    std::vector<engine::DataError> errors;
    auto material = LoadMaterial(database, path, errors);
    if (!quiet)
      for (auto& e : errors) engine::LogError(e.Message());
    return material;
  });
  engine::TextureLibrary::Instance().SetLoader([&database, quiet](std::string_view path) {
    std::vector<engine::DataError> errors;
    auto texture = LoadTexture(database, path, errors);
    if (!quiet)
      for (auto& e : errors) engine::LogError(e.Message());
    return texture;
  });
}

void ValidateRenderAssets(engine::AssetDatabase& database, std::vector<engine::DataError>& errors,
                          std::vector<std::shared_ptr<engine::Texture>>* decoded) {
  // Every image decoded once, through the library the game draws from: the sprites and materials
  // read later find it there, and a damaged file is named here with the decoder's reason.
  namespace fs = std::filesystem;
  std::vector<std::string> images;
  std::error_code ec;
  const fs::path root(database.Root());
  // With the error_code overloads a missing or unreadable folder ends the loop instead of
  // throwing.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".png")
      images.push_back(fs::relative(it->path(), root, ec).generic_string());
  }
  // Directory order is unspecified; sorting lists the errors in the same order on each run.
  std::sort(images.begin(), images.end());
  for (const std::string& image : images) {
    std::string reason;
    std::shared_ptr<engine::Texture> texture = engine::TextureLibrary::Instance().Find(image, &reason);
    if (!texture) errors.push_back({image, "", reason});
    if (texture && decoded) decoded->push_back(std::move(texture));
  }
  for (const std::string& file : database.ListFiles()) {
    // Cuts the five characters of ".json", so "materials/Red.json" becomes "materials/Red"; this
    // expects each listed file to end that way.
    const std::string path = file.substr(0, file.size() - 5);
    // rfind with position 0 tests for a prefix, so files in subfolders count too. The material
    // itself is dropped; only its errors matter here.
    if (file.rfind("materials/", 0) == 0) LoadMaterial(database, path, errors);
    if (file.rfind("textures/", 0) == 0) {
      engine::ProceduralTexture description;
      ReadTexture(database, path, description, errors);
    }
  }
}

// True does not mean that the data is good, only that the checks were run. Whether anything is
// wrong shows in errors.
bool ValidateGameAssets(const std::string& assets, std::vector<engine::DataError>& errors) {
  engine::AssetDatabase database(assets);
  // Scenes and templates lean on the project's layers and tags.
  std::error_code ec;
  // If the folder does not exist, LoadProject is skipped and the checks below still run.
  if (std::filesystem::is_directory(assets, ec) && !database.LoadProject(errors)) return false;
  if (std::string fontError; !ApplyProjectFont(database.Project(), assets, &fontError))
    errors.push_back({"project.json", "/font", fontError});
  engine::AudioClip::SetAssetsRoot(assets);
  // Image sprites are read from the asset root, as in a run.
  engine::TextureLibrary::Instance().SetRoot(assets);
  // Scenes name materials; they load through the same loaders, quietly: each material's own
  // errors are listed once, from its file.
  InstallRenderAssetLoaders(database, true);
  // Declared here and not inside a block, so the images stay loaded through ValidateAssets and
  // CheckGameData, until the function returns.
  std::vector<std::shared_ptr<engine::Texture>> decoded;
  ValidateRenderAssets(database, errors, &decoded);
  engine::ValidateAssets(assets, errors);
  // Comes after ValidateAssets because it leaves out messages that are already in errors.
  CheckGameData(database, errors);
  // The ads' pacing as shipped (read at every start, under the data folder's remote values).
  if (std::string shipped; !engine::services::RemoteValues::LoadShipped(assets + "/remote_values.json", &shipped,
                                                                       "remote_values.json")) {
    for (size_t start = 0; start < shipped.size();) {
      // The last line may lack a newline: find then gives npos, and min turns that into the end of
      // the text. For "a: b\nc" the lines are "a: b" and "c".
      const size_t end = std::min(shipped.find('\n', start), shipped.size());
      const std::string line = shipped.substr(start, end - start);
      const size_t colon = line.find(": ");
      // The text up to the first colon and blank is cut off, since the error already carries the
      // file's name: "file: reason" becomes "reason". A line without that mark is kept whole.
      errors.push_back({"remote_values.json", "", colon == std::string::npos ? line : line.substr(colon + 2)});
      start = end + 1;
    }
  }
  return true;
}
