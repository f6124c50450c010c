/*
 * Checks when a remembered pass may be reused, working on a real temporary asset folder. The
 * probes mostly go through Scanned, which builds a new cache object and scans the folder, so what
 * one probe learns from another has to travel through the record file and not through memory. Scan
 * runs before both Passed and Remember throughout.
 */
#include "engine/data/DataCheckCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {
namespace fs = std::filesystem;
using engine::DataCheckCache;

struct Folder {
  // The process id keeps the folders of two test processes running at the same time apart.
  fs::path root = fs::temp_directory_path() / ("skyrail-check-cache-" + std::to_string(getpid()));
  Folder() {
    fs::remove_all(root);
    fs::create_directories(root / "assets" / "levels");
    Write("levels/One.json", "{\"name\": \"One\"}");
    Write("project.json", "{}");
  }
  ~Folder() { fs::remove_all(root); }
  void Write(const std::string& file, const std::string& text) const {
    std::ofstream(root / "assets" / file, std::ios::binary | std::ios::trunc) << text;
  }
  std::string Assets() const { return (root / "assets").string(); }
  std::string Record() const { return (root / "build" / "data-checks" / "record").string(); }
  // A fresh window of 0 lets Remember accept files written a moment ago, which is what the tests
  // have just done.
  DataCheckCache Scanned(std::string build = "release-1", int64_t fresh = 0) const {
    DataCheckCache cache(Assets(), std::move(build), Record(), fresh);
    cache.Scan();
    return cache;
  }
};

TEST(DataCheckCache, RemembersAPassedCheckUntilAnythingInTheFolderChanges) {
  struct Case {
    const char* change;
    std::function<void(const Folder&)> apply;
  };
  // The first case swaps One for Two, 15 bytes before and after, so a size comparison alone would
  // miss it.
  const Case cases[] = {
      {"a file's text of the same size", [](const Folder& f) { f.Write("levels/One.json", "{\"name\": \"Two\"}"); }},
      {"a file added", [](const Folder& f) { f.Write("levels/Two.json", "{}"); }},
      {"a file removed", [](const Folder& f) { fs::remove(f.root / "assets" / "levels" / "One.json"); }},
      {"a file replaced by another",
       [](const Folder& f) {
         // Path, size and text end up as they were, so only the identity or times of the file can
         // give the change away.
         f.Write("other.json", "{\"name\": \"One\"}");
         fs::rename(f.root / "assets" / "other.json", f.root / "assets" / "levels" / "One.json");
       }},
      {"a damaged record", [](const Folder& f) { std::ofstream(f.Record(), std::ios::app) << "x"; }},
      {"no record", [](const Folder& f) { fs::remove(f.Record()); }},
  };
  for (const Case& c : cases) {
    Folder folder;
    EXPECT_FALSE(folder.Scanned().Passed()) << "nothing recorded yet";
    // Without a stored pass the last expectation would hold for the wrong reason.
    ASSERT_TRUE(folder.Scanned().Remember());
    EXPECT_TRUE(folder.Scanned().Passed()) << "unchanged";
    EXPECT_FALSE(folder.Scanned("release-2").Passed()) << "another build checks again";
    c.apply(folder);
    EXPECT_FALSE(folder.Scanned().Passed()) << c.change;
  }
}

TEST(DataCheckCache, AFreshFileOrAnUnwritableRecordOnlyCostsTheCheck) {
  Folder folder;
  // Just written: a change in the same clock tick would keep its times, so nothing is written.
  EXPECT_FALSE(folder.Scanned("release-1", DataCheckCache::kFreshNanoseconds).Remember());
  EXPECT_FALSE(folder.Scanned().Passed());
  // A record whose folder is a file cannot be written; the caller just checks every time.
  fs::create_directories(folder.root / "build");
  std::ofstream(folder.root / "build" / "data-checks") << "in the way";
  EXPECT_FALSE(folder.Scanned().Remember());
  EXPECT_FALSE(folder.Scanned().Passed());
  // No folder at all: nothing to remember.
  DataCheckCache missing((folder.root / "none").string(), "release-1", folder.Record(), 0);
  missing.Scan();
  EXPECT_FALSE(missing.Remember());
  EXPECT_FALSE(missing.Passed());
}

}  // namespace
