/*
 * Works out the data folder afresh on each call, from the override, the environment and then the
 * home folder, and creates it when Path gets a result that differs from the one it last
 * remembered.
 */
#include "engine/data/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::mutex mutex;
std::string overridePath;
std::string createdPath;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}
}  // namespace

void DataFolder::SetOverride(std::string path) {
  std::lock_guard lock(mutex);
  overridePath = std::move(path);
}

std::string DataFolder::Resolve() {
  {
    std::lock_guard lock(mutex);
    if (!overridePath.empty()) return overridePath;
  }
  if (std::string dir = Env("SKYRAIL_DATA_DIR"); !dir.empty()) return dir;
  // Relative XDG paths are invalid by the XDG rules and ignored.
  if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') return xdg + "/skyrail";
  return HomeFolder() + "/.local/share/skyrail";
}

std::string DataFolder::Path() {
  // Resolve locks the same non-recursive mutex, so it has to return before the lock below is
  // taken.
  std::string path = Resolve();
  std::lock_guard lock(mutex);
  if (path != createdPath) {
    // Remembered before the attempt, so a failed creation is not retried or logged again until the
    // path changes.
    createdPath = path;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) LogError("data folder " + path + " cannot be created: " + ec.message());
  }
  return path;
}

}  // namespace engine
