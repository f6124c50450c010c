// The programmer-error channel. A call that breaks the engine's contract (code misusing it, not bad
// data) is logged with the broken condition, the file and the line, and the caller goes on with a
// safe value. Debug builds stop at the first one so the mistake is found where it happens; tests
// that provoke one on purpose switch to logging with ScopedCheckLog.
#pragma once

#include <string_view>

namespace engine::check {

enum class Mode { Abort, Log };

// Abort in debug builds, Log in release builds.
Mode CurrentMode();
void SetMode(Mode mode);
// How many checks failed since the start (or the last reset), for tests.
int FailureCount();
void ResetFailureCount();

// Logs "programmer error: <message> [<condition>] at <file>:<line>" and aborts in Abort mode.
void Fail(const char* condition, std::string_view message, const char* file, int line);

// Log mode for the life of the scope; the failure count starts at zero.
class ScopedCheckLog {
 public:
  ScopedCheckLog();
  ~ScopedCheckLog();
  ScopedCheckLog(const ScopedCheckLog&) = delete;
  ScopedCheckLog& operator=(const ScopedCheckLog&) = delete;

 private:
  Mode previous_;
};

}  // namespace engine::check

// True when the condition holds; otherwise reports it and is false:
//   if (!SKYRAIL_CHECK(component.Object(), "StartRoutine on a component not attached")) return {};
#define SKYRAIL_CHECK(condition, message) \
  (static_cast<bool>(condition) ? true : (::engine::check::Fail(#condition, (message), __FILE__, __LINE__), false))

// Reports and returns the given value (nothing for void functions) when the condition fails.
#define SKYRAIL_CHECK_OR_RETURN(condition, message, ...) \
  do {                                                   \
    if (!SKYRAIL_CHECK(condition, message)) return __VA_ARGS__; \
  } while (false)
