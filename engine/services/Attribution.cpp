/*
 * Keeps one process-wide record of a developer key and of whether the start has happened. The
 * component's first frame moves its key into Start, where the first call wins: later ones return
 * before touching the stored key, until Reset clears both. An empty key still counts as started.
 */
#include "engine/services/Attribution.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/TypeBuilder.h"

namespace engine::services {
namespace {

struct State {
  std::string key;
  bool started = false;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void Attribution::Start(std::string devKey) {
  State& s = S();
  if (s.started) return;
  s.started = true;
  s.key = std::move(devKey);
  if (s.key.empty()) {
    LogWarning("Attribution: started without a developer key; installs are not attributed");
    trace::Write("service", "Attribution.Start", trace::Args().Add(false));
    return;
  }
  trace::Write("service", "Attribution.Start",
               trace::Args().Add(true).Add(Masked(s.key)).Add(static_cast<int>(s.key.size())));
}

bool Attribution::Started() { return S().started; }
bool Attribution::HasKey() { return !S().key.empty(); }
bool Attribution::KeyIs(std::string_view key) { return S().key == key; }

std::string Attribution::Masked(std::string_view key) {
  // A 15-character key gives only the stars; one of 16 shows 4 characters and hides 12.
  if (key.size() < 16) return "****";
  return "****" + std::string(key.substr(key.size() - 4));
}

void Attribution::Reset() { S() = State{}; }

void AttributionComponent::OnFirstFrame() {
  started_ = true;
  Attribution::Start(std::move(devKey_));
  // A moved-from string has an unspecified value, so it is emptied explicitly.
  devKey_.clear();
}

void RegisterServicesTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  TypeBuilder<AttributionComponent>("AttributionComponent").Base<Component>();
}

}  // namespace engine::services
