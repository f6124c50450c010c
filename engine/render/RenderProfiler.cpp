/*
 * Collects timed samples for the running frame and publishes them by copy when it ends, so readers
 * see only finished numbers. Open scopes sit on a stack, so they must close in reverse order.
 */
#include "engine/render/RenderProfiler.h"

namespace engine {

void RenderProfiler::BeginFrame() {
  samples_.clear();
  stack_.clear();
  current_ = {};
}

void RenderProfiler::EndFrame() {
  while (!stack_.empty()) EndScope();
  last_ = samples_;
  lastCounters_ = current_;
}

// A repeated name shares one sample: runs of 2 ms and 3 ms give 5 ms with 2 calls.
void RenderProfiler::BeginScope(std::string_view name) {
  size_t index = samples_.size();
  for (size_t i = 0; i < samples_.size(); ++i) {
    if (samples_[i].name == name) {
      index = i;
      break;
    }
  }
  if (index == samples_.size()) samples_.push_back({std::string(name), 0, 0});
  stack_.push_back({index, Clock::now()});
}

void RenderProfiler::EndScope() {
  if (stack_.empty()) return;
  Open o = stack_.back();
  stack_.pop_back();
  ProfileSample& s = samples_[o.index];
  s.milliseconds += std::chrono::duration<double, std::milli>(Clock::now() - o.start).count();
  ++s.calls;
}

double RenderProfiler::Milliseconds(std::string_view name) const {
  for (const ProfileSample& s : last_)
    if (s.name == name) return s.milliseconds;
  return 0;
}

}  // namespace engine
