#include "engine/core/Log.h"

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
    std::fprintf(sink, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    std::fflush(sink);
  }
  if (logFile) {
    // A full disk ends the file, never the game: the terminal and the trace still have the line.
    if (std::fprintf(logFile, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data()) < 0 ||
        std::fflush(logFile) != 0)
      logging::CloseFile();
  }
  static const char* kLevels[] = {"log", "warning", "error"};
  if (trace::Enabled()) {
    trace::Write("log", kLevels[static_cast<int>(type)], trace::Args().Add(std::string(message)));
  }
  if (depth > 2) return;
  ++depth;
  // Copy: a listener may add or remove listeners.
  auto listeners = Listeners();
  for (auto& l : listeners) l.fn(type, message);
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
  CloseFile();
  logFile = std::fopen(path.c_str(), "w");
  if (!logFile && error) *error = "cannot write the log file '" + path + "': " + std::strerror(errno);
  return logFile != nullptr;
}
void CloseFile() {
  if (logFile) std::fclose(logFile);
  logFile = nullptr;
}
}  // namespace logging

}  // namespace engine
