// The main loop over a backend: what a frame sees of the input, how focus, pause and quit reach the
// world, and when the run ends.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/HeadlessBackend.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

using namespace engine;

namespace {

// Shared by the components and the test bodies. It is a global that outlives each fixture, so
// SetUp clears it; entries are compared as one ordered list.
std::vector<std::string> journal;

struct Listener : Component {
  void OnFrame() override {
    // Game code's view through the static Time and Input calls. The suffixes have a fixed order,
    // so a frame with both held reads "frame 2 down A".
    journal.push_back("frame " + std::to_string(Time::FrameCount()) + (Input::PointerDown() ? " down" : "") +
                      (Input::GetKey(Key::A) ? " A" : ""));
  }
  void OnApplicationFocus(bool f) override { journal.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { journal.push_back(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { journal.push_back("quit"); }
};

// A window-like backend whose events the test scripts per poll.
struct FakeBackend : PlatformBackend {
  // One entry is used per PollEvents call, not per frame: polls made while paused use up entries
  // too.
  std::vector<std::function<void(InputState&, PlatformEvents&)>> polls;
  size_t poll = 0;
  int presents = 0;
  bool shutDown = false;
  std::string_view Name() const override { return "fake"; }
  RuntimePlatform Platform() const override { return RuntimePlatform::Android; }
  bool Create(const BackendConfig&, std::string*) override { return true; }
  void Shutdown() override { shutDown = true; }
  int Width() const override { return 720; }
  int Height() const override { return 1280; }
  bool FixedDelta() const override { return true; }
  void PollEvents(InputState& input, PlatformEvents& events) override {
    // Polls past the end of the list deliver nothing, so a run may go on longer than its script.
    if (poll < polls.size()) polls[poll](input, events);
    ++poll;
  }
  void PresentAndWait(const TimeState&) override { ++presents; }
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    world.CreateObject("L").AddComponent<Listener>();
  }
  World world;
};

TEST_F(ApplicationTest, ScriptFramesMatchFrameCountAndQuitEndsTheRun) {
  std::string error;
  // Neither the key nor the pointer is ever released here. That "frame 3" is journalled without "
  // down" or " A" shows that going to the background lets go of both.
  auto script = InputScript::Parse(R"([
    {"frame": 1, "key": "A", "state": "down"},
    {"frame": 2, "pointer": "down", "x": "0.5w", "y": "0.5h"},
    {"frame": 3, "app": "background"}
  ])", "s.json", &error);
  ASSERT_TRUE(script) << error;
  const std::string tracePath = ::testing::TempDir() + "application_frames.jsonl";
  ASSERT_TRUE(trace::Open(tracePath));
  ApplicationConfig config;
  config.frames = 3;
  // A plain pointer into the optional above, so the script has to outlive the run.
  config.script = &*script;
  config.backend.width = 300;
  config.backend.height = 400;
  std::vector<int64_t> botFrames;
  config.inputSource = [&](int64_t frame, InputState&) { botFrames.push_back(frame); };
  {
    // The inner scope destroys the application before the trace is closed and read back.
    Application app(std::make_unique<HeadlessBackend>(), config);
    EXPECT_EQ(app.Run(world, &error), 0);
  }
  ASSERT_TRUE(trace::Close(&error)) << error;
  // The blur comes before "frame 3": the events of a frame reach the world before its components
  // run.
  EXPECT_EQ(journal, (std::vector<std::string>{"frame 1 A", "frame 2 down A", "blur", "frame 3", "quit"}));
  EXPECT_EQ(botFrames, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(Screen::Width(), 300);
  EXPECT_FLOAT_EQ(world.GetTime().unscaledDeltaTime, 1.0f / 60.0f);
  EXPECT_EQ(Application::Platform(), RuntimePlatform::Headless);

  // The trace numbers the frames as the script does: what is fed for frame N is stamped N, the
  // start comes before the first frame, the quit after the last.
  std::vector<std::string> stamped;
  std::ifstream in(tracePath);
  for (std::string line; std::getline(in, line);) {
    if (line.find("\"pointer\"") != std::string::npos) {
      // On the 300 by 400 screen, 0.5w is 150 and 0.5h is 200.
      EXPECT_NE(line.find("\"args\":[\"down\",150.0,200.0,0]"), std::string::npos) << line;  // 0.5w, 0.5h
    }
    auto field = [&](const std::string& key) {
      // Skips the key, its two quotes and the colon: 5 + 3 = 8 characters for "frame". The value
      // then runs to the next comma or closing brace, so string values keep their quotes, as the
      // expected list shows.
      size_t at = line.find("\"" + key + "\":") + key.size() + 3;
      return line.substr(at, line.find_first_of(",}", at) - at);
    };
    stamped.push_back(field("frame") + " " + field("name"));
  }
  EXPECT_EQ(stamped, (std::vector<std::string>{"0 \"Application.Start\"", "0 \"Clock\"", "1 \"key\"",
                                               "2 \"pointer\"", "3 \"Application.Focus\"",
                                               "3 \"Application.Quit\""}));
}

TEST_F(ApplicationTest, BackendEventsReachTheWorldAndPausedFramesDoNotRun) {
  auto backend = std::make_unique<FakeBackend>();
  // Taken before the move below. The application owns the backend from then on, and it lives to
  // the end of the test, so the reference stays valid for the checks.
  FakeBackend& fake = *backend;
  // Polls 1, 2 and 5 are each followed by a frame. Polls 3 and 4 fall in the pause and poll 6 asks
  // to quit, so six polls make three frames.
  fake.polls = {
      [](InputState& in, PlatformEvents&) { in.KeyEvent(Key::A, true); },
      [](InputState&, PlatformEvents& ev) {
        ev.Focus(false);  // lets go of A
        ev.Focus(false);  // no change, no second call
      },
      [](InputState&, PlatformEvents& ev) { ev.Pause(true); },
      [](InputState&, PlatformEvents&) {},
      [](InputState&, PlatformEvents& ev) {
        ev.Pause(false);
        ev.Focus(true);
        ev.Resized(800, 600);
      },
      [](InputState&, PlatformEvents& ev) { ev.QuitRequested(); },
  };
  ApplicationConfig config;
  Application app(std::move(backend), config);
  std::string error;
  EXPECT_EQ(app.Run(world, &error), 0);
  EXPECT_EQ(journal, (std::vector<std::string>{"frame 1 A", "blur", "frame 2", "pause", "resume", "focus", "frame 3",
                                               "quit"}));
  // Paused polls present nothing, and neither does the poll that quits.
  EXPECT_EQ(fake.presents, 3);
  // The application still exists here, so it is Run that shut the backend down, not the
  // destructor.
  EXPECT_TRUE(fake.shutDown);
  EXPECT_EQ(app.FramesRun(), 3);
  // The resize event replaces the 720 that the backend itself reports.
  EXPECT_EQ(Screen::Width(), 800);
  EXPECT_EQ(Application::Platform(), RuntimePlatform::Android);
  EXPECT_TRUE(Application::IsFocused());
  EXPECT_FALSE(Application::IsPaused());
}

struct Quitter : Component {
  void OnFrame() override {
    // Asks to quit from inside a frame, where the loop is in the middle of updating the world.
    if (Time::FrameCount() == 2) Application::Quit();
  }
};

TEST_F(ApplicationTest, GameCodeQuitFinishesTheFrameThenQuits) {
  world.CreateObject("Q").AddComponent<Quitter>();
  // No frame count is set, so the call to Quit has to end the run.
  ApplicationConfig config;
  config.offline = true;
  Application app(std::make_unique<HeadlessBackend>(), config);
  // Read before Run: constructing the application is enough for the offline setting to take
  // effect.
  EXPECT_FALSE(Application::InternetReachable());
  std::string error;
  EXPECT_EQ(app.Run(world, &error), 0);
  EXPECT_EQ(journal, (std::vector<std::string>{"frame 1", "frame 2", "quit"}));
}

}  // namespace
