// Remembers that the game data under an asset folder passed the start-up check, so that a start on
// unchanged data skips building every level again. The record lives in a file of the build folder
// and names the build, the folder and every file under it (size, times, inode). A start whose
// folder differs in any of them (a file edited, added, removed or replaced) checks again, and only
// a check that passed is written. A file changed within the last seconds before the check is not
// trusted (a change in the same clock tick keeps its times): the record is then not written, so
// the next start checks again. A record that is missing, damaged or cannot be written only costs
// the time of the check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class DataCheckCache {
 public:
  // A file changed within this long before the scan is not trusted (tests shorten it).
  static constexpr int64_t kFreshNanoseconds = int64_t{2} * 1000 * 1000 * 1000;

  // `record` is the file that holds the record; `build` names the build (a different one checks again).
  DataCheckCache(std::string assetsRoot, std::string build, std::string record,
                 int64_t freshNanoseconds = kFreshNanoseconds);

  // Lists the folder as it is now; call before the check reads anything.
  void Scan();
  // True when the record says this folder, as scanned, passed the check in this build.
  bool Passed() const;
  // After a check that passed: writes the record (atomically) unless a file was too fresh to trust.
  // False when nothing was written.
  bool Remember() const;

  // The record's file for a run from this executable: next to it ("" when the executable is unknown).
  static std::string RecordBesideExecutable(const std::string& assetsRoot);

 private:
  struct Entry {
    std::string path;
    uint64_t size = 0;
    int64_t mtime = 0;  // nanoseconds
    int64_t ctime = 0;
    uint64_t inode = 0;
  };
  std::string Text() const;

  std::string root_;
  std::string build_;
  std::string record_;
  std::vector<Entry> entries_;
  int64_t freshNanoseconds_;
  bool scanned_ = false;
  bool fresh_ = false;  // a file changed too recently to be told apart from a later change
};

}  // namespace engine
