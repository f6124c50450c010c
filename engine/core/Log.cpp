/*
 * Sends each message in turn to the terminal, the log file, the trace and the listeners. The sinks
 * come first, so a line is already written when a listener reacts to it, even by logging again.
 * All state is global to the process and has no lock.
 */
#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Trace.h"

namespace engine {
namespace {
struct ListenerEntry {
  int id;
  logging::Listener fn;
};
// Built on first use, so code that logs or registers while other statics are being initialised
// finds a ready list.
std::vector<ListenerEntry>& Listeners() {
  static std::vector<ListenerEntry> listeners;
  return listeners;
}
bool consoleEnabled = true;
bool verbose = true;
FILE* logFile = nullptr;
int nextId = 1;
int depth = 0;  // a listener that logs must not recurse forever
}  // namespace

void LogMessage(LogType type, std::string_view message) {
  const char* prefix = type == LogType::Log ? "" : type == LogType::Warning ? "warning: " : "error: ";
  if (consoleEnabled && (type != LogType::Log || verbose)) {
    FILE* sink = type == LogType::Log ? stdout : stderr;
    // The length is passed along because a string_view need not end in a null character.
    std::fprintf(sink, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    std::fflush(sink);
  }
  if (logFile) {
    // A full disk ends the file, never the game: the terminal and the trace still have the line.
    if (std::fprintf(logFile, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data()) < 0 ||
        std::fflush(logFile) != 0)
      logging::CloseFile();
  }
  // Indexed by the value of LogType, so the order must match the enum.
  static const char* kLevels[] = {"log", "warning", "error"};
  if (trace::Enabled()) {
    trace::Write("log", kLevels[static_cast<int>(type)], trace::Args().Add(std::string(message)));
  }
  // Counts nested notifications: a listener that logs every time is notified for the message and
  // two more inside it; the next one reaches the sinks but no listener.
  if (depth > 2) return;
  ++depth;
  // Copy: a listener may add or remove listeners.
  auto listeners = Listeners();
  // With the copy, a listener removed during the round still gets this line, and one added starts
  // with the next.
  for (auto& l : listeners) l.fn(type, message);
  // The count is checked first to avoid building a string nobody reads.
  if (logging::OnMessage().ListenerCount() > 0) logging::OnMessage().Invoke(type, std::string(message));
  --depth;
}

void Log(std::string_view message) { LogMessage(LogType::Log, message); }
void LogWarning(std::string_view message) { LogMessage(LogType::Warning, message); }
void LogError(std::string_view message) { LogMessage(LogType::Error, message); }

namespace logging {
Event<LogType, const std::string&>& OnMessage() {
  static Event<LogType, const std::string&> event;
  return event;
}
int AddListener(Listener listener) {
  // Ids are not reused, so removing one twice cannot hit another listener.
  int id = nextId++;
  Listeners().push_back({id, std::move(listener)});
  return id;
}
void RemoveListener(int id) {
  auto& l = Listeners();
  std::erase_if(l, [id](const ListenerEntry& e) { return e.id == id; });
}
void SetConsoleEnabled(bool enabled) { consoleEnabled = enabled; }
bool ConsoleEnabled() { return consoleEnabled; }
void SetVerbose(bool on) { verbose = on; }
bool Verbose() { return verbose; }
bool OpenFile(const std::string& path, std::string* error) {
  // The old file is closed before the new one is tried, so after a failure no file is being
  // written.
  CloseFile();
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write the log file '" + path + "': " + why;
    return false;
  };
  // Never through a link, never into a pipe or a device someone left in its place (a pipe without
  // a reader would block the start).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return fail(errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("it is not a regular file");
  }
  // Emptying waits until the file is known to be regular, which is why open was not given O_TRUNC.
  // Non-blocking mode was only needed for the open itself and is taken off again.
  if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    // Saved first, since close may overwrite errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    return fail(why);
  }
  // From here the stream owns the descriptor, and fclose in CloseFile closes both.
  logFile = ::fdopen(fd, "w");
  if (!logFile) {
    ::close(fd);
    return fail(std::strerror(errno));
  }
  return true;
}
void CloseFile() {
  if (logFile) std::fclose(logFile);
  // Cleared so that a second close does nothing and LogMessage skips the file.
  logFile = nullptr;
}
}  // namespace logging

}  // namespace engine
