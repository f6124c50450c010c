#include "engine/services/AnalyticsQueue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "engine/data/DataFile.h"
#include "engine/data/JsonText.h"

namespace engine::services {
namespace {

// Past this the file is rewritten whatever it holds: it must stay well inside the reader's cap.
constexpr uint64_t kRewriteBytes = uint64_t{12} << 20;
// Struck lines worth a rewrite: many, and more than the lines still waiting.
constexpr size_t kRewriteStruck = 512;

bool WriteAll(int fd, std::string_view data) {
  for (size_t done = 0; done < data.size();) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string AsideName(const std::string& file) {
  const std::string base = file + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string aside = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found; ++n)
    aside = base + "-" + std::to_string(n);
  return aside;
}

// A copy of the file as it was, before lines of it were left out: nothing is destroyed.
std::string CopyAside(const std::string& file, const std::string& text) {
  std::string aside = AsideName(file);
  int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && WriteAll(fd, text);
  if (fd >= 0) ok = (::close(fd) == 0) && ok;
  if (ok) return "the file as it was is kept as " + aside;
  if (fd >= 0) ::unlink(aside.c_str());
  return std::string("the file as it was cannot be kept aside (") + std::strerror(errno) + ")";
}

bool IsStringArray(const Json& j) {
  if (!j.is_array()) return false;
  for (const Json& v : j)
    if (!v.is_string()) return false;
  return true;
}

// An event line as the analytics client writes it, and nothing else: a line that another program
// or a broken disk made up is never sent (a receiver would refuse the whole batch for it).
bool IsEvent(const Json& j) {
  static const char* const kKeys[] = {"id", "session", "seq", "time", "kind", "name",
                                      "status", "progression", "field_names", "field_values"};
  if (!j.is_object() || j.size() != std::size(kKeys)) return false;
  for (const char* key : kKeys)
    if (!j.contains(key)) return false;
  const Json& id = j["id"];
  if (!id.is_string() || id.get_ref<const std::string&>().empty() || id.get_ref<const std::string&>().size() > 100)
    return false;
  for (const char* key : {"session", "time", "kind", "name", "status"})
    if (!j[key].is_string()) return false;
  if (!j["seq"].is_number_unsigned()) return false;
  return IsStringArray(j["progression"]) && IsStringArray(j["field_names"]) && IsStringArray(j["field_values"]) &&
         j["field_names"].size() == j["field_values"].size();
}

std::string AckLine(const char* key, const std::vector<std::string>& ids) {
  std::string line = "{\"";
  line += key;
  line += "\":[";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) line += ',';
    AppendJsonString(line, ids[i]);
  }
  line += "]}\n";
  return line;
}

}  // namespace

AnalyticsQueue::~AnalyticsQueue() {
  if (fd_ >= 0) ::close(fd_);
}

void AnalyticsQueue::OpenInMemory(Limits limits) {
  std::lock_guard lock(mutex_);
  limits_ = limits;
  path_.clear();
}

bool AnalyticsQueue::Open(const std::string& path, Limits limits, std::vector<std::string>& warnings) {
  std::lock_guard lock(mutex_);
  limits_ = limits;
  path_ = path;
  std::string text, why;
  DataFileRead read = ReadDataFile(path, text, &why);
  if (read == DataFileRead::Refused) {
    // Not a file the queue can take up: moved aside whole, never overwritten.
    std::string aside = AsideName(path);
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
      warnings.push_back(why + "; kept as " + aside + ", the analytics queue starts empty");
    } else {
      warnings.push_back(why + " and cannot be set aside (" + std::strerror(errno) +
                         "); analytics events are kept in memory only");
      path_.clear();
      return false;
    }
    text.clear();
  }

  // Replay the lines in order: events join, strike lines take them off again.
  struct Loaded {
    std::string id, line;
    bool gone = false;
  };
  std::vector<Loaded> loaded;
  std::unordered_map<std::string, size_t> byId;
  auto strike = [&](const Json& ids) {
    size_t n = 0;
    for (const Json& id : ids) {
      auto it = byId.find(id.get<std::string>());
      if (it == byId.end()) continue;
      loaded[it->second].gone = true;
      byId.erase(it);
      ++n;
    }
    return n;
  };
  size_t bad = 0, firstBad = 0, lineNumber = 0;
  size_t keptBytes = 0;  // the length of the text up to the end of the last whole line
  bool cutLast = false;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    const bool whole = end != std::string::npos;
    if (!whole) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    ++lineNumber;
    const size_t next = whole ? end + 1 : end;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
      pos = next;
      if (whole) keptBytes = next;
      continue;
    }
    Json j = line.size() <= kMaxLineBytes ? Json::parse(line, nullptr, false) : Json();
    bool ok = true;
    if (j.is_object() && j.size() == 1 && (j.contains("ack") || j.contains("drop")) &&
        IsStringArray(j.begin().value())) {
      size_t n = strike(j.begin().value());
      if (j.contains("drop")) droppedUnnoted_ += n;
      struckLines_ += 1;
    } else if (j.is_object() && j.size() == 1 && (j.contains("noted") || j.contains("dropped")) &&
               j.begin().value().is_number_unsigned()) {
      size_t n = j.begin().value().get<size_t>();
      if (j.contains("noted")) {
        droppedUnnoted_ -= std::min(droppedUnnoted_, n);
      } else {
        droppedUnnoted_ += n;
      }
      struckLines_ += 1;
    } else if (IsEvent(j)) {
      std::string id = j["id"].get<std::string>();
      if (byId.contains(id)) {
        struckLines_ += 1;  // the same event twice: the first stands
      } else {
        byId.emplace(id, loaded.size());
        loaded.push_back({std::move(id), std::string(line) + "\n"});
      }
    } else {
      ok = false;
    }
    if (!ok && !whole) {
      cutLast = true;  // a write that a power cut stopped half-way
    } else if (!ok) {
      if (bad++ == 0) firstBad = lineNumber;
      struckLines_ += 1;
    }
    if (ok || whole) keptBytes = next;
    pos = next;
  }
  for (Loaded& l : loaded) {
    if (l.gone) {
      struckLines_ += 1;
      continue;
    }
    waitingBytes_ += l.line.size();
    entries_.push_back({std::move(l.id), std::move(l.line), false});
  }
  if (bad > 0) {
    warnings.push_back(path + ": " + std::to_string(bad) + (bad == 1 ? " line is" : " lines are") +
                       " no analytics event (line " + std::to_string(firstBad) + " first) and " +
                       (bad == 1 ? "was" : "were") + " left out; " + CopyAside(path, text));
  }

  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    warnings.push_back(path + ": cannot be written (" + std::string(std::strerror(errno)) +
                       "); analytics events are kept in memory only");
    path_.clear();
    return false;
  }
  fileBytes_ = keptBytes;
  if (cutLast) {
    warnings.push_back(path + ": the last line was cut off (the game stopped while writing it) and is dropped");
    if (::ftruncate(fd_, static_cast<off_t>(keptBytes)) != 0) {
      warnings.push_back(path + ": cannot cut the broken line away (" + std::string(std::strerror(errno)) + ")");
    }
  } else if (!text.empty() && text.back() != '\n') {
    // A whole entry without its newline: end it, so the next one starts a line of its own.
    int err = 0;
    fileBytes_ = text.size();
    WriteLocked("\n", &err);
  }
  // A smaller cap than the file was written with.
  size_t dropped = 0;
  int err = 0;
  DropOldestLocked(dropped, &err);
  return true;
}

bool AnalyticsQueue::WriteLocked(std::string_view text, int* error) {
  if (fd_ < 0) return true;
  if (!WriteAll(fd_, text)) {
    if (error) *error = errno;
    // Never leave half a line for the next one to join.
    if (::ftruncate(fd_, static_cast<off_t>(fileBytes_)) != 0) {
    }
    return false;
  }
  fileBytes_ += text.size();
  if (journaling_) journal_.append(text);
  return true;
}

void AnalyticsQueue::DropOldestLocked(size_t& dropped, int* error) {
  std::vector<std::string> ids;
  // The first waiting entry: the ones in flight lead the list and are not dropped under the
  // upload that carries them.
  const size_t first = inFlight_;
  while (entries_.size() > first && (entries_.size() > limits_.maxEvents || waitingBytes_ > limits_.maxBytes)) {
    waitingBytes_ -= entries_[first].line.size();
    ids.push_back(std::move(entries_[first].id));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(first));
  }
  if (ids.empty()) return;
  dropped += ids.size();
  droppedUnnoted_ += ids.size();
  struckLines_ += ids.size() + 1;
  WriteLocked(AckLine("drop", ids), error);
}

AnalyticsQueue::AppendResult AnalyticsQueue::Append(std::string id, std::string_view line) {
  AppendResult r;
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text += '\n';
  std::lock_guard lock(mutex_);
  r.written = WriteLocked(text, &r.error);
  waitingBytes_ += text.size();
  entries_.push_back({std::move(id), std::move(text), false});
  DropOldestLocked(r.dropped, r.written ? &r.error : nullptr);
  r.waiting = entries_.size() - inFlight_;
  return r;
}

bool AnalyticsQueue::TakeBatch(size_t max, const NoteMaker& note, Batch& out) {
  out.ids.clear();
  out.body.clear();
  std::lock_guard lock(mutex_);
  if (inFlight_ != 0) return false;  // one batch at a time
  if (droppedUnnoted_ > 0 && note) {
    std::string id, line;
    note(droppedUnnoted_, id, line);
    line += '\n';
    std::string text = line + "{\"noted\":" + std::to_string(droppedUnnoted_) + "}\n";
    WriteLocked(text, nullptr);
    struckLines_ += 1;
    droppedUnnoted_ = 0;
    waitingBytes_ += line.size();
    entries_.push_front({std::move(id), std::move(line), false});
  }
  for (size_t i = 0; i < entries_.size() && out.ids.size() < max; ++i) {
    entries_[i].inFlight = true;
    ++inFlight_;
    out.ids.push_back(entries_[i].id);
    out.body += entries_[i].line;
  }
  return !out.ids.empty();
}

bool AnalyticsQueue::Remove(const Batch& batch) {
  std::lock_guard lock(mutex_);
  std::unordered_set<std::string_view> ids(batch.ids.begin(), batch.ids.end());
  std::vector<std::string> struck;
  while (!entries_.empty() && entries_.front().inFlight && ids.contains(entries_.front().id)) {
    waitingBytes_ -= entries_.front().line.size();
    struck.push_back(std::move(entries_.front().id));
    entries_.pop_front();
    --inFlight_;
  }
  if (struck.empty()) return true;
  struckLines_ += struck.size() + 1;
  return WriteLocked(AckLine("ack", struck), nullptr);
}

void AnalyticsQueue::Return(const Batch&) {
  std::lock_guard lock(mutex_);
  for (Entry& e : entries_) {
    if (!e.inFlight) break;
    e.inFlight = false;
  }
  inFlight_ = 0;
}

bool AnalyticsQueue::Sync(int* error) {
  // fd_ changes only in Compact, on this same (upload) thread, so it is read without the lock.
  if (fd_ < 0) return true;
  if (::fsync(fd_) == 0) return true;
  if (error) *error = errno;
  return false;
}

bool AnalyticsQueue::CompactIfWorthIt(std::string* error) {
  {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return true;
    const bool many = struckLines_ >= kRewriteStruck && struckLines_ >= entries_.size();
    if (!many && fileBytes_ <= kRewriteBytes) return true;
  }
  return Compact(error);
}

bool AnalyticsQueue::Compact(std::string* error) {
  std::string body;
  std::string temp;
  {
    std::lock_guard lock(mutex_);
    if (fd_ < 0 || path_.empty()) return true;
    temp = path_ + ".tmp";
    if (droppedUnnoted_ > 0) body = "{\"dropped\":" + std::to_string(droppedUnnoted_) + "}\n";
    for (const Entry& e : entries_) body += e.line;
    journaling_ = true;
    journal_.clear();
  }
  auto fail = [&](const std::string& why, int fd) {
    if (error) *error = why;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
    }
    std::lock_guard lock(mutex_);
    journaling_ = false;
    journal_.clear();
    return false;
  };
  // Made fresh: a stale file or a link of that name goes first (the link, never what it points
  // to), and O_EXCL with O_NOFOLLOW refuses anything that appears there meanwhile.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return fail("cannot write " + temp + ": " + std::strerror(errno), -1);
  int fd = ::open(temp.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot write " + temp + ": " + std::strerror(errno), -1);
  if (!WriteAll(fd, body) || ::fsync(fd) != 0) return fail("cannot write " + temp + ": " + std::strerror(errno), fd);
  {
    std::lock_guard lock(mutex_);
    // What was written to the old file meanwhile (appends, drops) follows, then the new file
    // takes the old one's place: one rename, no sync, under the lock.
    if (!WriteAll(fd, journal_)) {
      int e = errno;
      journaling_ = false;
      journal_.clear();
      ::close(fd);
      ::unlink(temp.c_str());
      if (error) *error = "cannot write " + temp + ": " + std::strerror(e);
      return false;
    }
    if (std::rename(temp.c_str(), path_.c_str()) != 0) {
      int e = errno;
      journaling_ = false;
      journal_.clear();
      ::close(fd);
      ::unlink(temp.c_str());
      if (error) *error = "cannot replace " + path_ + ": " + std::strerror(e);
      return false;
    }
    ::close(fd_);
    fd_ = fd;
    fileBytes_ = body.size() + journal_.size();
    // The journal holds only appends and drops; its drop lines are the only struck ones.
    struckLines_ = 0;
    journaling_ = false;
    journal_.clear();
  }
  std::string folder = std::filesystem::path(temp).parent_path().string();
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

size_t AnalyticsQueue::Waiting() const {
  std::lock_guard lock(mutex_);
  return entries_.size() - inFlight_;
}

size_t AnalyticsQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

size_t AnalyticsQueue::DroppedUnnoted() const {
  std::lock_guard lock(mutex_);
  return droppedUnnoted_;
}

uint64_t AnalyticsQueue::FileBytes() const {
  std::lock_guard lock(mutex_);
  return fileBytes_;
}

}  // namespace engine::services
