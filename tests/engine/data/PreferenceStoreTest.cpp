/*
 * Drives the static PreferenceStore through its public calls and checks the bytes, file names and
 * warnings that result. Each test gets an empty folder of its own, and the fixture points the
 * store at prefs.json inside it and collects the warnings logged meanwhile. A typical test sets
 * values or writes a file by hand, calls Flush or Load, then compares the disk with what the store
 * answers. The store is shared by the whole process, so SetUp must load a fresh path and TearDown
 * must undo the hook and the path. Crashes and write failures are played out in forked children,
 * and the parent inspects the folder afterwards.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/PreferenceStore.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so comparisons cover the final newline too. A file that
// can't be opened reads as an empty string rather than failing here.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes running at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("skyrail-prefs-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have left a folder behind, and its files would upset
    // the checks on folder contents.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "prefs.json";
    logging::SetConsoleEnabled(false);
    // The callback captures this, so it has to be removed before the fixture is destroyed. Only
    // warnings are kept; other log types are ignored.
    listener_ = logging::AddListener([this](LogType type, std::string_view message) {
      if (type == LogType::Warning) warnings_.emplace_back(message);
    });
    // The file doesn't exist yet. Loading it replaces whatever an earlier test left in the store
    // and makes this path the target of later flushes.
    PreferenceStore::Load(file_.string());
  }
  void TearDown() override {
    logging::RemoveListener(listener_);
    logging::SetConsoleEnabled(true);
    // The hook and the path live in the store, not in the fixture, and would otherwise carry over
    // into the next test.
    PreferenceStore::SetBeforeRenameHook(nullptr);
    PreferenceStore::SetPath({});
    fs::remove_all(dir_);
  }
  // Gives bare file names in whatever order the directory yields them, so a test expecting more
  // than one has to sort them first.
  std::vector<fs::path> Files() const {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }

  fs::path dir_;
  fs::path file_;
  int listener_ = 0;
  std::vector<std::string> warnings_;
};

TEST_F(PreferenceStoreTest, TypedKeysSurviveFlushAndReload) {
  PreferenceStore::SetInt("Money", 5);
  PreferenceStore::SetFloat("Volume", 2.0f);
  PreferenceStore::SetFloat("Sensitivity", 0.1f);
  PreferenceStore::SetString("Name", "Ann \"the\" runner");
  PreferenceStore::SetInt("Gone", 1);
  PreferenceStore::DeleteKey("Gone");
  EXPECT_FALSE(fs::exists(file_));  // nothing reaches the disk before a flush
  ASSERT_TRUE(PreferenceStore::Flush());
  // Keys come out sorted, not in the order they were set. 2.0f is written as 2.0, so it reloads as
  // a float and not an int, and 0.1f is written in its short form, yet line for line the reload
  // below must give back the same float.
  EXPECT_EQ(ReadText(file_), "{\"Money\":5,\"Name\":\"Ann \\\"the\\\" runner\",\"Sensitivity\":0.1,\"Volume\":2.0}\n");

  PreferenceStore::Load(file_.string());
  EXPECT_EQ(PreferenceStore::GetInt("Money"), 5);
  EXPECT_EQ(PreferenceStore::GetFloat("Volume"), 2.0f);
  EXPECT_EQ(PreferenceStore::GetFloat("Sensitivity"), 0.1f);
  EXPECT_EQ(PreferenceStore::GetString("Name"), "Ann \"the\" runner");
  EXPECT_FALSE(PreferenceStore::HasKey("Gone"));
  // The type is kept per key: asking for another type answers the default.
  EXPECT_EQ(PreferenceStore::GetFloat("Money", -1.0f), -1.0f);
  EXPECT_EQ(PreferenceStore::GetInt("Volume", -1), -1);
  EXPECT_EQ(PreferenceStore::GetString("Money", "none"), "none");
  EXPECT_EQ(PreferenceStore::GetInt("Missing", 3), 3);

  PreferenceStore::DeleteAll();
  EXPECT_FALSE(PreferenceStore::HasKey("Money"));
  ASSERT_TRUE(PreferenceStore::Flush());
  EXPECT_EQ(ReadText(file_), "{}\n");
  EXPECT_EQ(Files(), std::vector<fs::path>{"prefs.json"});  // no temporary left behind
  EXPECT_TRUE(warnings_.empty());
}

// Ends a process between writing the temporary and renaming it, then checks that the previous file
// is still complete and usable.
TEST_F(PreferenceStoreTest, CrashBeforeRenameLeavesOldStoreWhole) {
  PreferenceStore::SetInt("Money", 5);
  ASSERT_TRUE(PreferenceStore::Flush());
  const std::string before = ReadText(file_);

  // The child gets its own copy of the store, so its changes reach the parent only through the
  // disk. It must leave by _exit: returning from the test body would run TearDown and delete the
  // folder the parent still needs.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PreferenceStore::SetBeforeRenameHook([] { ::_exit(0); });
    PreferenceStore::SetInt("Money", 999);
    PreferenceStore::SetString("Half", "written");
    PreferenceStore::Flush();
    ::_exit(1);  // the hook did not run
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Status 0 can only come from the hook, which proves that Flush got as far as the rename. If
  // Flush returned instead, the child would end with 1.
  ASSERT_EQ(WEXITSTATUS(status), 0);

  EXPECT_EQ(ReadText(file_), before);
  // The parent still holds 5 in memory, so only a reload shows what the disk would give a
  // restarted game.
  PreferenceStore::Load(file_.string());
  EXPECT_EQ(PreferenceStore::GetInt("Money"), 5);
  EXPECT_FALSE(PreferenceStore::HasKey("Half"));
  // The next flush replaces the stale temporary.
  PreferenceStore::SetInt("Money", 6);
  ASSERT_TRUE(PreferenceStore::Flush());
  EXPECT_EQ(Files(), std::vector<fs::path>{"prefs.json"});
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(PreferenceStoreTest, CorruptStoreIsSetAsideAndGameStartsFresh) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The reasons carry exact positions, counted from 1. The first text has 11 characters and breaks
  // off there, so the error is at column 12. In the third, the second line starts with a space,
  // then eight characters of quoted key and a colon, which puts the number at column 11.
  const Case cases[] = {
      {"{\"Money\":5,", "line 1, column 12"},
      {"[1,2]", "expected an object of keys"},
      {"{\"Money\":5,\n \"Volume\":1e999}", "line 2, column 11: number '1e999' is out of range"},
      {"{\"Money\":-1e400}", "line 1, column 10: number '-1e400' is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The previous round left both a corrupt copy and a newly saved file, which would break the
    // count of one file below.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    warnings_.clear();
    WriteText(file_, c.text);

    PreferenceStore::Load(file_.string());
    // Two of the texts hold a readable Money of 5 ahead of the error; it must not be kept, because
    // a file that fails to parse is rejected as a whole.
    EXPECT_FALSE(PreferenceStore::HasKey("Money"));
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(file_.string()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find(c.reason), std::string::npos) << warnings_[0];

    std::vector<fs::path> files = Files();
    ASSERT_EQ(files.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // name is left open.
    EXPECT_EQ(files[0].string().rfind("prefs.json.corrupt-", 0), 0u) << files[0];
    EXPECT_EQ(ReadText(dir_ / files[0]), c.text);
    EXPECT_NE(warnings_[0].find(files[0].string()), std::string::npos) << warnings_[0];

    PreferenceStore::SetInt("Money", 1);
    ASSERT_TRUE(PreferenceStore::Flush());
    EXPECT_EQ(ReadText(file_), "{\"Money\":1}\n");
  }
}

TEST_F(PreferenceStoreTest, OneBadValueDropsOnlyItsKey) {
  // Each value of another kind, or a float beyond the float range, costs only its own key: one
  // warning names the key and the value, the rest is kept, and the file as it was is copied aside once.
  const std::string text =
      "{\"Money\":4000,\"A\":true,\"B\":null,\"C\":[4000],\"D\":1e308,\"E\":{\"x\":1},\"Name\":\"Ann\","
      "\"Volume\":0.5,\"CurrentLevel\":7}";
  WriteText(file_, text);
  PreferenceStore::Load(file_.string());
  EXPECT_EQ(PreferenceStore::GetInt("Money"), 4000);
  EXPECT_EQ(PreferenceStore::GetInt("CurrentLevel"), 7);
  EXPECT_EQ(PreferenceStore::GetString("Name"), "Ann");
  EXPECT_EQ(PreferenceStore::GetFloat("Volume"), 0.5f);
  const struct {
    const char* key;
    const char* shown;
  } dropped[] = {{"A", "true"}, {"B", "null"}, {"C", "[4000]"}, {"D", "1e+308"}, {"E", "{\"x\":1}"}};
  for (const auto& d : dropped) {
    EXPECT_FALSE(PreferenceStore::HasKey(d.key)) << d.key;
    // A matching warning may go on after this text, as the search is for a substring. The value is
    // printed from its parsed form, which is why 1e308 in the file shows up as 1e+308.
    const std::string said = file_.string() + ": /" + d.key + " holds " + d.shown + ", not an int";
    EXPECT_EQ(std::count_if(warnings_.begin(), warnings_.end(),
                            [&](const std::string& w) { return w.find(said) != std::string::npos; }),
              1)
        << said;
  }
  ASSERT_EQ(warnings_.size(), std::size(dropped) + 1);  // and the one naming the copy
  std::vector<fs::path> files = Files();
  // Directory order is unspecified; sorting puts prefs.json first because it is a prefix of the
  // other name.
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], "prefs.json");
  EXPECT_EQ(files[1].string().rfind("prefs.json.corrupt-", 0), 0u) << files[1];
  EXPECT_EQ(ReadText(dir_ / files[1]), text);
  EXPECT_NE(warnings_.back().find(files[1].string()), std::string::npos) << warnings_.back();

  // The next flush writes the kept keys back, without the dropped ones; loading that is quiet.
  ASSERT_TRUE(PreferenceStore::Flush());
  // No key was set since the load, yet the file is rewritten, so dropping keys counts as an
  // unsaved change.
  EXPECT_EQ(ReadText(file_), "{\"CurrentLevel\":7,\"Money\":4000,\"Name\":\"Ann\",\"Volume\":0.5}\n");
  warnings_.clear();
  PreferenceStore::Load(file_.string());
  EXPECT_TRUE(warnings_.empty());
  // Still the saved file and the one copy from the first load; a clean load adds no other.
  EXPECT_EQ(Files().size(), 2u);
}

TEST_F(PreferenceStoreTest, OnlyRegularFilesWithinTheCapAreRead) {
  // A FIFO (open() would wait for a writer for ever), a link to an endless device and a file past
  // the cap are each refused at once and set aside; the store starts empty and saves again.
  const struct {
    const char* name;
    // Builds the unwelcome entry at the given path. The lambdas capture nothing, so they convert
    // to plain function pointers. A failed ASSERT inside one leaves only that lambda, not the
    // test.
    void (*make)(const fs::path&);
    const char* reason;
  } cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "is a character device, not a regular file"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a regular file"},
      {"too large",
       [](const fs::path& p) {
         WriteText(p, "{}");
         // One byte past the cap: 16 << 20 is 16777216, so the file becomes 16777217 bytes long.
         fs::resize_file(p, (16u << 20) + 1);
       },
       "is larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    warnings_.clear();
    c.make(file_);
    PreferenceStore::Load(file_.string());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(c.reason), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("kept as"), std::string::npos) << warnings_[0];
    PreferenceStore::SetInt("Money", 1);
    ASSERT_TRUE(PreferenceStore::Flush());
    // symlink_status doesn't follow links, so a link still standing at this path would fail the
    // check. The flush must have put a real file there.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_)));
    EXPECT_EQ(ReadText(file_), "{\"Money\":1}\n");
    EXPECT_EQ(Files().size(), 2u);  // and the one set aside
  }
}

TEST_F(PreferenceStoreTest, FailedSavesAreReportedUntilOneSucceeds) {
  PreferenceStore::SetInt("Money", 5);
  // A folder under the temporary's name keeps the store from creating its temporary, which makes
  // the save fail without touching permissions.
  fs::create_directory(dir_ / "prefs.json.tmp");
  EXPECT_FALSE(PreferenceStore::Flush());
  EXPECT_FALSE(PreferenceStore::Flush(PreferenceStore::FlushMode::Quick));  // still unsaved: tried again
  EXPECT_EQ(PreferenceStore::FailedSaves(), 2);
  EXPECT_NE(PreferenceStore::LastSaveError().find("prefs.json.tmp: a folder or other entry of that name is in the way"),
            std::string::npos)
      << PreferenceStore::LastSaveError();
  EXPECT_FALSE(fs::exists(file_));
  fs::remove(dir_ / "prefs.json.tmp");
  // Nothing was set since the failures, so the value was still pending. Success also clears the
  // last error.
  EXPECT_TRUE(PreferenceStore::Flush());
  EXPECT_EQ(PreferenceStore::LastSaveError(), "");
  EXPECT_EQ(ReadText(file_), "{\"Money\":5}\n");

  // A full disk: the write fails, the old file stays whole and no temporary is left.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills a process that writes past its size limit. With the signal ignored
    // the write fails with an error instead, which Flush can report. Both settings last for the
    // life of a process, hence the child.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are 16 bytes. The existing file has 12, while the new text with the long
    // name needs 54, so the write can't complete.
    rlimit small{16, 16};
    ::setrlimit(RLIMIT_FSIZE, &small);
    PreferenceStore::SetString("Name", "a name longer than sixteen bytes");
    bool saved = PreferenceStore::Flush();
    ::_exit(!saved && PreferenceStore::LastSaveError().find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal fails the first half of this check, so it can't pass for a reported
  // save error.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadText(file_), "{\"Money\":5}\n");
  EXPECT_EQ(Files(), std::vector<fs::path>{"prefs.json"});
}

// Plants a link where the temporary goes. The target must keep its text, and prefs.json must end
// up a regular file, so the link was neither written through nor renamed into place.
TEST_F(PreferenceStoreTest, TheTemporaryIsNeverFollowedThroughALink) {
  WriteText(dir_ / "victim", "keep");
  fs::create_symlink(dir_ / "victim", dir_ / "prefs.json.tmp");
  PreferenceStore::SetInt("Money", 5);
  ASSERT_TRUE(PreferenceStore::Flush());
  EXPECT_EQ(ReadText(dir_ / "victim"), "keep");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_)));
  EXPECT_EQ(ReadText(file_), "{\"Money\":5}\n");
}

// Edits the file behind the store's back to tell a skipped write from a real one: as long as 6
// stays on disk, Flush returned true without writing.
TEST_F(PreferenceStoreTest, AnUnchangedStoreIsNotWrittenAgain) {
  PreferenceStore::SetInt("Money", 5);
  ASSERT_TRUE(PreferenceStore::Flush(PreferenceStore::FlushMode::Quick));
  WriteText(file_, "{\"Money\":6}\n");  // whatever is on disk now stays
  PreferenceStore::SetInt("Money", 5);     // the same value is no change
  ASSERT_TRUE(PreferenceStore::Flush());
  EXPECT_EQ(ReadText(file_), "{\"Money\":6}\n");
  PreferenceStore::SetInt("Money", 7);
  ASSERT_TRUE(PreferenceStore::Flush());
  EXPECT_EQ(ReadText(file_), "{\"Money\":7}\n");
}

TEST_F(PreferenceStoreTest, AnIntBeyondTheIntRangeReadsAsItsLimit) {
  // The rest of the store is kept; each key beyond the range warns once, naming the file and key.
  WriteText(file_, "{\"A\":2147483647,\"B\":2147483648,\"C\":-2147483648,\"D\":-2147483649,"
                   "\"E\":18446744073709551615,\"F\":-9223372036854775808,\"Name\":\"Ann\"}");
  PreferenceStore::Load(file_.string());
  // A and C sit exactly on the limits and must pass without a warning. The lowest int is spelled
  // -2147483647 - 1 because 2147483648 by itself doesn't fit an int.
  const struct {
    const char* key;
    int value;
    bool warned;
  } cases[] = {{"A", 2147483647, false}, {"B", 2147483647, true},  {"C", -2147483647 - 1, false},
               {"D", -2147483647 - 1, true}, {"E", 2147483647, true}, {"F", -2147483647 - 1, true}};
  int warnings = 0;
  for (const auto& c : cases) {
    // The default of 7 is none of the expected values, so a key that was dropped instead of
    // clamped would show.
    EXPECT_EQ(PreferenceStore::GetInt(c.key, 7), c.value) << c.key;
    const std::string place = file_.string() + ": /" + c.key + " holds ";
    const bool warned = std::any_of(warnings_.begin(), warnings_.end(),
                                    [&](const std::string& w) { return w.find(place) != std::string::npos; });
    EXPECT_EQ(warned, c.warned) << c.key;
    warnings += c.warned;
  }
  // B, D, E and F warn, which makes four. Comparing the total also rules out repeated or unrelated
  // warnings.
  EXPECT_EQ(warnings_.size(), static_cast<size_t>(warnings));
  EXPECT_EQ(PreferenceStore::GetString("Name"), "Ann");
  EXPECT_EQ(Files(), std::vector<fs::path>{"prefs.json"});  // nothing set aside
  // The clamped values replace the originals on disk although nothing was set after the load, so
  // clamping counts as a change too.
  ASSERT_TRUE(PreferenceStore::Flush());
  EXPECT_EQ(ReadText(file_), "{\"A\":2147483647,\"B\":2147483647,\"C\":-2147483648,\"D\":-2147483648,"
                             "\"E\":2147483647,\"F\":-2147483648,\"Name\":\"Ann\"}\n");
}

TEST_F(PreferenceStoreTest, AssignmentsFromTheCommandLine) {
  struct Case {
    const char* text;
    const char* error;  // empty when it applies
  };
  const Case good[] = {{"Money=12:int", ""},       {"Volume=0.75:float", ""}, {"Name=Ann", ""},
                       {"Url=http://x:string", ""}, {"Pair=a:b", ""},          {"Empty=", ""}};
  for (const Case& c : good) {
    std::string error;
    EXPECT_TRUE(PreferenceStore::ApplyAssignment(c.text, &error)) << c.text << ": " << error;
  }
  EXPECT_EQ(PreferenceStore::GetInt("Money"), 12);
  EXPECT_EQ(PreferenceStore::GetFloat("Volume"), 0.75f);
  EXPECT_EQ(PreferenceStore::GetString("Name"), "Ann");
  EXPECT_EQ(PreferenceStore::GetString("Url"), "http://x");
  EXPECT_EQ(PreferenceStore::GetString("Pair"), "a:b");
  EXPECT_TRUE(PreferenceStore::HasKey("Empty"));

  // Each expected error is a fragment of the message. A fraction or an overflowing number is
  // refused for int rather than rounded or clamped, unlike an oversized int in a loaded file.
  const Case bad[] = {{"Money=lots:int", "'lots' is not an int"},
                      {"Money=12.5:int", "'12.5' is not an int"},
                      {"Money=99999999999:int", "is not an int"},
                      {"Volume=:float", "'' is not a float"},
                      {"Volume=inf:float", "is not a float"},
                      {"NoEquals", "expected KEY=VALUE"},
                      {"=5:int", "the key is empty"}};
  for (const Case& c : bad) {
    std::string error;
    EXPECT_FALSE(PreferenceStore::ApplyAssignment(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
  }
  // Three of the refused assignments named Money; the value from the accepted one must survive
  // them.
  EXPECT_EQ(PreferenceStore::GetInt("Money"), 12);
}

// The type may follow the key instead; it used to make a string key "Level:int".
TEST_F(PreferenceStoreTest, AssignmentsWithTheTypeAfterTheKey) {
  std::string error;
  EXPECT_TRUE(PreferenceStore::ApplyAssignment("Level:int=7", &error)) << error;
  EXPECT_TRUE(PreferenceStore::ApplyAssignment("Scale:float=1.5", &error)) << error;
  // With the type already given after the key, the value is taken whole, so its own ":int" ending
  // stays part of the string.
  EXPECT_TRUE(PreferenceStore::ApplyAssignment("Url:string=a:b:int", &error)) << error;
  EXPECT_EQ(PreferenceStore::GetInt("Level"), 7);
  EXPECT_EQ(PreferenceStore::GetFloat("Scale"), 1.5f);
  EXPECT_EQ(PreferenceStore::GetString("Url"), "a:b:int");
  EXPECT_FALSE(PreferenceStore::HasKey("Level:int"));
  EXPECT_FALSE(PreferenceStore::ApplyAssignment("Level:int=seven", &error));
  EXPECT_NE(error.find("'seven' is not an int"), std::string::npos) << error;
  EXPECT_FALSE(PreferenceStore::ApplyAssignment(":int=1", &error));
  EXPECT_NE(error.find("the key is empty"), std::string::npos) << error;
}

TEST_F(PreferenceStoreTest, WritesTraceLines) {
  fs::path tracePath = dir_ / "trace.jsonl";
  ASSERT_TRUE(trace::Open(tracePath.string()));
  PreferenceStore::SetInt("Money", 5);
  PreferenceStore::SetFloat("Volume", 0.5f);
  PreferenceStore::SetString("Name", "Ann");
  PreferenceStore::DeleteKey("Money");
  PreferenceStore::DeleteAll();
  // The trace must be closed before it is read back below.
  trace::Close();
  std::string text = ReadText(tracePath);
  // The fragments begin at "kind", so whatever precedes it in a line is not checked, nor is the
  // order of the lines. Deleting one key is traced as a pref whose argument is null, while
  // deleting all has a kind of its own.
  for (const char* line : {R"("kind":"pref","name":"Money","args":[5]})", R"("kind":"pref","name":"Volume","args":[0.5]})",
                           R"("kind":"pref","name":"Name","args":["Ann"]})", R"("kind":"pref","name":"Money","args":[null]})",
                           R"("kind":"pref_delete_all","name":"","args":[]})"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
}  // namespace engine
