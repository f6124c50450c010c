// skyrail: reads the command line, checks every input before anything runs, then runs the world
// over the platform backend until the frames are done or the game quits.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/DataFolder.h"
#include "engine/data/PreferenceStore.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/InputScript.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "skyrail: %s\n", message.c_str());
  return 2;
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

  std::optional<engine::InputScript> script;
  if (!options.script.empty()) {
    script = engine::InputScript::Load(options.script, &error);
    if (!script) return Fail(error);
  }

  if (!options.dataDir.empty()) engine::DataFolder::SetOverride(options.dataDir);
  for (const std::string& assignment : options.prefs) {
    if (!engine::PreferenceStore::ApplyAssignment(assignment, &error)) {
      return Fail(error);
    }
  }
  if (options.seed) engine::Random::InitState(*options.seed);

  engine::World world;
  if (!options.trace.empty() && !engine::trace::Open(options.trace)) {
    return Fail("cannot write the trace file '" + options.trace + "'");
  }
  if (!options.headless) engine::Log("no window backend yet: running headless");

  engine::ApplicationConfig config;
  config.backend.width = options.windowWidth;
  config.backend.height = options.windowHeight;
  config.frames = options.frames;
  config.script = script ? &*script : nullptr;
  config.offline = options.offline;
  config.dataPath = engine::DataFolder::Resolve();

  int status;
  {
    engine::Application app(std::make_unique<engine::HeadlessBackend>(), config);
    status = app.Run(world, &error);
  }
  engine::trace::Close();
  if (status != 0) return Fail(error);
  return 0;
}
