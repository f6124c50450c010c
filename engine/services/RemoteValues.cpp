#include "engine/services/RemoteValues.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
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
  Watched watched;
};

State& S() {
  static State s;
  return s;
}

// Reads and applies the watched file; reports its problems unless they are the ones reported last.
void Reload() {
  State& s = S();
  std::vector<std::string> errors;
  Values fresh;
  bool ok = true;
  if (s.watched.exists) {
    std::ifstream in(s.watched.path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      errors.push_back(s.watched.path + ": cannot be read");
      ok = false;
    } else {
      ok = RemoteValues::Parse(text.str(), s.watched.path, fresh, errors);
    }
  }
  std::string report;
  for (const std::string& e : errors) report += (report.empty() ? "" : "\n") + e;
  if (!report.empty() && report != s.watched.lastReport) {
    for (const std::string& e : errors)
      LogError(e + (ok ? "" : s.values.empty() ? " (the defaults are used)" : " (the last good values stay)"));
  }
  s.watched.lastReport = report;
  if (!ok) return;
  trace::Write("service", "RemoteValues.Reload", trace::Args().Add(static_cast<int>(fresh.size())));
  RemoteValues::SetAll(std::move(fresh));
}

bool Stamp(const std::filesystem::path& path, bool& exists, std::filesystem::file_time_type& stamp, uintmax_t& size) {
  std::error_code ec;
  exists = std::filesystem::is_regular_file(path, ec);
  stamp = exists ? std::filesystem::last_write_time(path, ec) : std::filesystem::file_time_type{};
  size = exists ? std::filesystem::file_size(path, ec) : 0;
  return !ec;
}

}  // namespace

std::string RemoteValues::GetValue(std::string_view key, std::string_view defaultValue) {
  auto it = S().values.find(key);
  return it == S().values.end() ? std::string(defaultValue) : it->second;
}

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
      out[it.key()] = v.dump();
    } else {
      errors.push_back(file + ": " + JsonPointerSegment(it.key()) + ": a remote value is text, not " +
                       std::string(v.type_name()) + " (left out)");
    }
  }
  return true;
}

void RemoteValues::Watch(std::string path) {
  Watched& w = S().watched;
  w = Watched{};
  w.path = std::move(path);
  w.file = w.path;
  Stamp(w.file, w.exists, w.stamp, w.size);
  Reload();
}

void RemoteValues::Poll() {
  Watched& w = S().watched;
  if (w.path.empty()) return;
  bool exists = false;
  std::filesystem::file_time_type stamp;
  uintmax_t size = 0;
  Stamp(w.file, exists, stamp, size);
  if (exists == w.exists && stamp == w.stamp && size == w.size) return;
  w.exists = exists;
  w.stamp = stamp;
  w.size = size;
  Reload();
}

void RemoteValues::Reset() {
  S() = State{};
  OnUpdated().RemoveAllListeners();
}

}  // namespace engine::services
