/*
 * Checks the developer tools by the text and values they produce: recorded log files, mail
 * settings and refusals to send, stored debug entries, and the numbers behind the cheat menu and
 * dark mode. The log and save tests share a fixture because their tools work through process-wide
 * state: the data folder, the preference store, the log's listeners, the clock and the level
 * counter. It points these at a folder of its own before each test and puts them back afterwards.
 * The remaining tests call static functions directly and compare the results with tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/DataFolder.h"
#include "engine/data/PreferenceStore.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/GameManager.h"
#include "game/devtools/DebugColor.h"
#include "game/devtools/DebugSerializer.h"
#include "game/devtools/LogManager.h"
#include "game/devtools/MailSettings.h"
#include "game/devtools/UBaseCheatMenu.h"
#include "game/devtools/UDarkModeToggle.h"

namespace {

namespace fs = std::filesystem;

// A data folder and a preference store of the test's own, the log's console quiet, and every line
// the log gets kept.
struct DevtoolsFixture : ::testing::Test {
  // The process id in the name keeps two test processes running at once out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("skyrail-devtools-" + std::to_string(::getpid()));
  std::vector<std::string> lines;
  int listener = 0;

  void SetUp() override {
    // A run that ended early may have left a folder of the same name; a stale level file in it
    // would satisfy the checks that a file was written.
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::DataFolder::SetOverride(dir.string());
    engine::PreferenceStore::SetPath((dir / "prefs.json").string());
    engine::logging::SetConsoleEnabled(false);
    listener = engine::logging::AddListener([this](engine::LogType, std::string_view m) { lines.emplace_back(m); });
  }
  void TearDown() override {
    // The listener goes first, as it appends to this fixture's own lines. The folder is deleted
    // last, when neither the data folder nor the store points into it any more.
    engine::logging::RemoveListener(listener);
    engine::DataFolder::SetOverride("");
    engine::PreferenceStore::SetPath("");
    engine::Clock::UseSystem();
    GameManager::currentLevel = 0;
    fs::remove_all(dir);
  }
  // A file that cannot be opened reads as an empty text, so a comparison fails on its content
  // instead of throwing.
  static std::string Read(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

// The zone for local times: set for the test, put back after it.
struct Zone {
  std::string old;
  // Tells an unset variable from one set to an empty text. The two mean different zones, so the
  // destructor must unset the variable in the first case and not write an empty value.
  bool had;
  explicit Zone(const char* tz) : had(std::getenv("TZ") != nullptr) {
    // The text is copied at once, because the setenv call that follows may invalidate the pointer
    // getenv returned.
    if (had) old = std::getenv("TZ");
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~Zone() {
    if (had) ::setenv("TZ", old.c_str(), 1); else ::unsetenv("TZ");
    ::tzset();
  }
};

using LogManagerTest = DevtoolsFixture;

TEST_F(LogManagerTest, RecordsWhileEnabledAndWritesTheLevelFileOnEachDisable) {
  engine::World world;
  engine::SceneObject& o = world.CreateObject("Logs");
  // The recorder works in debug builds only, so the test has two endings: here one frame is enough
  // for the whole object to be gone from the world.
  if (!engine::Application::IsDebugBuild()) {
    // Players' data folders get no log files: the recorder removes itself.
    o.AddComponent<LogManager>();
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.Find("Logs"), nullptr);
    return;
  }
  // In this notation the sign counts westwards, the reverse of the offset that gets printed: UTC-2
  // turns 07:05:03 UTC into 09:05:03+02:00.
  Zone zone("UTC-2");  // two hours east of UTC
  int64_t start = 0;
  std::string error;
  ASSERT_TRUE(engine::Clock::ParseIso8601("2024-01-31T07:05:03Z", &start, &error)) << error;
  // A virtual clock makes the recorded time predictable; no frame runs on this path, so the whole
  // file can be compared as exact text.
  engine::Clock::StartVirtual(start);
  GameManager::currentLevel = 0;

  LogManager& logs = o.AddComponent<LogManager>();
  engine::LogWarning("low energy");
  // Disabling is what writes the file. Recording had begun as soon as the component was added,
  // without a frame in between, so the warning is already in the list.
  logs.SetEnabled(false);
  engine::Log("not recorded while disabled");

  // Counter 0: the file of level -1, two hyphens in a row.
  const fs::path file = dir / "Level--1.json";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(Read(file), R"({"logInfoList":[{"condition":"low energy","stackTrace":"","type":2,"dateTime":"2024-01-31T09:05:03+02:00"}]})");

  // The list is kept: a second enable and disable writes both lines, the file replaced.
  logs.SetEnabled(true);
  engine::LogError("second");
  logs.SetEnabled(false);
  // The rewritten file must hold both recorded lines and still lack the one logged while the
  // recorder was off. Errors are stored as type 0, warnings as type 2.
  const std::string again = Read(file);
  EXPECT_NE(again.find(R"("condition":"low energy")"), std::string::npos);
  EXPECT_NE(again.find(R"({"condition":"second","stackTrace":"","type":0,)"), std::string::npos);
  EXPECT_EQ(again.find("not recorded"), std::string::npos);
  EXPECT_EQ(logs.logs.logInfoList.size(), 2u);
}

// The start has a fraction of 0.75 s, and the text still says second 03: the fraction is cut off,
// not rounded. Half-hour offsets keep their minutes, so 07:05 becomes 12:35 with +05:30, and UTC
// itself is written as +00:00 and not as Z.
TEST_F(LogManagerTest, TimeZonesWestAndHalfHours) {
  int64_t start = 0;
  std::string error;
  ASSERT_TRUE(engine::Clock::ParseIso8601("2024-01-31T07:05:03.75Z", &start, &error)) << error;
  engine::Clock::StartVirtual(start);
  for (auto [tz, text] : {std::pair{"UTC+5", "2024-01-31T02:05:03-05:00"}, std::pair{"UTC-5:30", "2024-01-31T12:35:03+05:30"},
                          std::pair{"UTC0", "2024-01-31T07:05:03+00:00"}}) {
    // Built anew in each pass, so the previous zone is restored before the next one is set.
    Zone zone(tz);
    EXPECT_EQ(LogManager::LocalTimeText(), text) << tz;
  }
}

TEST_F(LogManagerTest, AFailedWriteIsLoggedAndKeepsTheOldFile) {
  if (!engine::Application::IsDebugBuild()) GTEST_SKIP() << "the recorder is a debug build's";
  engine::World world;
  GameManager::currentLevel = 3;
  // A directory takes the temporary file's name, so that file cannot be opened for writing; the
  // entry inside keeps a plain remove from clearing the way. Level counter 3 belongs to the file
  // of level 2.
  fs::create_directories(dir / "Level-2.json.tmp" / "in-the-way");
  LogManager& logs = world.CreateObject("Logs").AddComponent<LogManager>();
  logs.SetEnabled(false);
  EXPECT_FALSE(fs::exists(dir / "Level-2.json"));
  // Calling back() on an empty vector is undefined, so this check has to stop the test first.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("LogManager: cannot write"), std::string::npos) << lines.back();
}

TEST_F(LogManagerTest, KeepsAtMostTheLimit) {
  if (!engine::Application::IsDebugBuild()) GTEST_SKIP() << "the recorder is a debug build's";
  engine::World world;
  LogManager& logs = world.CreateObject("Logs").AddComponent<LogManager>();
  // Two lines more than the recorder keeps. They are counted instead of stored, and the message
  // searched for below gives that count together with the limit. The fixture's own listener has no
  // limit and receives all of them.
  for (size_t i = 0; i < LogManager::kMaxLogs + 2; ++i) engine::Log("x");
  EXPECT_EQ(logs.logs.logInfoList.size(), LogManager::kMaxLogs);
  logs.SetEnabled(false);
  EXPECT_TRUE(fs::exists(dir / "Level--1.json"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LogManager: 2 lines past the 100000 kept were not recorded"), lines.end());
}

// An error starts with the file name, then the path of the key at fault, or the line number when
// the text is not valid JSON. The rows sit on the edges: port 65535 and timeout 600 pass, 65536
// and 601 do not. An unknown key is an error too, so a misspelt one cannot go unnoticed.
TEST(MailSettingsTest, FileErrorsNameTheFileAndPlace) {
  struct Case {
    const char* text;
    const char* error;  // empty: accepted
  } cases[] = {
      {R"({"host": "mail.test", "from": "a@b.test", "port": 65535}  // comments allowed)", ""},
      {R"({"host": "mail.test", "from": "a@b.test", "port": 1, "timeout": 600})", ""},
      {R"({"host": "mail.test", "from": "a@b.test", "port": 0})", "mail.json: /port: must be a whole number from 1 to 65535"},
      {R"({"host": "mail.test", "from": "a@b.test", "port": 65536})", "mail.json: /port:"},
      {R"({"host": "mail.test", "from": "a@b.test", "timeout": 601})", "mail.json: /timeout:"},
      {R"({"host": "mail.test", "from": "a@b.test", "pasword": "x"})", "mail.json: /pasword: unknown key"},
      {R"({"from": "a@b.test"})", "mail.json: /host: missing or empty"},
      {R"({"host": 5, "from": "a@b.test"})", "mail.json: /host: expected a string"},
      {R"({"host": "mail.test",)", "mail.json: line 1"},
  };
  for (const Case& k : cases) {
    devtools::MailSettings s;
    std::string error;
    const bool ok = devtools::MailSettings::Parse(k.text, "mail.json", s, &error);
    EXPECT_EQ(ok, *k.error == 0) << k.text << " " << error;
    if (*k.error) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test
      // and a row may give just the beginning of its message.
      EXPECT_EQ(error.rfind(k.error, 0), 0u) << error;
    }
  }
}

TEST(MailTest, LinesThatWouldWriteTheirOwnHeadersAreRefused) {
  engine::logging::SetConsoleEnabled(false);
  devtools::MailSettings s;
  s.host = "localhost";
  s.port = 1;
  s.from = "dev@skyrail.test";
  // Set so that the last check has something to find if an error text ever carried the password.
  s.password = "hunter2-secret";
  // In mail a line break ends a header or a command. The first subject would add a Bcc header of
  // its own; the second address closes its bracket and would add another recipient command. Both
  // must be refused for the line break, not for a failed connection.
  for (auto [to, subject] : {std::pair{"qa@skyrail.test", "log\r\nBcc: other@x.test"}, std::pair{"qa@x.test>\r\nRCPT TO:<y@x.test", "log"}}) {
    std::string error;
    EXPECT_FALSE(LogManager::sendMail(s, to, subject, "body", "", &error));
    EXPECT_NE(error.find("line break"), std::string::npos) << error;
  }
  // A refused connection: the caller hears of it, and the message never holds the password.
  std::string error;
  EXPECT_FALSE(LogManager::sendMail(s, "qa@skyrail.test", "log", "body", "", &error));
  EXPECT_NE(error.find("not sent to localhost:1"), std::string::npos) << error;
  EXPECT_EQ(error.find("hunter2"), std::string::npos);
}

using SaveInspectorTest = DevtoolsFixture;

// A new inspector already holds three entries, so Save has something to write without any setup.
// Key_1 holds Value_2 and Key_2 holds Value_1, which makes a mix-up of order or pairing visible in
// the text.
TEST_F(SaveInspectorTest, SaveThenLoadRestoresTheEntriesInOrder) {
  engine::World world;
  DebugSerializer& s = world.CreateObject("Inspector").AddComponent<DebugSerializer>();
  s.Save();
  EXPECT_EQ(engine::PreferenceStore::GetString("DebugSaveData"), "Key_0|Value_0|Key_1|Value_2|Key_2|Value_1|");
  EXPECT_EQ(lines.back(), "Saving:\nKey_0|Value_0|Key_1|Value_2|Key_2|Value_1|");
  // Emptied first, so the three entries found after Load can only have come from the store.
  s.saveData = DebugSaveData();
  s.Load();
  EXPECT_EQ(s.saveData.Data().size(), 3u);
  EXPECT_EQ(lines.back(),
            "Raw data:\nKey_0|Value_0|Key_1|Value_2|Key_2|Value_1|\nDeserialized data:"
            "\nKey [Key_0], Value [Value_0]\nKey [Key_1], Value [Value_2]\nKey [Key_2], Value [Value_1]");
}

TEST_F(SaveInspectorTest, LoadWithNothingStoredLogsTheHeaderAlone) {
  engine::World world;
  DebugSerializer& s = world.CreateObject("Inspector").AddComponent<DebugSerializer>();
  s.Load();
  // Load replaces the entries and does not merge: with nothing stored, the three the component
  // starts with are gone as well.
  EXPECT_TRUE(s.saveData.Data().empty());
  EXPECT_EQ(lines.back(), "Raw data:\n\nDeserialized data:");
}

// Nothing escapes the separator, so a key b|c with value 2 would be stored as b|c|2| and read back
// as b paired with c. Set refuses such texts, says why and leaves the entries as they were.
TEST_F(SaveInspectorTest, TheSeparatorIsRefusedInKeysAndValues) {
  DebugSaveData data;
  ASSERT_TRUE(data.Set("a", "1"));
  std::string error;
  EXPECT_FALSE(data.Set("b|c", "2", &error));
  EXPECT_FALSE(data.Set("d", "x|y", &error));
  EXPECT_NE(error.find("'|'"), std::string::npos);
  EXPECT_EQ(data.ToText(), "a|1|");  // the text still reads back as it was written
  // A stored text with an odd piece count: the last piece has no partner and is left out.
  EXPECT_EQ(DebugSaveData::FromText("k|v|orphan").ToText(), "k|v|");
  EXPECT_EQ(DebugSaveData::FromText("|").ToText(), "||");  // one entry, empty key and value
}

// Red, green and blue weigh 0.299, 0.587 and 0.114, which add up to 1 for white. Alpha does not
// count: the blue row has alpha 0 and still gives its full weight.
TEST(DebugColorTest, Grayscale) {
  struct Case {
    engine::Color c;
    const char* message;
  } cases[] = {{{1, 1, 1, 1}, "Grayscale 1"}, {{0, 0, 0, 1}, "Grayscale 0"}, {{1, 0, 0, 1}, "Grayscale 0.299"},
               {{0, 1, 0, 1}, "Grayscale 0.587"}, {{0, 0, 1, 0}, "Grayscale 0.114"}};
  for (const Case& k : cases) EXPECT_EQ(DebugColor::Message(k.c), k.message);
}

// Up to nine fields fit the base height of 1350; each one beyond adds 140, so 12 fields give 1350
// + 3 × 140 = 1770. The last row has 191 fields beyond the nine, which makes the maximum 200.
TEST(CheatMenuTest, ContentHeight) {
  struct Case {
    int fields;
    float height;
  } cases[] = {{0, 1350}, {6, 1350}, {9, 1350}, {10, 1490}, {12, 1770}, {UBaseCheatMenu::kMaxFields, 1350 + 191 * 140}};
  for (const Case& k : cases) EXPECT_FLOAT_EQ(UBaseCheatMenu::ContentHeightFor(k.fields), k.height) << k.fields;
}

// The whole text must be a number within the type's range; blanks around an integer are the one
// thing forgiven. 1e39 is well formed but above the largest float, about 3.4e38. The words nan and
// inf are refused although the C library's own parser takes them, and so is a decimal comma.
TEST(CheatMenuTest, FieldTexts) {
  int i = 0;
  float f = 0;
  // The left side runs first, so i already holds the parsed value when it is compared.
  EXPECT_TRUE(UBaseCheatMenu::ParseInt(" 5 ", i) && i == 5);
  EXPECT_TRUE(UBaseCheatMenu::ParseInt("-2147483648", i) && i == INT32_MIN);
  EXPECT_TRUE(UBaseCheatMenu::ParseInt("+2147483647", i) && i == INT32_MAX);
  for (const char* bad : {"", "2147483648", "12x", "1.5", "--1", " "}) EXPECT_FALSE(UBaseCheatMenu::ParseInt(bad, i)) << bad;
  EXPECT_TRUE(UBaseCheatMenu::ParseFloat("0.25", f) && f == 0.25f);
  for (const char* bad : {"", "nan", "inf", "1e39", "0.5x", "1,5"}) EXPECT_FALSE(UBaseCheatMenu::ParseFloat(bad, f)) << bad;
  EXPECT_EQ(UBaseCheatMenu::FloatText(0.1f), "0.1");
  EXPECT_EQ(UBaseCheatMenu::FloatText(1.0f), "1");
}

TEST(DarkModeTest, ImageColours) {
  engine::World world;
  auto image = [&](const char* name) -> engine::SceneObject& {
    engine::SceneObject& o = world.CreateObject(name);
    o.AddComponent<engine::Image>();
    return o;
  };
  engine::SceneObject& bg = image("BG");
  // With a button on it, this object fits two rules. Its expected dark value is 0.098 and not the
  // button's 0.275, which shows that the name wins.
  bg.AddComponent<engine::Button>();  // the name is tested first
  engine::SceneObject& scroll = image("List");
  scroll.AddComponent<engine::ScrollRect>();
  engine::SceneObject& icon = image("CheatMenuIcon");
  engine::SceneObject& button = image("Start");
  button.AddComponent<engine::Button>();
  engine::SceneObject& other = image("Field");
  const float dark = -1;  // unchanged
  struct Case {
    engine::SceneObject* o;
    float dark, light;
  } cases[] = {{&bg, 0.09803922f, 0.79607844f}, {&scroll, 0.29411766f, 0.79607844f}, {&icon, 1, 0},
               {&button, 0.27450982f, 1}, {&other, dark, dark}};
  for (const Case& k : cases) {
    for (bool isDark : {true, false}) {
      engine::Color c;
      const bool changed = UDarkModeToggle::ImageColor(*k.o->GetComponent<engine::Image>(), isDark, c);
      // A negative value marks an image that no rule covers: ImageColor must then return false,
      // and the colour is not looked at. Otherwise red, green and blue are all equal to this
      // value, with alpha 1.
      const float want = isDark ? k.dark : k.light;
      EXPECT_EQ(changed, want >= 0) << k.o->Name();
      if (changed) {
        EXPECT_EQ((std::vector<float>{c.r, c.g, c.b, c.a}), (std::vector<float>{want, want, want, 1})) << k.o->Name();
      }
    }
  }
}

}  // namespace
