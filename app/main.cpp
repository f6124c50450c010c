// skyrail: reads the command line, checks every input before anything runs, then runs the world
// over the platform backend until the frames are done or the game quits.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "BuildId.h"
#include "CommandLine.h"
#include "GameData.h"
#include "Recording.h"
#include "Stats.h"
#include "ViewTrace.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/DataFolder.h"
#include "engine/data/LoadFailure.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/PreferenceStore.h"
#include "engine/data/SceneManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/EglBackend.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/ReplayBackend.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/MessageScreen.h"
#include "engine/render/TextureLibrary.h"
#include "engine/services/RemoteValues.h"
#include "engine/services/Analytics.h"
#include "engine/services/RunRecording.h"
#include "engine/services/ServicesSystem.h"

namespace {

constexpr const char* kShippedRemoteValues = "remote_values.json";

int Fail(const std::string& message) {
  std::fprintf(stderr, "skyrail: %s\n", message.c_str());
  return 2;
}

// The window, the offscreen surface, or nothing; gl is the backend's context when it has one. A
// headless replay reports the recorded run's platform, density and kind of frame delta.
std::unique_ptr<engine::PlatformBackend> MakeBackend(const CommandLineOptions& options, engine::GlContext*& gl,
                                                     const engine::services::RecordingHeader* replay) {
  gl = nullptr;
  if (options.headless && replay)
    return std::make_unique<engine::ReplayBackend>(replay->platform, replay->dpi, replay->fixedDelta > 0);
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

// What fits on a screen: the first `count` problems and how many more there are.
std::string FirstLines(const std::vector<engine::DataError>& errors, size_t count) {
  std::vector<engine::DataError> shown(errors.begin(), errors.begin() + std::min(count, errors.size()));
  std::string text = Lines(shown);
  if (errors.size() > count) text += "\n(and " + std::to_string(errors.size() - count) + " more)";
  return text;
}

int Validate(const std::string& assets) {
  std::vector<engine::DataError> errors;
  const bool projectLoaded = ValidateGameAssets(assets, errors);
  for (const engine::DataError& e : errors) std::fprintf(stderr, "%s\n", e.Message().c_str());
  if (!projectLoaded)
    return Fail(std::to_string(errors.size()) + " problem(s) in " + assets +
                "/project.json (the rest is checked once it loads)");
  if (!errors.empty()) return Fail(std::to_string(errors.size()) + " problem(s) in " + assets);
  std::printf("skyrail: every asset under %s is valid\n", assets.c_str());
  return 0;
}

// The player hears of it once, on screen where there is one.
void TellSaveFailure(engine::World& world, bool onScreen) {
  const std::string text = "Progress cannot be saved: " + engine::PreferenceStore::LastSaveError();
  engine::trace::Write("event", "SaveFailureNotice.Show", engine::trace::Args().Add(text));
  if (onScreen) engine::MessageScreen::ShowNotice(world, text);
}

// A recording's check of the run: where the shared random numbers stand and how many scene objects
// live. Both move with nearly everything the game does, so a replay that parts shows it soon.
std::string StateDigest(const engine::World& world) {
  const engine::Random::State& r = engine::Random::Default().GetState();
  char text[64];
  std::snprintf(text, sizeof text, "random %08x%08x%08x%08x, %zu objects", r[0], r[1], r[2], r[3], world.Objects().size());
  return text;
}

// What a recording keeps of how the run started; after the application started (the screen, the
// clock) and before the services (whose first answers follow it).
engine::services::RecordingHeader MakeHeader(const CommandLineOptions& options, const RecordedFiles& files,
                                             const std::string& assets, const std::string& scene, engine::World& world,
                                             engine::Application& app, bool adsVisible, bool adsAutoClose) {
  engine::services::RecordingHeader h;
  h.version = BuildBehaviour();
  h.build = BuildFrom();
  h.data = engine::services::HashDataFolder(assets);
  h.seed = options.seed.value_or(engine::Random::kDefaultSeed);
  h.clock = engine::Clock::UtcNow();
  h.platform = app.Backend().Platform();
  h.width = engine::Screen::Width();
  h.height = engine::Screen::Height();
  h.dpi = engine::Screen::Dpi();
  h.fixedDelta = world.GetTime().fixedRealDelta;
  h.offline = options.offline;
  h.adsVisible = adsVisible;
  h.adsAutoClose = adsAutoClose;
  h.scene = scene;
  h.setPrefs = options.prefs;
  h.prefsJson = files.prefsJson;
  h.servicesJson = files.servicesJson;
  h.services = options.services;
  h.analyticsSession = engine::services::Analytics::SessionId();
  // No folders: a recording is sent to others, and the player's paths are none of their business.
  h.run = {{"mode", options.headless ? "headless" : options.offscreen ? "offscreen" : "window"},
           {"frames", options.frames},
           {"script", std::filesystem::path(options.script).filename().string()},
           {"autoplay", options.autoplay}};
  return h;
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
  // Ordinary lines ("Rebind", the arms' placements, the ad stand-in's start) are for the log file
  // and the trace; a newcomer's terminal shows warnings and errors only.
  engine::logging::SetVerbose(options.verbose);
  RegisterGameTypes();
  const std::string assets = options.assetsDir.empty() ? SKYRAIL_ASSETS_DIR : options.assetsDir;
  if (options.validate) return Validate(assets);
  if (options.headless && options.offscreen) return Fail("--headless and --offscreen exclude each other");
  if (options.headless && !options.screenshots.empty()) return Fail("--screenshot needs a window or --offscreen");

  // Two hands on one pointer would fight over it.
  if (options.autoplay && !options.script.empty()) return Fail("--autoplay and --script exclude each other");
  if (!options.autoplay && !options.botOptions.empty())
    return Fail(options.botOptions.front() + " sets how the bot plays: it needs --autoplay");
  if (!options.record.empty() && !options.replay.empty()) return Fail("--record and --replay exclude each other");
  // The trace written over a recording would lose the bug report.
  for (const std::string* tape : {&options.record, &options.replay}) {
    std::error_code ec;
    if (!tape->empty() && !options.trace.empty() &&
        std::filesystem::weakly_canonical(*tape, ec) == std::filesystem::weakly_canonical(options.trace, ec))
      return Fail("--trace and " + std::string(tape == &options.record ? "--record" : "--replay") + " name the same file '" +
                  options.trace + "'");
  }
  std::unique_ptr<engine::services::RunReplay> replay;
  if (!options.replay.empty()) {
    replay = engine::services::RunReplay::Load(options.replay, BuildBehaviour(), BuildFrom(), &error);
    if (!replay) return Fail(error);
    const engine::services::RecordingHeader& recorded = replay->Header();
    // The same build on other game data is another game.
    if (std::string data = engine::services::HashDataFolder(assets); data != recorded.data) {
      return Fail(options.replay + ": recorded with game data " + recorded.data + "; the assets in " + assets + " are " +
                  data + ": a recording replays only on the data it was made with");
    }
    if (!ApplyReplaySettings(recorded, options, &error)) return Fail(error);
  }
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

  std::string replayFolder;
  bool replayFolderTemporary = false;
  if (replay) {
    if (!PrepareReplayFolder(replay->Header(), options.dataDir, replayFolder, replayFolderTemporary, &error)) return Fail(error);
    options.dataDir = replayFolder;
  }
  if (!options.dataDir.empty()) engine::DataFolder::SetOverride(options.dataDir);
  // Two games on one data folder would interleave their saves.
  if (!engine::DataFolder::Lock(&error)) return Fail(error);
  if (std::string logError; !engine::logging::OpenFile(engine::DataFolder::Path() + "/skyrail.log", &logError))
    engine::LogWarning(logError + "; the log goes to the terminal only");
  // The save and service settings as the run found them, before anything reads or writes them.
  RecordedFiles recordedFiles;
  std::unique_ptr<engine::services::RunRecording> recording;
  if (!options.record.empty()) {
    if (!ReadRecordedFiles(engine::DataFolder::Resolve(), recordedFiles, &error)) return Fail(error);
    recording = std::make_unique<engine::services::RunRecording>();
    if (!recording->Open(options.record, &error)) return Fail(error);
  }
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
  if (options.templatesFromJson) engine::ObjectBuilder::SetCompilingByDefault(false);
  // The driver loads while the data does.
  if (options.offscreen) engine::EglBackend::StartLoadingDriver();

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
  // After the loaders: the level templates are built aside, and their materials must resolve. Data
  // this build has checked before, unchanged since, is not checked again.
  if (!CheckGameDataRemembered(database, BuildBehaviour(), dataErrors)) return Fail(Lines(dataErrors));
  // The ads' pacing as shipped, under whatever the remote values file of the data folder says.
  if (!engine::services::RemoteValues::LoadShipped(assets + "/" + kShippedRemoteValues, &error)) return Fail(error);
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
  // A window runs on the real clock; only the fixed-delta backends take a set delta.
  if (options.delta && !options.headless && !options.offscreen) return Fail("--delta needs --headless or --offscreen");
  if (options.delta && replay) return Fail("--delta and --replay exclude each other (a replay runs at its recorded delta)");
  if (options.delta) config.fixedRealDelta = static_cast<float>(*options.delta);
  // A recording keeps one fixed delta for the whole run: a script that changes it could not be replayed.
  if (recording && script &&
      std::any_of(script->Entries().begin(), script->Entries().end(),
                  [](const engine::ScriptEntry& e) { return e.kind == engine::ScriptEntry::Kind::Delta; }))
    return Fail(options.script + ": delta entries cannot be recorded (--record keeps one frame delta; use --delta)");
  // A recorded run's date clock is virtual everywhere, so that its replay can follow it.
  if (recording && !config.clockStart) config.clockStart = engine::Clock::SystemUtcNow();
  config.recorder = recording.get();
  config.playback = replay.get();
  if (replay && replay->Header().fixedDelta > 0) config.fixedRealDelta = replay->Header().fixedDelta;
  if (replay) config.frames = replay->FrameLimit();
  Autoplay::Options human;
  human.reaction = options.botReaction;
  human.aimError = options.botAimError;
  human.seed = options.seed.value_or(engine::Random::kDefaultSeed);
  human.fire = !options.botWithoutFire;
  human.tap = !options.botWithoutTaps;
  human.hold = options.botHold;
  Autoplay bot(world, human);
  if (options.autoplay) {
    config.inputSource = [&bot, &config](int64_t frame, engine::InputState& input) {
      bot.Feed(frame, input, engine::Screen::Width(), engine::Screen::Height());
    };
  }

  int status = 0;
  {
    engine::RenderSystem& render = world.System<engine::RenderSystem>();
    ViewTrace view(world);
    if (engine::trace::Enabled()) world.AddSystem(&view);
    render.GetPipeline().SetAsset(pipelineAsset);
    engine::AudioSystem audio(world);
    world.System<engine::TweenSystem>();
    std::optional<engine::services::ServicesSystem> services;
    // Sound only where a person listens: not headless, not offscreen.
    audio.SetHeadless(options.headless || options.offscreen);
    // Nothing draws headless: particles keep their lives, not their paths.
    engine::ParticleSystem::SetUnseen(options.headless);
    engine::Camera::SetScreenSize(config.backend.width, config.backend.height);
    engine::GlContext* gl = nullptr;
    engine::Application app(MakeBackend(options, gl, replay ? &replay->Header() : nullptr), config);
    if (gl) {
      for (const std::string& shot : options.screenshots) gl->AddScreenshot(*engine::ScreenshotRequest::Parse(shot, &error));
      gl->SetContextListener([] { engine::gl::BeginContextEpoch(); });
      gl->SetTargetListener([&render](const engine::ScreenTarget& t) { render.SetTarget(t.framebuffer, t.width, t.height); });
    }
    if (!app.Start(world, &error)) {
      status = 2;
      if (!options.offscreen && !options.headless && error.find("--offscreen") == std::string::npos)
        error += " (no display? try --offscreen WxH or --headless)";
    } else {
      // The ads are drawn wherever pictures are made, and end by themselves where nobody is there
      // to close them; a replay has them as the recorded run had.
      bool adsVisible = !options.headless, adsAutoClose = options.headless || options.offscreen || script;
      if (replay) {
        adsVisible = replay->Header().adsVisible;
        adsAutoClose = replay->Header().adsAutoClose;
        // A recording of fixed frames watched in a window keeps its fixed frames.
        if (replay->Header().fixedDelta > 0) world.GetTime().fixedRealDelta = replay->Header().fixedDelta;
        replay->Install([&world] { return StateDigest(world); });
        // The recorded run's event ids, so the replay's trace is the same.
        engine::services::Analytics::UseSession(replay->Header().analyticsSession);
      }
      if (recording) {
        recording->SetClockFollowsRealTime(!app.Backend().FixedDelta());
        recording->SetStateDigest([&world] { return StateDigest(world); });
        recording->WriteHeader(MakeHeader(options, recordedFiles, assets, scene, world, app, adsVisible, adsAutoClose));
      }
      // After the start, so their trace lines follow it.
      services.emplace(world, engine::services::ServicesSetup{config.dataPath, options.services, adsVisible, adsAutoClose,
                                                              options.offline, replay != nullptr});
      // The scene loads once the application runs, so its trace lines follow the start.
      // A broken scene logs each problem with its file and place.
      // In a window the first scene's failure is shown like any later one, not a window that closes.
      const bool opened = scenes.LoadScene(scene);
      StatsReporter stats(options.stats, options.statsEvery, world, render, gl != nullptr);
      if (opened || !options.headless) {
        bool toldSaveFailure = false;
        bool shownLoadFailure = false;
        while (stats.Step(app)) {
          audio.SetPaused(engine::Application::IsPaused());
          // A load the game needed failed: it cannot go on. Headless, the run ends here; in a
          // window (or offscreen) the player sees why until the window closes (or the frames end).
          if (engine::load_failure::Happened() && !shownLoadFailure) {
            shownLoadFailure = true;
            if (options.headless) break;
            engine::MessageScreen::ShowError(world, "The game's data cannot be loaded",
                                             FirstLines(engine::load_failure::Errors(), 12));
          }
          // Once per run: every later save fails the same way, and the end of the run says so.
          if (!toldSaveFailure && engine::PreferenceStore::FailedSaves() > 0) {
            toldSaveFailure = true;
            TellSaveFailure(world, !options.headless);
          }
        }
      }
      if (!opened) {
        status = 2;
        error = "cannot open scene '" + scene + "'";
      }
      if (engine::load_failure::Happened() && status == 0) {
        status = 2;
        error = "the game's data cannot be loaded:\n" + Lines(engine::load_failure::Errors());
      }
      stats.Finish();
      const bool framesDone = config.frames >= 0 && app.FramesRun() >= config.frames;
      if (gl && gl->ScreenshotFailures() > 0 && status == 0) {
        status = 2;
        error = std::to_string(gl->ScreenshotFailures()) + " screenshot(s) could not be written";
      }
      app.Finish();
      if (recording && !recording->Close(framesDone ? "frames" : "quit", app.FramesRun(), &error) && status == 0) status = 2;
      if (replay && status == 0 && !replay->Finish(app.FramesRun(), &error)) status = 2;
    }
    render.ClearTarget();
    if (engine::trace::Enabled()) world.RemoveSystem(&view);
  }
  // A script that moved the clock past the end of its range did not run as written.
  if (engine::Clock::RefusedJumps() > 0 && status == 0) {
    status = 2;
    error = options.script + ": a clock jump passed the end of the clock's range (" +
            engine::Clock::FormatIso8601(engine::Clock::MaxTicks) + "); see the log";
  }
  // A run whose progress did not reach the disk did not end well, whatever else it did.
  if (const std::string& saveError = engine::PreferenceStore::LastSaveError(); !saveError.empty() && status == 0) {
    status = 2;
    error = "progress could not be saved: " + saveError;
  }
  if (replayFolderTemporary) {
    std::error_code ec;
    std::filesystem::remove_all(replayFolder, ec);
  }
  // A trace cut short by a full disk is no record of the run.
  if (std::string traceError; !engine::trace::Close(&traceError)) {
    error = status == 0 ? traceError : error + "\n" + traceError;
    status = 2;
  }
  engine::logging::CloseFile();
  if (status != 0) return Fail(error);
  return 0;
}
