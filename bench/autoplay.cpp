// The game as a player runs it: the release skyrail binary under the --autoplay bot, one process per
// iteration. Speed: a headless run starting at each shipped level, 3000 frames (the level and the
// start of the next), against 300 ms, that is 10,000 simulated frames per second of wall time; the
// counter sim_fps gives the rate. Memory: the peak resident set of the child process, reported as
// manual time in which 1 ms stands for 1 MB (the report compares times only), headless against 60 MB
// and offscreen at 540x960 against 150 MB over two rounds of the level list (what is loaded on
// first use stays: the long run is what counts); the counter frames says how long that was.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kFrames = 3000;

// The binary next to the benchmarks: build/<preset>/app/skyrail.
std::string Skyrail() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "app" / "skyrail").string();
}

struct ChildRun {
  bool ok = false;
  double seconds = 0;
  double peakMegabytes = 0;
};

ChildRun RunSkyrail(std::vector<std::string> args) {
  static const std::filesystem::path data = std::filesystem::temp_directory_path() / ("skyrail-bench-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  args.insert(args.begin(), Skyrail());
  args.insert(args.end(), {"--data-dir", data.string()});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The game's log lines would drown the report.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ChildRun out;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return out;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return out;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  out.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  std::filesystem::remove_all(data);
  return out;
}

void BotHeadlessLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  double frames = 0, seconds = 0;
  for (auto _ : state) {
    ChildRun run = RunSkyrail({"--headless", "--autoplay", "--frames", std::to_string(kFrames), "--set-pref",
                               "CurrentLevel:int=" + std::to_string(level)});
    if (!run.ok) {
      state.SkipWithError("skyrail failed (is it built? build/<preset>/app/skyrail)");
      return;
    }
    state.SetIterationTime(run.seconds);
    frames += kFrames;
    seconds += run.seconds;
  }
  state.counters["sim_fps"] = seconds > 0 ? frames / seconds : 0;
  state.SetLabel("target<=300ms");
}
BENCHMARK(BotHeadlessLevel)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Start to the first frame of the start screen (frame 2: the loader scene, then the play scene
// under its start screen), the whole process from spawn to exit; the data check this build already
// passed on these files is remembered, as at any start after the first.
void StartToStartScreen(benchmark::State& state, std::vector<std::string> args, const char* target) {
  args.insert(args.end(), {"--frames", "2"});
  if (!RunSkyrail(args).ok) {  // the first start checks the data and records it
    state.SkipWithError("skyrail failed");
    return;
  }
  for (auto _ : state) {
    ChildRun run = RunSkyrail(args);
    if (!run.ok) {
      state.SkipWithError("skyrail failed");
      return;
    }
    state.SetIterationTime(run.seconds);
  }
  state.SetLabel(target);
}
void StartToStartScreenHeadless(benchmark::State& state) { StartToStartScreen(state, {"--headless"}, "target<=25ms"); }
void StartToStartScreenOffscreen(benchmark::State& state) {
  StartToStartScreen(state, {"--offscreen", "540x960"}, "target<=80ms");
}
BENCHMARK(StartToStartScreenHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(StartToStartScreenOffscreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void PeakMegabytes(benchmark::State& state, std::vector<std::string> args, const char* target) {
  for (auto _ : state) {
    ChildRun run = RunSkyrail(args);
    if (!run.ok) {
      state.SkipWithError("skyrail failed");
      return;
    }
    state.SetIterationTime(run.peakMegabytes / 1000.0);
  }
  state.SetLabel(target);
}

void PeakResidentMegabytesHeadless(benchmark::State& state) {
  PeakMegabytes(state, {"--headless", "--autoplay", "--frames", "9000"}, "target<=60ms");
}
BENCHMARK(PeakResidentMegabytesHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The frame at which the bot has ended every level of the list twice: a headless run of the same
// bot (its play does not depend on the pictures) with a trace, counting the level ends.
int TwoRoundsOfLevels() {
  const std::filesystem::path trace = std::filesystem::temp_directory_path() / ("skyrail-bench-rounds-" + std::to_string(getpid()));
  // The list's entries: every template reference in the level container.
  std::ifstream list(std::string(SKYRAIL_BENCH_ASSETS) + "/config/LevelContainer.json");
  const std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
  int levels = 0;
  for (size_t at = text.find("\"template\""); at != std::string::npos; at = text.find("\"template\"", at + 1)) levels += 2;
  ChildRun run = RunSkyrail({"--headless", "--autoplay", "--frames", "200000", "--trace", trace.string()});
  std::ifstream in(trace);
  std::string line;
  int ends = 0, frame = 0;
  while (run.ok && ends < levels && std::getline(in, line)) {
    if (line.find("\"name\":\"StageManager.OnLevelEndEvent\"") == std::string::npos) continue;
    ++ends;
    frame = std::atoi(line.c_str() + line.find("\"frame\":") + 8);
  }
  std::filesystem::remove(trace);
  return levels > 0 && ends == levels ? frame + 60 : 0;
}

void PeakResidentMegabytesOffscreen(benchmark::State& state) {
  const int frames = TwoRoundsOfLevels();
  if (frames <= 0) {
    state.SkipWithError("the bot did not end two rounds of the levels headless");
    return;
  }
  PeakMegabytes(state, {"--offscreen", "540x960", "--autoplay", "--frames", std::to_string(frames)}, "target<=150ms");
  state.counters["frames"] = frames;
}
BENCHMARK(PeakResidentMegabytesOffscreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
