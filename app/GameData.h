// Start-up glue between the data and the engine modules: registers every type the asset files may
// name, and hands the project settings to the modules that use them (physics layers and matrix,
// the fixed step).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ProjectSettings.h"
#include "engine/render/RenderPipelineAsset.h"

namespace engine {
class Texture;
}

// Every registered type of the engine modules (and, as it grows, the game). Safe to call twice.
void RegisterGameTypes();
// The configuration the game starts with.
inline constexpr const char* kGameConfigPath = "config/GameConfig";
// The game's own start-up data: its configuration and level list (each problem with file and field).
bool CheckGameData(engine::AssetDatabase& database, std::vector<engine::DataError>& errors);
// The same check at a start: skipped when the record beside the executable says that this build
// (`build`) passed it on this very data (engine/data/DataCheckCache.h); a check that passes is recorded.
bool CheckGameDataRemembered(engine::AssetDatabase& database, const std::string& build,
                             std::vector<engine::DataError>& errors);
// The render pipeline's settings (render scale, HDR, renderer features); game components that tune
// the pipeline name the same asset.
inline constexpr const char* kRenderPipelinePath = "config/RenderPipeline";
// Loads it for the world's pipeline; without the file the pipeline keeps its defaults (null, no
// error). A file that does not load, or holds another type, is an error naming it.
engine::RenderPipelineAsset* LoadRenderPipeline(engine::AssetDatabase& database, std::vector<engine::DataError>& errors,
                                                bool* ok);
void ApplyProjectSettings(const engine::ProjectSettings& settings, engine::World& world);
// Loads the interface's default font when project.json names one ("font", relative to the assets
// folder unless absolute). False with the file and the reason in `error` when it cannot be read.
bool ApplyProjectFont(const engine::ProjectSettings& settings, const std::string& assets, std::string* error);

// Renderers name shared materials by asset path ("materials/Red"), materials name textures
// ("textures/Checker" for a procedural texture asset, "….png" for an image): they load from
// <path>.json under the asset root, once; a broken file is logged with its place (quiet: not logged,
// for --validate, which lists every render asset's errors itself). A material naming a texture that
// does not exist is a data error of the material.
void InstallRenderAssetLoaders(engine::AssetDatabase& database, bool quiet = false);
// Every image file (each decoded once, as the game decodes it), materials/*.json and textures/*.json
// under the asset root, for --validate. The library keeps a texture only while something holds it:
// `decoded` holds the images, so that the sprites and materials checked after this find them.
void ValidateRenderAssets(engine::AssetDatabase& database, std::vector<engine::DataError>& errors,
                          std::vector<std::shared_ptr<engine::Texture>>* decoded = nullptr);

// What --validate checks, set up as a run is (the project, its font, the image, sound and material
// roots): every problem goes to errors. False when project.json itself does not load; the rest is
// then left unchecked, since it would only echo those errors.
bool ValidateGameAssets(const std::string& assets, std::vector<engine::DataError>& errors);
