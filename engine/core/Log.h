// The engine's log: three severities, standard output and error as sinks, and a notification
// that components (the debug log recorder, the trace) can listen to.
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
}  // namespace logging

}  // namespace engine
