/*
 * Keeps one mode and one failure count for the whole process. A failure is counted and logged
 * before the mode is looked at, so the message is written even when the process then aborts.
 */
#include "engine/core/Check.h"

#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace engine::check {
namespace {
#ifdef NDEBUG
Mode mode = Mode::Log;
#else
Mode mode = Mode::Abort;
#endif
int failures = 0;
}  // namespace

Mode CurrentMode() { return mode; }
void SetMode(Mode m) { mode = m; }
int FailureCount() { return failures; }
void ResetFailureCount() { failures = 0; }

void Fail(const char* condition, std::string_view message, const char* file, int line) {
  ++failures;
  std::string text = "programmer error: ";
  text += message;
  text += " [";
  text += condition;
  text += "] at ";
  text += file;
  text += ':';
  text += std::to_string(line);
  LogError(text);
  if (mode == Mode::Abort) std::abort();
}

ScopedCheckLog::ScopedCheckLog() : previous_(mode) {
  mode = Mode::Log;
  failures = 0;
}
// Only the mode is restored; the failure count stays readable after the scope.
ScopedCheckLog::~ScopedCheckLog() { mode = previous_; }

}  // namespace engine::check
