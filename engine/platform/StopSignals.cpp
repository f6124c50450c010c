/*
 * Turns stop signals into a polled flag; the handler only stores a volatile sig_atomic_t, as
 * little else is allowed there, and catching clears earlier requests.
 */
#include "engine/platform/StopSignals.h"

#include <csignal>

namespace engine {
namespace {
volatile std::sig_atomic_t stopSignal = 0;
void OnStopSignal(int) { stopSignal = 1; }
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
}  // namespace

void CatchStopSignals() {
  stopSignal = 0;
  for (int s : kSignals) std::signal(s, OnStopSignal);
}

void ReleaseStopSignals() {
  for (int s : kSignals) std::signal(s, SIG_DFL);
}

bool StopSignalled() { return stopSignal != 0; }

}  // namespace engine
