#include "engine/platform/HeadlessBackend.h"

#include <csignal>

namespace engine {
namespace {

// Ctrl-C or a kill ends an unbounded headless run the normal way, with OnApplicationQuit.
volatile std::sig_atomic_t stopSignal = 0;
void OnStopSignal(int) { stopSignal = 1; }

}  // namespace

bool HeadlessBackend::Create(const BackendConfig& config, std::string* error) {
  if (config.width <= 0 || config.height <= 0) {
    if (error) *error = "the screen size must be positive";
    return false;
  }
  width_ = config.width;
  height_ = config.height;
  stopSignal = 0;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  return true;
}

void HeadlessBackend::Shutdown() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

void HeadlessBackend::PollEvents(InputState& input, PlatformEvents& events) {
  (void)input;
  if (stopSignal) events.QuitRequested();
}

}  // namespace engine
