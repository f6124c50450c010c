// skyrail: reads the command line, checks every input before anything runs, then runs the world
// over the platform backend until the frames are done or the game quits.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "CommandLine.h"
#include "GameData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/AssetValidator.h"
#include "engine/data/DataFolder.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/SceneManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/EglBackend.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/render/TextureLibrary.h"
#include "engine/services/ServicesSystem.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "skyrail: %s\n", message.c_str());
  return 2;
}

// The window, the offscreen surface, or nothing; gl is the backend's context when it has one.
std::unique_ptr<engine::PlatformBackend> MakeBackend(const CommandLineOptions& options, engine::GlContext*& gl) {
  gl = nullptr;
  if (options.headless) return std::make_unique<engine::HeadlessBackend>();
  if (options.offscreen) {
    auto backend = std::make_unique<engine::EglBackend>();
    gl = &backend->Gl();
    return backend;
  }
  auto backend = std::make_unique<engine::SdlBackend>();
  gl = &backend->Gl();
  return backend;
}

std::string Lines(const std::vector<engine::DataError>& errors) {
  std::string out;
  for (const engine::DataError& e : errors) out += (out.empty() ? "" : "\n") + e.Message();
  return out;
}

int Validate(const std::string& assets) {
  std::vector<engine::DataError> errors;
  engine::AssetDatabase database(assets);
  // Scenes and templates lean on the project's layers and tags: with project.json broken they
  // would only echo its errors, so it is reported alone.
  std::error_code ec;
  if (std::filesystem::is_directory(assets, ec) && !database.LoadProject(errors)) {
    for (const engine::DataError& e : errors) std::fprintf(stderr, "%s\n", e.Message().c_str());
    return Fail(std::to_string(errors.size()) + " problem(s) in " + assets + "/project.json (the rest is checked once it loads)");
  }
  if (std::string fontError; !ApplyProjectFont(database.Project(), assets, &fontError))
    errors.push_back({"project.json", "/font", fontError});
  engine::AudioClip::SetAssetsRoot(assets);
  // Image sprites are read from the asset root, as in a run.
  engine::TextureLibrary::Instance().SetRoot(assets);
  // Scenes name materials; they load through the same loaders, quietly: each material's own
  // errors are listed once, from its file.
  InstallRenderAssetLoaders(database, true);
  ValidateRenderAssets(database, errors);
  engine::ValidateAssets(assets, errors);
  CheckGameData(database, errors);
  for (const engine::DataError& e : errors) std::fprintf(stderr, "%s\n", e.Message().c_str());
  if (!errors.empty()) return Fail(std::to_string(errors.size()) + " problem(s) in " + assets);
  std::printf("skyrail: every asset under %s is valid\n", assets.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLineOptions options;
  std::string error;
  if (!CommandLine::Parse(argc, argv, &options, &error)) {
    return Fail(error + "\n(skyrail --help lists the options)");
  }
  if (options.help) {
    std::fputs(CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("skyrail %s build\n", engine::Application::IsDebugBuild() ? "debug" : "release");
    return 0;
  }
  RegisterGameTypes();
  const std::string assets = options.assetsDir.empty() ? SKYRAIL_ASSETS_DIR : options.assetsDir;
  if (options.validate) return Validate(assets);
  if (options.headless && options.offscreen) return Fail("--headless and --offscreen exclude each other");
  if (options.headless && !options.screenshots.empty()) return Fail("--screenshot needs a window or --offscreen");

  // Two hands on one pointer would fight over it.
  if (options.autoplay && !options.script.empty()) return Fail("--autoplay and --script exclude each other");
  std::optional<engine::InputScript> script;
  if (!options.script.empty()) {
    script = engine::InputScript::Load(options.script, &error);
    if (!script) return Fail(error);
    // An entry the run never reaches would be input silently lost; the last frame run is --frames.
    if (options.frames >= 0 && script->LastFrame() > options.frames) {
      const engine::ScriptEntry& late = script->Entries().back();
      return Fail(options.script + ": entry " + std::to_string(late.index + 1) + " (/" + std::to_string(late.index) +
                  "/frame): frame " + std::to_string(late.frame) + " is past the end of the run (--frames " +
                  std::to_string(options.frames) + ")");
    }
  }

  if (!options.dataDir.empty()) engine::DataFolder::SetOverride(options.dataDir);
  // Open before the preferences are set, so their lines and a set-aside store reach the trace.
  if (!options.trace.empty() && !engine::trace::Open(options.trace)) {
    return Fail("cannot write the trace file '" + options.trace + "'");
  }
  for (const std::string& assignment : options.prefs) {
    if (!engine::PreferenceStore::ApplyAssignment(assignment, &error)) {
      return Fail(error);
    }
  }
  if (options.seed) engine::Random::InitState(*options.seed);

  engine::AssetDatabase database(assets);
  std::vector<engine::DataError> dataErrors;
  if (!database.LoadProject(dataErrors)) return Fail(Lines(dataErrors));
  const std::string scene = options.scene.empty() ? database.Project().FirstScene() : options.scene;
  if (scene.empty()) return Fail(assets + "/project.json names no first scene (\"firstScene\")");
  std::string sceneFile = "scenes/" + scene + ".json";
  if (!engine::AssetDatabase::CheckPath(sceneFile, &error)) return Fail("--scene: " + error);
  if (!database.Exists(sceneFile)) return Fail("no scene '" + scene + "' (" + assets + "/" + sceneFile + ")");

  engine::World world;
  ApplyProjectSettings(database.Project(), world);
  if (!ApplyProjectFont(database.Project(), assets, &error)) return Fail(assets + "/project.json: /font: " + error);
  engine::SceneManager scenes(world, database);
  engine::TextureLibrary::Instance().SetRoot(assets);
  engine::AudioClip::SetAssetsRoot(assets);
  InstallRenderAssetLoaders(database);
  // After the loaders: the level templates are built aside, and their materials must resolve.
  if (!CheckGameData(database, dataErrors)) return Fail(Lines(dataErrors));
  bool pipelineOk = true;
  engine::RenderPipelineAsset* pipelineAsset = LoadRenderPipeline(database, dataErrors, &pipelineOk);
  if (!pipelineOk) return Fail(Lines(dataErrors));

  engine::ApplicationConfig config;
  config.backend.width = options.offscreen ? options.offscreenWidth : options.windowWidth;
  config.backend.height = options.offscreen ? options.offscreenHeight : options.windowHeight;
  config.backend.fullscreen = options.fullscreen;
  config.frames = options.frames;
  config.script = script ? &*script : nullptr;
  config.offline = options.offline;
  config.dataPath = engine::DataFolder::Resolve();
  config.clockStart = options.clockStart;
  Autoplay bot(world);
  if (options.autoplay) {
    config.inputSource = [&bot, &config](int64_t frame, engine::InputState& input) {
      bot.Feed(frame, input, engine::Screen::Width(), engine::Screen::Height());
    };
  }

  int status = 0;
  {
    engine::RenderSystem& render = world.System<engine::RenderSystem>();
    render.GetPipeline().SetAsset(pipelineAsset);
    engine::AudioSystem audio(world);
    world.System<engine::TweenSystem>();
    std::optional<engine::services::ServicesSystem> services;
    // Sound only where a person listens: not headless, not offscreen.
    audio.SetHeadless(options.headless || options.offscreen);
    engine::Camera::SetScreenSize(config.backend.width, config.backend.height);
    engine::GlContext* gl = nullptr;
    engine::Application app(MakeBackend(options, gl), config);
    if (gl) {
      for (const std::string& shot : options.screenshots) gl->AddScreenshot(*engine::ScreenshotRequest::Parse(shot, &error));
      gl->SetContextListener([] { engine::gl::BeginContextEpoch(); });
      gl->SetTargetListener([&render](const engine::ScreenTarget& t) { render.SetTarget(t.framebuffer, t.width, t.height); });
    }
    if (!app.Start(world, &error)) {
      status = 2;
      if (!options.offscreen && !options.headless) error += " (no display? try --offscreen WxH or --headless)";
    } else {
      // After the start, so their trace lines follow it. The ads are drawn wherever pictures are
      // made, and end by themselves where nobody is there to close them.
      services.emplace(world, engine::services::ServicesSetup{config.dataPath, options.services, !options.headless,
                                                              options.headless || options.offscreen || script});
      // The scene loads once the application runs, so its trace lines follow the start.
      // A broken scene logs each problem with its file and place.
      if (scenes.LoadScene(scene)) {
        while (app.Step()) audio.SetPaused(engine::Application::IsPaused());
      } else {
        status = 2;
        error = "cannot open scene '" + scene + "'";
      }
      if (gl && gl->ScreenshotFailures() > 0 && status == 0) {
        status = 2;
        error = std::to_string(gl->ScreenshotFailures()) + " screenshot(s) could not be written";
      }
      app.Finish();
    }
    render.ClearTarget();
  }
  // A trace cut short by a full disk is no record of the run.
  if (std::string traceError; !engine::trace::Close(&traceError)) {
    error = status == 0 ? traceError : error + "\n" + traceError;
    status = 2;
  }
  if (status != 0) return Fail(error);
  return 0;
}
