#include "GameData.h"

#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/camera/CameraTypes.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/Log.h"
#include "engine/data/JsonReader.h"
#include "engine/render/EffectTypes.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/RenderTypes.h"

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::RegisterPhysicsTypes();
  engine::RegisterRenderTypes();
  engine::RegisterEffectTypes();
  engine::RegisterAudioTypes();
  engine::RegisterAnimTypes();
  engine::RegisterCameraTypes();
}

void ApplyProjectSettings(const engine::ProjectSettings& settings, engine::World& world) {
  using engine::ProjectSettings;
  for (int layer = 0; layer < ProjectSettings::kLayerCount; ++layer) engine::Layers::SetName(layer, settings.LayerName(layer));
  for (int a = 0; a < ProjectSettings::kLayerCount; ++a)
    for (int b = a; b < ProjectSettings::kLayerCount; ++b)
      engine::PhysicsWorld::SetLayerCollision(a, b, settings.LayersCollide(a, b));
  engine::PhysicsWorld::SetQueriesHitTriggers(settings.QueriesHitTriggers());
  world.GetTime().fixedDeltaTime = settings.FixedTimestep();
}

namespace {
// Reads one render asset (a material or a procedural texture) from <path>.json through its fields.
template <class T>
bool ReadRenderAsset(engine::AssetDatabase& database, std::string_view path, T& out, std::vector<engine::DataError>& errors) {
  std::string reason;
  const std::string file = std::string(path) + ".json";
  if (!engine::AssetDatabase::CheckPath(file, &reason)) {
    errors.push_back({file, "", reason});
    return false;
  }
  engine::Json json;
  if (!database.ReadFile(file, json, errors)) return false;
  engine::JsonReadOptions options;
  options.reportUnknownFields = true;
  engine::JsonReader reader(json, options);
  if (!reader.ReadObject(out)) {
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

std::shared_ptr<engine::Texture> LoadTexture(engine::AssetDatabase& database, std::string_view path,
                                             std::vector<engine::DataError>& errors) {
  engine::ProceduralTexture description;
  if (!ReadRenderAsset(database, path, description, errors)) return nullptr;
  return description.Generate();
}
}  // namespace

void InstallRenderAssetLoaders(engine::AssetDatabase& database) {
  engine::MaterialLibrary::Instance().SetLoader([&database](std::string_view path) {
    std::vector<engine::DataError> errors;
    auto material = LoadMaterial(database, path, errors);
    for (auto& e : errors) engine::LogError(e.Message());
    return material;
  });
  engine::TextureLibrary::Instance().SetLoader([&database](std::string_view path) {
    std::vector<engine::DataError> errors;
    auto texture = LoadTexture(database, path, errors);
    for (auto& e : errors) engine::LogError(e.Message());
    return texture;
  });
}

void ValidateRenderAssets(engine::AssetDatabase& database, std::vector<engine::DataError>& errors) {
  for (const std::string& file : database.ListFiles()) {
    const std::string path = file.substr(0, file.size() - 5);
    if (file.rfind("materials/", 0) == 0) LoadMaterial(database, path, errors);
    if (file.rfind("textures/", 0) == 0) {
      engine::ProceduralTexture description;
      ReadRenderAsset(database, path, description, errors);
    }
  }
}
