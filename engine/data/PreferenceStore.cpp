#include "engine/data/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/DataFile.h"
#include "engine/data/DataFolder.h"
#include "engine/data/JsonText.h"

namespace engine {
namespace {
using Value = std::variant<int, float, std::string>;

// Main thread only, like the rest of the engine: no lock, and none implied.
struct Store {
  std::map<std::string, Value, std::less<>> values;
  std::string path;  // empty: the data folder's prefs.json
  bool loaded = false;
  bool dirty = false;    // changed since the file was last written
  bool synced = true;    // what was last written has reached the device
  std::string lastError;  // the last flush's failure
  int failedSaves = 0;
  void (*beforeRename)() = nullptr;
};

Store& TheStore() {
  static Store store;
  return store;
}

std::string FilePath(const Store& s) { return s.path.empty() ? DataFolder::Path() + "/prefs.json" : s.path; }

// A name beside `file` that is free: file.corrupt-<unix time>, with -2, -3... when taken.
std::string AsideName(const std::string& file) {
  const std::string base = file + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string aside = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found; ++n)
    aside = base + "-" + std::to_string(n);
  return aside;
}

// Renames a broken file aside so nothing the player had is destroyed, then starts empty. A rename
// moves the entry itself, whatever it is (a FIFO, a link to a device): nothing is followed.
void SetAside(Store& s, const std::string& file, const std::string& reason) {
  s.values.clear();
  std::string aside = AsideName(file);
  if (std::rename(file.c_str(), aside.c_str()) != 0) {
    LogWarning("prefs: " + file + " is unreadable (" + reason + ") and cannot be set aside (" + std::strerror(errno) +
               "); starting with empty preferences");
    return;
  }
  LogWarning("prefs: " + file + " is unreadable (" + reason + "); kept as " + aside +
             ", starting with empty preferences");
}

// A copy of the file as it was, when some of its keys were dropped: the player's data stays whole.
void CopyAside(const std::string& file, const std::string& text) {
  std::string aside = AsideName(file);
  int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (fd >= 0) ok = (::close(fd) == 0) && ok;
  if (ok) {
    LogWarning("prefs: " + file + " as it was is kept as " + aside);
  } else {
    if (fd >= 0) ::unlink(aside.c_str());
    LogWarning("prefs: " + file + " as it was cannot be kept aside (" + std::strerror(errno) + ")");
  }
}

// A value as the warning shows it: short, whatever the file holds.
std::string Shown(const Json& j) {
  std::string text = j.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// `clamped` is set when an integer lay beyond the int range and was read as the limit.
bool ReadValue(const Json& j, Value& out, bool& clamped) {
  clamped = false;
  if (j.is_number_float()) {
    float f = 0.0f;
    if (!DoubleToFloat(j.get<double>(), f) || !std::isfinite(f)) return false;
    out = f;
    return true;
  }
  if (j.is_number_integer()) {
    // A save edited by hand or written elsewhere may hold a wider number: it is still a number of
    // this key, so it reads as the nearest int rather than costing the whole store.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > static_cast<uint64_t>(INT_MAX) : j.get<int64_t>() > INT_MAX) {
      out = INT_MAX;
      clamped = true;
    } else if (!j.is_number_unsigned() && j.get<int64_t>() < INT_MIN) {
      out = INT_MIN;
      clamped = true;
    } else {
      out = static_cast<int>(j.get<int64_t>());
    }
    return true;
  }
  if (j.is_string()) {
    out = j.get<std::string>();
    return true;
  }
  return false;
}

void LoadFile(Store& s) {
  s.loaded = true;
  s.values.clear();
  s.dirty = false;
  s.synced = true;
  std::string file = FilePath(s);
  std::string text, error;
  switch (ReadDataFile(file, text, &error)) {
    case DataFileRead::Missing: return;
    case DataFileRead::Refused: return SetAside(s, file, error.substr(std::min(error.size(), file.size() + 1)));
    case DataFileRead::Ok: break;
  }
  Json json;
  if (!ParseJson(text, json, &error)) return SetAside(s, file, error);
  if (!json.is_object()) return SetAside(s, file, "expected an object of keys");
  bool dropped = false;
  for (auto it = json.begin(); it != json.end(); ++it) {
    Value v;
    bool clamped = false;
    if (!ReadValue(it.value(), v, clamped)) {
      // Only this key is lost: it reads as its default wherever the game asks for it.
      LogWarning("prefs: " + file + ": /" + it.key() + " holds " + Shown(it.value()) +
                 ", not an int, a float or a string; it reads as its default");
      dropped = true;
      continue;
    }
    if (clamped) {
      LogWarning("prefs: " + file + ": /" + it.key() + " holds " + it.value().dump() +
                 ", beyond the int range; it reads as " + std::to_string(std::get<int>(v)));
      s.dirty = true;
    }
    s.values.insert_or_assign(it.key(), std::move(v));
  }
  if (dropped) {
    CopyAside(file, text);
    s.dirty = true;
  }
}

Store& Loaded() {
  Store& s = TheStore();
  if (!s.loaded) LoadFile(s);
  return s;
}

std::string Serialise(const Store& s) {
  std::string out = "{";
  for (const auto& [key, value] : s.values) {
    // A length of 1 means only the opening brace is there, so the first pair gets no comma.
    if (out.size() > 1) out += ',';
    AppendJsonString(out, key);
    out += ':';
    if (const int* i = std::get_if<int>(&value))
      out += std::to_string(*i);
    else if (const float* f = std::get_if<float>(&value))
      AppendFloat(out, *f);
    else
      AppendJsonString(out, std::get<std::string>(value));
  }
  out += "}\n";
  return out;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | flags);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

template <class T>
void Set(std::string_view key, T value) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(std::string(key), Value(value));
    s.dirty = true;
  } else if (const T* old = std::get_if<T>(&it->second); !old || !(*old == value)) {
    it->second = Value(value);
    s.dirty = true;
  }
  trace::Write("pref", key, trace::Args().Add(value));
}

template <class T>
T Get(std::string_view key, T defaultValue) {
  Store& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  const T* v = std::get_if<T>(&it->second);
  return v ? *v : defaultValue;
}

// Records a failed flush: logged each time, counted, and kept as the last result.
bool Failed(Store& s, std::string reason) {
  s.lastError = std::move(reason);
  ++s.failedSaves;
  LogError("prefs: " + s.lastError);
  return false;
}
}  // namespace

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // JSON has no number for infinity or NaN, so one stored here could not be read back from the
  // file.
  if (!std::isfinite(value)) {
    LogWarning("prefs: " + std::string(key) + " not set: a float preference must be finite");
    return;
  }
  Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

int PreferenceStore::GetInt(std::string_view key, int defaultValue) { return Get(key, defaultValue); }
float PreferenceStore::GetFloat(std::string_view key, float defaultValue) { return Get(key, defaultValue); }
std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
  return Get(key, std::string(defaultValue));
}

bool PreferenceStore::HasKey(std::string_view key) { return Loaded().values.contains(key); }

void PreferenceStore::DeleteKey(std::string_view key) {
  Store& s = Loaded();
  if (auto it = s.values.find(key); it != s.values.end()) {
    s.values.erase(it);
    s.dirty = true;
  }
  trace::Write("pref", key, trace::Args().AddRaw("null"));
}

void PreferenceStore::DeleteAll() {
  Store& s = Loaded();
  s.values.clear();
  s.dirty = true;
  trace::Write("pref_delete_all", "");
}

bool PreferenceStore::Flush(FlushMode mode) {
  Store& s = Loaded();
  const bool durable = mode == FlushMode::Durable;
  // Written already: nothing to do, but a durable flush brings an earlier quick one to the device.
  if (!s.dirty && s.lastError.empty() && (s.synced || !durable)) return true;
  std::string file = FilePath(s);
  std::filesystem::path folder = std::filesystem::path(file).parent_path();
  if (folder.empty()) folder = std::filesystem::current_path();
  if (!s.dirty && s.lastError.empty()) {
    SyncPath(file, 0);
    SyncPath(folder.string(), O_DIRECTORY);
    s.synced = true;
    return true;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);

  // Same folder as the store, so the rename cannot cross file systems. Made fresh: a stale file or
  // a link left at that name is removed first (the link, never what it points to), and O_EXCL with
  // O_NOFOLLOW refuses anything that appears there meanwhile.
  std::string temp = file + ".tmp";
  std::string data = Serialise(s);
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM) {
    return Failed(s, "cannot write " + temp + ": " + std::strerror(errno));
  }
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const bool inTheWay = errno == EEXIST;
    return Failed(s, "cannot write " + temp + ": " +
                         (inTheWay ? std::string("a folder or other entry of that name is in the way") : std::strerror(errno)));
  }
  bool ok = WriteAll(fd, data) && (!durable || ::fsync(fd) == 0);
  int writeErrno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    writeErrno = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return Failed(s, "cannot write " + temp + ": " + std::strerror(writeErrno));
  }
  if (s.beforeRename) s.beforeRename();
  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    std::string reason = "cannot replace " + file + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return Failed(s, std::move(reason));
  }
  if (durable) SyncPath(folder.string(), O_DIRECTORY);
  s.dirty = false;
  s.synced = durable;
  s.lastError.clear();
  return true;
}

const std::string& PreferenceStore::LastSaveError() { return TheStore().lastError; }
int PreferenceStore::FailedSaves() { return TheStore().failedSaves; }

void PreferenceStore::SetPath(std::string path) {
  Store& s = TheStore();
  s.path = std::move(path);
  s.values.clear();
  s.loaded = false;
  s.lastError.clear();
  s.failedSaves = 0;
}

void PreferenceStore::Load(std::string path) {
  SetPath(std::move(path));
  LoadFile(TheStore());
}

std::string PreferenceStore::Path() { return FilePath(TheStore()); }

bool PreferenceStore::ApplyAssignment(std::string_view assignment, std::string* error) {
  auto fail = [&](std::string reason) {
    if (error) *error = "--set-pref " + std::string(assignment) + ": " + reason;
    return false;
  };
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) return fail("expected KEY=VALUE, KEY=VALUE:int or KEY:int=VALUE (also :float, :string)");
  std::string_view key = assignment.substr(0, eq);
  std::string_view value = assignment.substr(eq + 1);
  if (key.empty()) return fail("the key is empty");
  std::string_view type = "string";
  // The type may also follow the key ("Money:int=5"); then the value is taken whole.
  bool typedKey = false;
  if (size_t colon = key.rfind(':'); colon != std::string_view::npos) {
    std::string_view suffix = key.substr(colon + 1);
    if (suffix == "int" || suffix == "float" || suffix == "string") {
      type = suffix;
      key = key.substr(0, colon);
      typedKey = true;
      if (key.empty()) return fail("the key is empty");
    }
  }
  if (size_t colon = value.rfind(':'); !typedKey && colon != std::string_view::npos) {
    std::string_view suffix = value.substr(colon + 1);
    if (suffix == "int" || suffix == "float" || suffix == "string") {
      type = suffix;
      value = value.substr(0, colon);
    }
  }
  // Built by appending: g++ 12 at -O3 warns falsely on "'" + std::string(...).
  std::string quoted = "'";
  quoted += value;
  quoted += "'";
  const char* begin = value.data();
  const char* end = value.data() + value.size();
  if (type == "int") {
    int n = 0;
    auto [p, ec] = std::from_chars(begin, end, n);
    if (value.empty() || ec != std::errc() || p != end) return fail(quoted + " is not an int");
    SetInt(key, n);
  } else if (type == "float") {
    float f = 0.0f;
    auto [p, ec] = std::from_chars(begin, end, f);
    if (value.empty() || ec != std::errc() || p != end || !std::isfinite(f))
      return fail(quoted + " is not a float");
    SetFloat(key, f);
  } else {
    SetString(key, value);
  }
  return true;
}

void PreferenceStore::SetBeforeRenameHook(void (*hook)()) { TheStore().beforeRename = hook; }

}  // namespace engine
