// The command line of `skyrail`: one table row per option (name, value, help, how to store it), so a
// new option is a new row and a new field. Bad input yields one line naming the option and the value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CommandLineOptions {
  bool help = false;
  bool version = false;
  bool headless = false;
  int64_t frames = -1;  // < 0: until the game quits
  std::string script;
  std::string trace;
  std::string dataDir;
  std::optional<uint32_t> seed;
  std::vector<std::string> prefs;  // --set-pref KEY=VALUE[:type], in order
  bool offline = false;
  bool verbose = false;  // ordinary log lines on the terminal too, not only in the log file
  std::string services;              // --services K=V,...: the stand-in services' settings
  std::optional<int64_t> clockStart;  // --clock ISO-8601: the virtual date clock's start (ticks)
  std::string scene;      // empty: the first scene of project.json
  std::string assetsDir;  // empty: the repository's assets/
  bool validate = false;
  int windowWidth = 540;
  int windowHeight = 960;
  bool offscreen = false;  // EGL without a display, at offscreenWidth x offscreenHeight
  int offscreenWidth = 540;
  int offscreenHeight = 960;
  std::vector<std::string> screenshots;  // FILE@FRAME, in order
  bool fullscreen = false;
  bool autoplay = false;  // the bot plays through the pointer
  // How the bot plays (each needs --autoplay): a person's reaction time and aim error, firing or
  // tapping left out, the finger held through every flight. botOptions names those given.
  float botReaction = 0;   // seconds
  float botAimError = 0;   // degrees
  bool botWithoutFire = false;
  bool botWithoutTaps = false;
  bool botHold = false;
  std::vector<std::string> botOptions;
  std::optional<double> delta;  // --delta SECONDS: the fixed frame delta of headless and offscreen runs
  std::string record;     // --record FILE: write a recording of the run
  std::string replay;     // --replay FILE: run a recording again
  bool stats = false;       // --stats: frame statistics at the end (and --stats-every seconds)
  double statsEvery = 0;
  bool templatesFromJson = false;  // --templates-from-json: no compiled templates (for comparing traces)
};

struct CommandLineOption {
  std::string_view name;       // "--frames"
  std::string_view valueName;  // "N"; empty for a flag
  std::string_view help;
  bool repeatable = false;
  // Stores the value (empty for a flag); returns an error, empty when the value is good. Null marks a
  // reserved option that the game does not take yet.
  std::string (*apply)(CommandLineOptions& options, std::string_view value) = nullptr;
};

class CommandLine {
 public:
  static std::span<const CommandLineOption> Options();
  // Takes "--name value" and "--name=value". False with error set on an unknown or reserved
  // option, a missing or bad value, a repeated single option or a stray argument.
  static bool Parse(std::span<const std::string> args, CommandLineOptions* options, std::string* error);
  static bool Parse(int argc, const char* const* argv, CommandLineOptions* options, std::string* error);
  static std::string Usage();
};
