/*
 * Serves text by key from two layers, the current values over the shipped ones, and raises an
 * event when the current layer is replaced. Watch and Poll notice a changed file, and Reload turns
 * it into a RemoteReload that goes to the recorder and then to Apply. ApplyFromService sends its
 * values down the same path and shuts the file out until Reset. When a reload source is set, Watch
 * and Poll pass its readings for the frame straight to Apply.
 */
#include "engine/services/RemoteValues.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/data/DataFile.h"
#include "engine/data/JsonText.h"

namespace engine::services {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

struct Watched {
  std::string path;
  std::filesystem::path file;  // the same, made once: a path built at each poll allocates
  bool exists = false;
  std::filesystem::file_time_type stamp{};
  uintmax_t size = 0;
  std::string lastReport;  // the problems last reported, so the same ones are not repeated
};

struct State {
  Values values;
  Values shipped;
  Watched watched;
  bool fromService = false;  // the service's values stand: the file is no longer read
};

State& S() {
  static State s;
  return s;
}

// The recorder and the source live outside State, so Reset's fresh State leaves them in place.
std::function<void(int64_t, const RemoteReload&)>& ReloadRecorder() {
  static std::function<void(int64_t, const RemoteReload&)> recorder;
  return recorder;
}

std::function<std::vector<RemoteReload>(int64_t)>& ReloadSource() {
  static std::function<std::vector<RemoteReload>(int64_t)> source;
  return source;
}

// Reads and applies the watched file; reports its problems unless they are the ones reported last.
void Reload() {
  State& s = S();
  if (s.fromService) return;
  std::vector<std::string> errors;
  RemoteReload reload;
  // A missing file counts as a taken reading with no values, so deleting it empties the current
  // layer and the shipped values show through.
  bool ok = true;
  if (s.watched.exists) {
    std::string text, why;
    if (ReadDataFile(s.watched.path, text, &why) != DataFileRead::Ok) {
      // Skips as many characters of the reason as the path has, plus one; the min keeps the offset
      // inside the string, because substr throws beyond its end.
      errors.push_back(s.watched.path + ": cannot be read" +
                       (why.empty() ? std::string() : " (" + why.substr(std::min(why.size(), s.watched.path.size() + 1)) + ")"));
      ok = false;
    } else {
      ok = RemoteValues::Parse(text, s.watched.path, reload.values, errors);
    }
  }
  std::string report;
  for (const std::string& e : errors) report += (report.empty() ? "" : "\n") + e;
  if (!report.empty() && report != s.watched.lastReport) {
    for (const std::string& e : errors)
      reload.logged.push_back(e + (ok ? "" : s.values.empty() ? " (the defaults are used)" : " (the last good values stay)"));
  }
  // A reading without problems stores an empty report, so the same fault is logged again if it
  // returns: bad, bad, good, bad logs on the first and fourth.
  s.watched.lastReport = report;
  reload.taken = ok;
  if (!ok) reload.values.clear();
  // Refused readings are recorded too, since a replay needs their log lines. Recording comes
  // before Apply, so it is done before listeners run.
  if (ReloadRecorder()) ReloadRecorder()(Time::FrameCount(), reload);
  RemoteValues::Apply(reload);
}

// A replay: the readings recorded for this frame.
void Replay() {
  for (const RemoteReload& reload : ReloadSource()(Time::FrameCount())) RemoteValues::Apply(reload);
}

// The error_code overloads keep a file that vanishes between these calls from throwing.
bool Stamp(const std::filesystem::path& path, bool& exists, std::filesystem::file_time_type& stamp, uintmax_t& size) {
  std::error_code ec;
  exists = std::filesystem::is_regular_file(path, ec);
  stamp = exists ? std::filesystem::last_write_time(path, ec) : std::filesystem::file_time_type{};
  size = exists ? std::filesystem::file_size(path, ec) : 0;
  return !ec;
}

}  // namespace

std::string RemoteValues::GetValue(std::string_view key, std::string_view defaultValue) {
  // A key present with empty text still wins over the shipped value and the default.
  if (auto it = S().values.find(key); it != S().values.end()) return it->second;
  if (auto it = S().shipped.find(key); it != S().shipped.end()) return it->second;
  return std::string(defaultValue);
}

bool RemoteValues::LoadShipped(const std::string& path, std::string* error, std::string_view shownAs) {
  const std::string name = shownAs.empty() ? path : std::string(shownAs);
  // Cleared first, so a missing or refused file leaves no shipped values from an earlier load.
  S().shipped.clear();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  std::vector<std::string> errors;
  if (in.is_open()) {
    text << in.rdbuf();
  } else {
    errors.push_back(name + ": cannot be read");
  }
  Values values;
  // Parse returns true even when it leaves keys out, hence the second look at errors:
  // {"a":"1","b":[]} is refused whole here, while Reload would take a and report b.
  if (errors.empty() && Parse(text.str(), name, values, errors) && errors.empty()) {
    S().shipped = std::move(values);
    return true;
  }
  if (error) {
    error->clear();
    for (const std::string& e : errors) *error += (error->empty() ? "" : "\n") + e;
  }
  return false;
}

const Values& RemoteValues::Shipped() { return S().shipped; }

void RemoteValues::SetAll(Values values) {
  S().values = std::move(values);
  OnUpdated().Invoke();
}

const Values& RemoteValues::All() { return S().values; }

Event<>& RemoteValues::OnUpdated() {
  // Never destroyed: listeners that go at exit (the ads limiter) still find it.
  static Event<>& updated = *new Event<>("RemoteValues.OnUpdated");
  return updated;
}

bool RemoteValues::Parse(std::string_view text, std::string_view fileName, Values& out,
                         std::vector<std::string>& errors) {
  std::string file(fileName);
  Json root;
  std::string parseError;
  if (!ParseJson(text, root, &parseError, /*allowComments=*/true)) {
    errors.push_back(file + ": " + parseError);
    return false;
  }
  if (!root.is_object()) {
    errors.push_back(file + ": must be a JSON object of key to text, not " + std::string(root.type_name()));
    return false;
  }
  for (auto it = root.begin(); it != root.end(); ++it) {
    const Json& v = it.value();
    if (v.is_string()) {
      out[it.key()] = v.get<std::string>();
    } else if (v.is_number() || v.is_boolean()) {
      // The JSON text becomes the value: 30 is stored as "30" and true as "true".
      out[it.key()] = v.dump();
    } else {
      errors.push_back(file + ": " + JsonPointerSegment(it.key()) + ": a remote value is text, not " +
                       std::string(v.type_name()) + " (left out)");
    }
  }
  return true;
}

void RemoteValues::Apply(const RemoteReload& reload) {
  for (const std::string& line : reload.logged) LogError(line);
  // A refused reading ends here with its lines logged, the values unchanged and OnUpdated not
  // raised.
  if (!reload.taken) return;
  trace::Write("service", "RemoteValues.Reload", trace::Args().Add(static_cast<int>(reload.values.size())));
  RemoteValues::SetAll(reload.values);
}

void RemoteValues::ApplyFromService(Values values, std::vector<std::string> logged) {
  if (ReloadSource()) return;
  RemoteReload reload;
  reload.taken = true;
  reload.values = std::move(values);
  reload.logged = std::move(logged);
  // Set before Apply raises OnUpdated, so a listener that calls Poll cannot bring the file's
  // values back.
  S().fromService = true;
  if (ReloadRecorder()) ReloadRecorder()(Time::FrameCount(), reload);
  Apply(reload);
}

bool RemoteValues::Replaying() { return static_cast<bool>(ReloadSource()); }

void RemoteValues::SetReloadRecorder(std::function<void(int64_t frame, const RemoteReload&)> recorder) {
  ReloadRecorder() = std::move(recorder);
}

void RemoteValues::SetReloadSource(std::function<std::vector<RemoteReload>(int64_t frame)> source) {
  ReloadSource() = std::move(source);
}

void RemoteValues::Watch(std::string path) {
  Watched& w = S().watched;
  w = Watched{};
  // Set before the replay check, because Poll does nothing while the path is empty, even in a
  // replay.
  w.path = std::move(path);
  if (ReloadSource()) {
    Replay();
    return;
  }
  w.file = w.path;
  // The stamp is taken before the content is read, so a write landing in between shows up as a
  // change at the next Poll.
  Stamp(w.file, w.exists, w.stamp, w.size);
  Reload();
}

void RemoteValues::Poll() {
  Watched& w = S().watched;
  if (w.path.empty()) return;
  if (ReloadSource()) {
    Replay();
    return;
  }
  bool exists = false;
  std::filesystem::file_time_type stamp;
  uintmax_t size = 0;
  Stamp(w.file, exists, stamp, size);
  if (exists == w.exists && stamp == w.stamp && size == w.size) return;
  // Stored whether or not the reading succeeds, so a bad file is not read again each Poll, only
  // once it changes.
  w.exists = exists;
  w.stamp = stamp;
  w.size = size;
  Reload();
}

void RemoteValues::Reset() {
  S() = State{};
  // The event is not part of State, so its listeners are removed separately; they are not told
  // that the values went.
  OnUpdated().RemoveAllListeners();
}

}  // namespace engine::services
