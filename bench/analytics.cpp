// The analytics client: what an event costs the main thread (its line, the queue's lock and its
// write to the queue file), how fast the upload thread empties a queue of 10,000 events into the
// local collector (tools/collector.py, started here on a free port), and what a frame's analytics
// work (the thread's messages, one event) costs while the collector holds every request for 10 s.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/services/Analytics.h"

namespace {
namespace fs = std::filesystem;
using engine::services::Analytics;

fs::path BenchFolder(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("skyrail-bench-analytics-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

const Analytics::Fields kFields = {{"level_number", "3"}, {"level_id", "3"},      {"level_type", "Common"},
                                   {"level_time", "59"},  {"level_progress", "100"}, {"level_result", "Win"}};

void SendOne() { Analytics::Progression("complete", "World", "3", "Phase", kFields); }

// tools/collector.py on a free port; stopped with the object.
struct Collector {
  explicit Collector(const fs::path& dir, const std::string& args = "") {
    const fs::path tools = fs::path(__FILE__).parent_path().parent_path() / "tools" / "collector.py";
    int out[2];
    if (::pipe(out) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      const std::string outFile = (dir / "events.jsonl").string();
      std::string cmd = "exec python3 '" + tools.string() + "' --port 0 --out '" + outFile + "' " + args;
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* f = ::fdopen(out[0], "r");
    char line[256] = {0};
    if (f && std::fgets(line, sizeof line, f)) {
      std::string l = line;
      size_t at = l.find("http://");
      if (at != std::string::npos) url = l.substr(at, l.find_first_of("\r\n", at) - at) + "/events";
    }
    if (f) std::fclose(f);
  }
  ~Collector() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  std::string url;
};

void EnqueueAnEvent(benchmark::State& state) {
  fs::path dir = BenchFolder("enqueue");
  engine::services::AnalyticsSetup setup{dir.string(), {}, false, false};
  setup.settings.analyticsQueueCap = 100000;
  Analytics::Configure(setup);
  Analytics::Start();
  for (auto _ : state) SendOne();
  Analytics::Reset();
  fs::remove_all(dir);
  state.SetLabel("target<=5us");
}
BENCHMARK(EnqueueAnEvent)->Iterations(20000);

void UploadTenThousandQueuedEvents(benchmark::State& state) {
  for (auto _ : state) {
    fs::path dir = BenchFolder("upload");
    Collector collector(dir);
    if (collector.url.empty()) {
      state.SkipWithError("tools/collector.py did not start");
      return;
    }
    {
      // Queued by an earlier run, offline.
      engine::services::AnalyticsSetup setup{dir.string(), {}, true, false};
      Analytics::Configure(setup);
      for (int i = 0; i < 10000; ++i) SendOne();
      Analytics::Reset();
    }
    engine::services::AnalyticsSetup setup{dir.string(), {}, false, false};
    setup.settings.analyticsUrl = collector.url;
    Analytics::Configure(setup);
    const auto start = std::chrono::steady_clock::now();
    Analytics::Start();
    while (Analytics::Pending() > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
      Analytics::Update();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (Analytics::Pending() > 0) state.SkipWithError("the queue did not empty within 60 s");
    state.SetIterationTime(seconds);
    Analytics::Reset();
    fs::remove_all(dir);
  }
  state.SetLabel("target<=2s");
}
BENCHMARK(UploadTenThousandQueuedEvents)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A frame's analytics work: the thread's messages and one event. Argument 1: the collector holds
// every request for 10 s, so the thread sits in a request for the whole measurement.
void FrameWhileTheCollectorStalls(benchmark::State& state) {
  fs::path dir = BenchFolder("stall");
  Collector collector(dir, state.range(0) ? "--stall 10" : "");
  engine::services::AnalyticsSetup setup{dir.string(), {}, false, false};
  setup.settings.analyticsUrl = collector.url;
  setup.settings.analyticsFlushInterval = 0;
  setup.settings.analyticsQuitWait = 0;
  setup.settings.analyticsQueueCap = 100000;
  Analytics::Configure(setup);
  Analytics::Start();
  SendOne();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the first request is under way
  for (auto _ : state) {
    Analytics::Update();
    SendOne();
  }
  Analytics::Reset();  // cuts the stalled request short
  fs::remove_all(dir);
  state.SetLabel("target<=10us");
}
BENCHMARK(FrameWhileTheCollectorStalls)->Arg(0)->Arg(1)->Iterations(20000);

}  // namespace
