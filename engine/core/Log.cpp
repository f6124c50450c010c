/*
 * Sends each message to the console, then the trace, then the listeners and the event. The
 * listener list and the console switch are shared by the whole process; turning the console off
 * leaves the trace and the listeners working.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <vector>

#include "engine/core/Trace.h"

namespace engine {
namespace {
struct ListenerEntry {
  int id;
  logging::Listener fn;
};
// A function-local static is built on first use, so listeners can be added while other globals are
// still being constructed.
std::vector<ListenerEntry>& Listeners() {
  static std::vector<ListenerEntry> listeners;
  return listeners;
}
bool consoleEnabled = true;
int nextId = 1;
int depth = 0;  // a listener that logs must not recurse forever
}  // namespace

void LogMessage(LogType type, std::string_view message) {
  if (consoleEnabled) {
    FILE* sink = type == LogType::Log ? stdout : stderr;
    const char* prefix = type == LogType::Log ? "" : type == LogType::Warning ? "warning: " : "error: ";
    // A string_view need not end in a null character, so its length is passed along.
    std::fprintf(sink, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    std::fflush(sink);
  }
  // Indexed by the LogType value, so the order must match the enum.
  static const char* kLevels[] = {"log", "warning", "error"};
  if (trace::Enabled()) {
    trace::Write("log", kLevels[static_cast<int>(type)], trace::Args().Add(std::string(message)));
  }
  // Three nested levels notify listeners; a fourth still reaches the console and trace but stops
  // here.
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
}  // namespace logging

}  // namespace engine
