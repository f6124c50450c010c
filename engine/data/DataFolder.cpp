/*
 * Picks the saved-data folder, creates it and holds the lock that keeps a second game off it.
 * Lock() calls Path(), which calls Resolve(), and each takes the mutex itself. The mutex is not
 * recursive, so the inner call has to return before the outer one locks.
 */
#include "engine/data/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
// -1 while no lock is held; lockedPath means something only once this is set.
int lockFd = -1;
std::string lockedPath;

// Unset and empty variables look alike, so an empty one falls through to the next rule.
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
  // Used as it stands, while the two rules below append their own subfolder.
  if (std::string dir = Env("SKYRAIL_DATA_DIR"); !dir.empty()) return dir;
  // Relative XDG paths are invalid by the XDG rules and ignored.
  if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') return xdg + "/skyrail";
  return HomeFolder() + "/.local/share/skyrail";
}

std::string DataFolder::Path() {
  std::string path = Resolve();
  std::lock_guard lock(mutex);
  // Remembered before the attempt, so a failing folder is not retried and logged again until the
  // path changes.
  if (path != createdPath) {
    createdPath = path;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) LogError("data folder " + path + " cannot be created: " + ec.message());
  }
  return path;
}

bool DataFolder::Lock(std::string* error) {
  const std::string folder = Path();
  std::lock_guard lock(mutex);
  // flock belongs to the open file, so opening it again here would collide with our own lock.
  if (lockFd >= 0 && lockedPath == folder) return true;
  const std::string file = folder + "/skyrail.lock";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // flock needs no write access, so a read-only lock file still serves.
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    LogWarning("data folder " + folder + " cannot be locked (" + std::strerror(errno) +
               "): another game on it would not be noticed");
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first because pread and close may overwrite errno.
    const int why = errno;
    char pid[32] = {};
    ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    ::close(fd);
    std::string holder = n > 0 ? std::string(pid, static_cast<size_t>(n)) : std::string();
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    // Only EWOULDBLOCK means another holder; other failures let the game start unlocked.
    if (why != EWOULDBLOCK) {
      LogWarning("data folder " + folder + " cannot be locked (" + std::strerror(why) +
                 "): another game on it would not be noticed");
      return true;
    }
    if (error)
      *error = "another game" + (holder.empty() ? std::string() : " (process " + holder + ")") +
               " is using the data folder " + folder + "; one game per data folder";
    return false;
  }
  // Who holds it, for the message the next one gets.
  const std::string pid = std::to_string(static_cast<long long>(::getpid())) + "\n";
  // A read-only lock file takes no pid; the lock holds all the same.
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  // The old lock goes only after the new one is held, so a refused switch keeps it.
  if (lockFd >= 0) ::close(lockFd);
  lockFd = fd;
  lockedPath = folder;
  return true;
}

}  // namespace engine
