#include "engine/render/RenderProfiler.h"

#include "engine/render/Gl.h"

namespace engine {

void RenderProfiler::BeginFrame() {
  samples_.clear();
  stack_.clear();
  current_ = {};
  driverMs_ = 0;
}

void RenderProfiler::EndFrame() {
  while (!stack_.empty()) EndScope();
  last_ = samples_;
  lastCounters_ = current_;
  lastDriverMs_ = driverMs_;
}

void RenderProfiler::BeginScope(std::string_view name) {
  if (finishScopes_) glFinish();
  size_t index = samples_.size();
  for (size_t i = 0; i < samples_.size(); ++i) {
    if (samples_[i].name == name) {
      index = i;
      break;
    }
  }
  if (index == samples_.size()) samples_.push_back({std::string(name), 0, 0});
  // A scope inside one of the same name (a pass running a command buffer named after it) is
  // already timed by the outer one.
  bool nested = false;
  for (const Open& o : stack_) nested = nested || o.index == index;
  stack_.push_back({index, Clock::now(), nested});
}

void RenderProfiler::EndScope() {
  if (stack_.empty()) return;
  if (finishScopes_) glFinish();
  Open o = stack_.back();
  stack_.pop_back();
  if (o.nested) return;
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
