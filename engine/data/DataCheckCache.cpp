#include "engine/data/DataCheckCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/data/DataFile.h"

namespace engine {
namespace {
// The record of the shipped data is about 25 KB; anything much larger is not ours.
constexpr size_t kMaxRecordBytes = size_t{4} << 20;

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }
}  // namespace

DataCheckCache::DataCheckCache(std::string assetsRoot, std::string build, std::string record, int64_t freshNanoseconds)
    : root_(std::move(assetsRoot)), build_(std::move(build)), record_(std::move(record)), freshNanoseconds_(freshNanoseconds) {}

void DataCheckCache::Scan() {
  namespace fs = std::filesystem;
  entries_.clear();
  fresh_ = false;
  scanned_ = false;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(root_, ec);
  if (ec || !fs::is_directory(root, ec)) return;
  root_ = root.string();
  const size_t prefix = root.generic_string().size() + 1;  // the walk's paths start with the root
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // A file's times move in clock ticks (milliseconds on some file systems, a second or two on
  // others): one changed this close to the scan might change again without its times moving.
  const int64_t trustedBefore = Nanoseconds(now) - freshNanoseconds_;
  for (fs::recursive_directory_iterator it(root, ec), end; it != end; it.increment(ec)) {
    if (ec) return;  // an unreadable folder: nothing to remember
    struct stat st {};
    if (::stat(it->path().c_str(), &st) != 0) {
      if (!it->is_symlink(ec)) return;
      continue;  // a dangling link is no file, for the check as for us
    }
    if (!S_ISREG(st.st_mode)) continue;
    Entry e;
    e.path = it->path().generic_string().substr(prefix);
    e.size = static_cast<uint64_t>(st.st_size);
    e.mtime = Nanoseconds(st.st_mtim);
    e.ctime = Nanoseconds(st.st_ctim);
    e.inode = static_cast<uint64_t>(st.st_ino);
    if (e.mtime >= trustedBefore || e.ctime >= trustedBefore) fresh_ = true;
    entries_.push_back(std::move(e));
  }
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
  scanned_ = true;
}

std::string DataCheckCache::Text() const {
  std::string text = "skyrail data check 1\nbuild " + build_ + "\nroot " + root_ + "\n";
  char line[96];
  for (const Entry& e : entries_) {
    std::snprintf(line, sizeof line, "%llu %lld %lld %llu ", static_cast<unsigned long long>(e.size),
                  static_cast<long long>(e.mtime), static_cast<long long>(e.ctime),
                  static_cast<unsigned long long>(e.inode));
    text += line;
    text += e.path;
    text += '\n';
  }
  return text;
}

bool DataCheckCache::Passed() const {
  if (!scanned_ || record_.empty()) return false;
  std::string text;
  if (ReadDataFile(record_, text, nullptr, kMaxRecordBytes) != DataFileRead::Ok) return false;
  return text == Text();
}

bool DataCheckCache::Remember() const {
  if (!scanned_ || fresh_ || record_.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(record_).parent_path(), ec);
  const std::string temporary = record_ + ".tmp." + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << Text();
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      return false;
    }
  }
  fs::rename(temporary, record_, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

std::string DataCheckCache::RecordBesideExecutable(const std::string& assetsRoot) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return {};
  const std::string root = fs::weakly_canonical(assetsRoot, ec).string();
  // One record per asset folder: runs on other folders (the tests' copies) do not evict it.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : root) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char name[48];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
  return (self.parent_path() / "data-checks" / name).string();
}

}  // namespace engine
