// The engine's log: three severities; the terminal (warnings and errors on standard error, ordinary
// lines on standard output only when asked for), an optional log file that takes every line, and a
// notification that components (the debug log recorder, the trace) can listen to.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine {

enum class LogType { Log = 0, Warning = 1, Error = 2 };

void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogMessage(LogType type, std::string_view message);

namespace logging {
// Listeners get every line after it reached the sinks. Returns an id for RemoveListener.
using Listener = std::function<void(LogType, std::string_view message)>;
int AddListener(Listener listener);
void RemoveListener(int id);
// The same notification as an event, for components: a member listener bound to a component is
// dropped when the component dies.
Event<LogType, const std::string&>& OnMessage();
// Tests silence the standard sinks; listeners still hear every line.
void SetConsoleEnabled(bool enabled);
bool ConsoleEnabled();
// Ordinary lines (LogType::Log) reach standard output only when verbose (the default); warnings and
// errors always reach standard error. The game turns it off unless --verbose.
void SetVerbose(bool verbose);
bool Verbose();
// Every line of every severity is also written to `path` (made anew; "warning: " and "error: "
// prefixes as on the terminal) until CloseFile. False with the reason in *error when it cannot be
// opened; the terminal is unaffected. A line that cannot be written closes the file quietly.
bool OpenFile(const std::string& path, std::string* error);
void CloseFile();
}  // namespace logging

}  // namespace engine
