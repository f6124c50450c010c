// The outside-service stand-ins: their settings and the errors of bad settings files, the remote
// values file and its reloads, and the ad network's answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/RemoteValues.h"
#include "engine/services/ServicesSettings.h"
#include "engine/services/ServicesSystem.h"

namespace {
using namespace engine;
using namespace engine::services;

// Every error logged while it lives.
struct LogCapture {
  // Keeps the listener's id, because the callback points at this object and has to be removed
  // before the object goes. Other kinds of message are ignored, so a count of errors is not upset
  // by them.
  LogCapture() {
    id = logging::AddListener([this](LogType type, std::string_view m) {
      if (type == LogType::Error) errors.emplace_back(m);
    });
  }
  ~LogCapture() { logging::RemoveListener(id); }
  int id;
  std::vector<std::string> errors;
};

// Binary mode keeps the bytes as given, so sizes and columns can be counted from the text. The
// stream is a temporary and closes at the end of the statement, so a reader that follows finds the
// whole file.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Each expected error is only the beginning of the real one, so a message may go on, for example
// with a list of known names. Every object text starts with a good rewarded_fill of 0.25, which
// shows whether the rest of the file was kept. The cut-off text has 45 characters, hence the error
// at column 46.
TEST(ServicesSettings, FileProblemsNameTheFileAndThePlaceAndKeepTheRest) {
  struct Case {
    const char* text;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {R"({"rewarded_fill": 0.25})", {}},
      {R"({"rewarded_fill": 0.25, "interstitial_fill": )",
       {"services.json: line 1, column 46: syntax error while parsing value - unexpected end of input; expected "
        "'[', '{', or a literal (the stand-in services keep their defaults)"}},
      {"[1]", {"services.json: must be a JSON object of settings, not array (the stand-in services keep their defaults)"}},
      {R"({"rewarded_fill": 0.25, "rewarded_fil": 1})", {"services.json: /rewarded_fil: unknown setting ("}},
      {R"({"rewarded_fill": 0.25, "interstitial_fill": 2})", {"services.json: /interstitial_fill: must be from 0 to 1, not 2"}},
      {R"({"rewarded_fill": 0.25, "init_success": 1})", {"services.json: /init_success: must be true or false, not '1'"}},
      {R"({"rewarded_fill": 0.25, "init_delay": "1"})", {"services.json: /init_delay: must be a number from 0 to 3600, not '1'"}},
      {R"({"rewarded_fill": 0.25, "load_error": "Oops"})", {"services.json: /load_error: unknown error code 'Oops' ("}},
      {R"({"rewarded_fill": 0.25, "rewarded_outcomes": "FFX"})",
       {"services.json: /rewarded_outcomes: is a row of S (success) and F (failure), such as FFFS, not 'FFX'"}},
  };
  for (const Case& c : cases) {
    ServicesSettings s;
    std::vector<std::string> errors;
    s.ApplyText(c.text, "services.json", errors);
    ASSERT_EQ(errors.size(), c.errors.size()) << c.text;
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    for (size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i].rfind(c.errors[i], 0), 0u) << errors[i];
    // A file that parses keeps its good keys; one that does not changes nothing.
    const bool parses = c.errors.empty() || c.errors[0].find("defaults") == std::string::npos;
    EXPECT_DOUBLE_EQ(s.rewardedFill, parses ? 0.25 : 1.0) << c.text;
  }
}

// An override list takes effect only if every item in it is good. Several bad lists begin with a
// valid rewarded_fill=0.5, so finding the default 1.0 afterwards proves that the items before the
// bad one were not applied either.
TEST(ServicesSettings, CommandLineOverridesAreAllOrNothing) {
  ServicesSettings s;
  std::string error;
  ASSERT_TRUE(s.ApplyOverrides("interstitial_fill=0.5,init_success=false,interstitial_outcomes=FFS", &error)) << error;
  EXPECT_DOUBLE_EQ(s.interstitialFill, 0.5);
  EXPECT_FALSE(s.initSuccess);
  EXPECT_EQ(s.interstitialOutcomes, "FFS");
  // In turn: a value out of range, an unknown name, an empty item after the last comma, an empty
  // name, and a name with no value.
  for (const char* bad : {"rewarded_fill=0.5,banner_fill=3", "rewarded_fill=0.5,nonsense=1", "rewarded_fill=0.5,",
                          "=1", "rewarded_fill"}) {
    EXPECT_FALSE(s.ApplyOverrides(bad, &error)) << bad;
    EXPECT_DOUBLE_EQ(s.rewardedFill, 1.0) << bad;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(s.ApplyOverrides("banner_fill=3", &error));
  EXPECT_EQ(error, "--services: banner_fill must be from 0 to 1, not 3");
}

// The remote values are shared by the whole process, so they are reset before and after each test.
// The directory's name holds only the process id, and tests run in one process use it in turn;
// removing it at the end gives the next test an empty one.
class RemoteValuesTest : public ::testing::Test {
 protected:
  RemoteValuesTest() {
    dir = std::filesystem::temp_directory_path() / ("skyrail-remote-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    file = dir / "remote_values.json";
    RemoteValues::Reset();
    RemoteValues::OnUpdated().AddListener([this] { ++updates; });
  }
  ~RemoteValuesTest() override {
    RemoteValues::Reset();
    std::filesystem::remove_all(dir);
  }
  // A later write within the file system's time resolution must still be seen: the size differs.
  std::filesystem::path dir, file;
  int updates = 0;
};

// Watch reads the file at once: the values are there, and one update has been counted, before any
// Poll. Numbers and booleans are handed out as text, 3 as "3" and true as "true". An object is
// left out with an error while its neighbours stay, so asking for it gives the caller's default.
TEST_F(RemoteValuesTest, ReadsTextByKeyWithTheCallersDefault) {
  Write(file, R"({"inters_cd": "45", "inters_level": 3, "flag": true, "nested": {"a": 1}})");
  LogCapture log;
  RemoteValues::Watch(file.string());
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(RemoteValues::GetValue("inters_cd", "30"), "45");
  EXPECT_EQ(RemoteValues::GetValue("inters_level", "2"), "3");
  EXPECT_EQ(RemoteValues::GetValue("flag", ""), "true");
  EXPECT_EQ(RemoteValues::GetValue("missing", "dflt"), "dflt");
  EXPECT_EQ(RemoteValues::GetValue("nested", "dflt"), "dflt");
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0], file.string() + ": /nested: a remote value is text, not object (left out)");
}

// A lookup tries the watched file, then the shipped values, then the caller's default. Here
// inters_cd is in both files and gives 45, not 60, while inters_level is only in the shipped one
// and gives 5.
TEST_F(RemoteValuesTest, ShippedValuesLieUnderTheServicesAndBadOnesAreRefusedWhole) {
  const auto shipped = dir / "shipped.json";
  Write(shipped, "// as the game ships them\n{\"inters_cd\": \"60\", \"inters_level\": \"5\"}");
  std::string error;
  ASSERT_TRUE(RemoteValues::LoadShipped(shipped.string(), &error)) << error;
  EXPECT_EQ(RemoteValues::GetValue("inters_level", "2"), "5");
  Write(file, R"({"inters_cd": "45"})");
  RemoteValues::Watch(file.string());
  EXPECT_EQ(RemoteValues::GetValue("inters_cd", "30"), "45");    // the service's
  EXPECT_EQ(RemoteValues::GetValue("inters_level", "2"), "5");   // the shipped one
  EXPECT_EQ(RemoteValues::GetValue("missing", "dflt"), "dflt");  // the caller's
  // A missing file ships nothing; a broken one, or one with a value that is no text, is refused
  // with its place and takes nothing.
  EXPECT_TRUE(RemoteValues::LoadShipped((dir / "none.json").string(), &error));
  // Loading a missing file also cleared the shipped values read before, so the 5 is gone and the
  // caller's 2 comes back.
  EXPECT_EQ(RemoteValues::GetValue("inters_level", "2"), "2");
  Write(shipped, R"({"inters_cd": "60", "inters_level": [5]})");
  // Stricter than Watch, which leaves out just the bad value: here the good inters_cd beside it is
  // not taken either.
  EXPECT_FALSE(RemoteValues::LoadShipped(shipped.string(), &error));
  EXPECT_EQ(error, shipped.string() + ": /inters_level: a remote value is text, not array (left out)");
  EXPECT_TRUE(RemoteValues::Shipped().empty());
  Write(shipped, R"({"inters_cd": )");
  EXPECT_FALSE(RemoteValues::LoadShipped(shipped.string(), &error));
  EXPECT_NE(error.find(shipped.string() + ": line 1, column"), std::string::npos) << error;
}

// Takes one watched file through four states: broken, good, broken again and gone. The error count
// shows that each broken text is reported once, and the update count that a broken text changes
// nothing.
TEST_F(RemoteValuesTest, ReloadsOnChangeAndReportsABrokenFileOnce) {
  LogCapture log;
  Write(file, R"({"inters_cd": )");
  RemoteValues::Watch(file.string());
  // Broken from the start: the defaults, one report naming the file and the place.
  EXPECT_EQ(RemoteValues::GetValue("inters_cd", "30"), "30");
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0].rfind(file.string() + ": line 1, column 15: ", 0), 0u) << log.errors[0];
  EXPECT_NE(log.errors[0].find("(the defaults are used)"), std::string::npos);
  // The file has not changed since Watch read it, so this must not report it again.
  RemoteValues::Poll();
  EXPECT_EQ(log.errors.size(), 1u);

  // The three texts are 14, 19 and 20 bytes long, so each change is seen by its size even if the
  // file times are equal.
  Write(file, R"({"inters_cd": "12"})");
  RemoteValues::Poll();
  EXPECT_EQ(RemoteValues::GetValue("inters_cd", "30"), "12");
  // Remembered to show that the next broken text brings no update and the file's removal brings
  // exactly one.
  const int afterGood = updates;

  // Broken later: the last good values stay, reported once however often it is polled.
  Write(file, R"({"inters_cd": "12", )");
  RemoteValues::Poll();
  RemoteValues::Poll();
  EXPECT_EQ(RemoteValues::GetValue("inters_cd", "30"), "12");
  EXPECT_EQ(updates, afterGood);
  ASSERT_EQ(log.errors.size(), 2u);
  EXPECT_NE(log.errors[1].find("(the last good values stay)"), std::string::npos);

  // Gone: back to the defaults.
  std::filesystem::remove(file);
  RemoteValues::Poll();
  EXPECT_EQ(RemoteValues::GetValue("inters_cd", "30"), "30");
  EXPECT_EQ(updates, afterGood + 1);
}

// A world whose frames run the network, with what it reported, frame by frame.
class AdNetworkTest : public ::testing::Test {
 protected:
  // Fixes the real time step at 1/60 s, so that delays can be counted in frames: 0.1 s is 6
  // frames. The Restart here uses up 10 frames, so each test begins at frame 10 with the network
  // started.
  AdNetworkTest() : services(world, ServicesSetup{}) {
    world.MakeCurrent();
    world.GetTime().fixedRealDelta = 1.0f / 60;
    Restart({});
  }
  // A fresh network with these settings, listened to, and started unless asked not to.
  void Restart(const std::string& overrides, bool start = true) {
    // The network is shared by the process, so the old state goes first, then the settings and
    // listeners are put in place before anything can answer.
    AdNetwork::Reset();
    seen.clear();
    Configure(overrides);
    auto& n = AdNetwork::Events();
    n.OnSdkInitialized.AddListener([this](bool ok, const std::string&) { Note(ok ? "init ok" : "init failed"); });
    n.OnInterstitialLoaded.AddListener([this](const std::string&) { Note("i loaded"); });
    n.OnInterstitialLoadFailed.AddListener(
        [this](const std::string&, AdErrorCode c) { Note("i load failed " + std::string(AdErrorCodeName(c))); });
    n.OnInterstitialDisplayFailed.AddListener(
        [this](const std::string&, AdErrorCode c) { Note("i display failed " + std::string(AdErrorCodeName(c))); });
    n.OnInterstitialDisplayed.AddListener([this](const std::string&) { Note("i displayed"); });
    n.OnInterstitialHidden.AddListener([this](const std::string&) { Note("i hidden"); });
    n.OnRewardedLoaded.AddListener([this](const std::string&) { Note("r loaded"); });
    n.OnRewardedDisplayed.AddListener([this](const std::string&) { Note("r displayed"); });
    n.OnRewardedHidden.AddListener([this](const std::string&) { Note("r hidden"); });
    n.OnRewardedReceivedReward.AddListener(
        [this](const std::string& unit, const std::string&, int) { Note("r reward " + unit); });
    if (!start) return;
    AdNetwork::InitializeSdk();
    // 10 frames are about 0.17 s, longer than the 0.1 s start delay. The start's own answer is
    // then cleared, so tests see only what they cause.
    Frames(10);
    seen.clear();
  }
  ~AdNetworkTest() override {
    AdNetwork::Reset();
    // Some tests go offline, and this setting belongs to the whole process.
    Application::SetInternetReachable(true);
  }
  // Starts from default settings at each call, so overrides from an earlier call do not carry
  // over. Answers take 0.1 s and full-screen ads last 1 s unless overridden. An empty list is
  // replaced by one that sets init_delay to the value it already has.
  static void Configure(const std::string& overrides) {
    ServicesSettings s;
    s.initDelay = s.interstitialLatency = s.rewardedLatency = s.bannerLatency = 0.1;
    s.interstitialDuration = s.rewardedDuration = 1.0;
    std::string error;
    ASSERT_TRUE(s.ApplyOverrides(overrides.empty() ? "init_delay=0.1" : overrides, &error)) << error;
    AdNetwork::Configure(s);
  }
  // Puts the frame number in front, as in "17 init ok". Tests that do not care about the frame cut
  // the text after the first space.
  void Note(const std::string& what) { seen.push_back(std::to_string(Time::FrameCount()) + " " + what); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60);
  }

  World world;
  // Built on the world, so it must be declared after it; it is then also destroyed first.
  ServicesSystem services;
  std::vector<std::string> seen;
};

TEST_F(AdNetworkTest, AnswersComeAfterTheirLatencyAndNeverInTheCallingFrame) {
  Restart({}, false);
  Frames(1);
  AdNetwork::InitializeSdk();
  AdNetwork::LoadInterstitial("i");
  Frames(20);
  // The fixture ran 10 frames. Called after frame 11: started 0.1 s later, in frame 17; the load
  // asked for before the start waited for it and answers 0.1 s after it.
  EXPECT_EQ(seen, (std::vector<std::string>{"17 init ok", "23 i loaded"}));
  seen.clear();
  // The 20 frames above end at frame 31. Even with no latency the show is answered in frame 32,
  // and the close asked for there is answered in 33, so a caller never gets its answer inside its
  // own call.
  Configure("interstitial_latency=0");
  AdNetwork::ShowInterstitial("i");
  Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"32 i displayed"}));
  seen.clear();
  AdNetwork::Close();
  Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"33 i hidden"}));
}

// Each round makes one load and expects one answer. The row FFS settles the first three loads, and
// the fourth comes after the row is used up. Being offline wins over a row that says S.
TEST_F(AdNetworkTest, LoadsFollowTheOutcomesThenTheFillRateAndFailOffline) {
  struct Case {
    const char* overrides;
    bool online;
    std::vector<std::string> answers;
  };
  const std::vector<Case> cases = {
      {"interstitial_outcomes=FFS", true, {"i load failed NoFill", "i load failed NoFill", "i loaded", "i loaded"}},
      {"interstitial_fill=0,load_error=Timeout", true, {"i load failed Timeout", "i load failed Timeout"}},
      {"interstitial_outcomes=S", false, {"i load failed NoNetwork", "i load failed NoNetwork"}},
  };
  for (const Case& c : cases) {
    Restart(c.overrides);
    Application::SetInternetReachable(c.online);
    std::vector<std::string> answers;
    for (size_t i = 0; i < c.answers.size(); ++i) {
      AdNetwork::LoadInterstitial("i");
      // Asked again in the same frame; a second answer would make the list longer than expected.
      AdNetwork::LoadInterstitial("i");  // one in flight at a time
      Frames(10);
      // Showing and watching uses the ad up, so that the next round has to load a new one.
      if (AdNetwork::IsInterstitialReady("i")) {
        AdNetwork::ShowInterstitial("i");
        AdNetwork::Watch();
        Frames(3);
      }
    }
    // "load" picks both the loaded and the load failed lines and leaves out those about showing
    // and hiding.
    for (const std::string& s : seen)
      if (s.find("load") != std::string::npos) answers.push_back(s.substr(s.find(' ') + 1));
    EXPECT_EQ(answers, c.answers) << c.overrides;
  }
}

// The reward depends on reaching the end, by Watch or by time, and comes before the hiding. With
// auto close off the finished video stays up, so the hidden line is missing and IsShowing is still
// true.
TEST_F(AdNetworkTest, ARewardedVideoEarnsOnlyWhenWatchedToTheEnd) {
  struct Case {
    const char* name;
    bool autoClose;
    std::function<void()> act;  // while the video is on
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"closed early", true, [] { AdNetwork::Close(); }, {"r displayed", "r hidden"}},
      {"watched by script", true, [] { AdNetwork::Watch(); }, {"r displayed", "r reward r", "r hidden"}},
      {"its time ran out", true, [] {}, {"r displayed", "r reward r", "r hidden"}},
      // In a window the reward comes at the end, the close when the person closes it.
      {"window, not closed", false, [] {}, {"r displayed", "r reward r"}},
  };
  for (const Case& c : cases) {
    Restart({});
    AdNetwork::SetAutoClose(c.autoClose);
    AdNetwork::LoadRewardedAd("r");
    Frames(10);
    AdNetwork::ShowRewardedAd("r");
    Frames(2);
    c.act();
    // 90 frames are 1.5 s, past the video's 1 s, so a video left alone has ended by now.
    Frames(90);
    std::vector<std::string> after;
    for (const std::string& s : seen)
      if (s.find("loaded") == std::string::npos) after.push_back(s.substr(s.find(' ') + 1));
    EXPECT_EQ(after, c.after) << c.name;
    EXPECT_EQ(AdNetwork::IsShowing(), !c.autoClose) << c.name;
  }
  // This setting is shared by the process too, and the last case turned it off.
  AdNetwork::SetAutoClose(true);
}

// Two ways to fail. The first show has no ad loaded and gives AdNotReady. For the second an ad is
// loaded and ready but display_fail stops it, and the failed attempt still uses the ad up.
TEST_F(AdNetworkTest, ShowingWhatIsNotReadyOrCannotDisplayFails) {
  AdNetwork::ShowInterstitial("i");
  Frames(2);
  Configure("display_fail=true");
  AdNetwork::LoadInterstitial("i");
  Frames(10);
  ASSERT_TRUE(AdNetwork::IsInterstitialReady("i"));
  AdNetwork::ShowInterstitial("i");
  Frames(2);
  std::vector<std::string> after;
  for (const std::string& s : seen) after.push_back(s.substr(s.find(' ') + 1));
  EXPECT_EQ(after, (std::vector<std::string>{"i display failed AdNotReady", "i loaded", "i display failed DisplayFailed"}));
  EXPECT_FALSE(AdNetwork::IsInterstitialReady("i"));
}

// The debugger is told the states only while it is open, and then every frame as they change.
TEST_F(AdNetworkTest, TheDebuggerHearsTheStatesOnlyWhileOpen) {
  // Stands in for the window: it keeps every states text it is given, on opening and on each
  // update, and ignores the rest. Closing is not recorded, so the length of the list counts how
  // often the states were described.
  struct Presenter : AdPresenter {
    void ShowFullScreen(AdFormat, double) override {}
    void Tick(double, bool) override {}
    void HideFullScreen() override {}
    void SetBannerVisible(bool, BannerPosition, Color) override {}
    void SetDebuggerOpen(bool o, const std::string& states) override {
      open = o;
      if (o) told.push_back(states);
    }
    bool DebuggerOpen() const override { return open; }
    void UpdateDebugger(const std::string& states) override { told.push_back(states); }
    bool open = false;
    std::vector<std::string> told;
  } presenter;
  AdNetwork::SetPresenter(&presenter);
  // The network holds a pointer to the local presenter. This guard is declared after it and so is
  // destroyed before it, which takes the pointer away even when an ASSERT leaves the test early.
  struct Unset {
    ~Unset() { AdNetwork::SetPresenter(nullptr); }
  } unset;
  Frames(5);
  EXPECT_TRUE(presenter.told.empty()) << "closed: nothing put into words";
  AdNetwork::ShowMediationDebugger();
  // Asked for after the debugger opened, so the first text cannot show this load and the second
  // must.
  AdNetwork::LoadInterstitial("i");
  Frames(1);
  ASSERT_EQ(presenter.told.size(), 2u) << "the states on opening, then each frame";
  EXPECT_EQ(presenter.told.back(), AdNetwork::DescribeStates());
  EXPECT_NE(presenter.told.back(), presenter.told.front()) << "the load shows in the next frame's states";
  AdNetwork::HideMediationDebugger();
  Frames(5);
  EXPECT_EQ(presenter.told.size(), 2u);
}

// Visibility needs both a request and a loaded banner. Hidden straight after creation, it stays
// away although 10 frames exceed the 0.1 s latency. Once asked for it appears only when its load
// is done, and hiding works at once, without a frame.
TEST_F(AdNetworkTest, TheBannerShowsOnlyWhenAskedAndLoaded) {
  AdNetwork::CreateBanner("b", BannerPosition::BottomCenter);
  AdNetwork::HideBanner("b");
  Frames(10);
  EXPECT_FALSE(AdNetwork::IsBannerVisible());
  AdNetwork::ShowBanner("b");  // loads first
  EXPECT_FALSE(AdNetwork::IsBannerVisible());
  Frames(10);
  EXPECT_TRUE(AdNetwork::IsBannerVisible());
  AdNetwork::HideBanner("b");
  EXPECT_FALSE(AdNetwork::IsBannerVisible());
  // Offline the load cannot succeed, so asking for the banner is not enough. The fixture's
  // destructor puts the connection back.
  Application::SetInternetReachable(false);
  Restart({});
  AdNetwork::CreateBanner("b", BannerPosition::BottomCenter);
  AdNetwork::ShowBanner("b");
  Frames(10);
  EXPECT_FALSE(AdNetwork::IsBannerVisible());
}

}  // namespace
