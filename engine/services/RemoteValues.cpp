#include "engine/services/RemoteValues.h"

namespace engine::services {
namespace {
std::map<std::string, std::string, std::less<>>& Values() {
  static std::map<std::string, std::string, std::less<>> values;
  return values;
}
}  // namespace

std::string RemoteValues::GetValue(std::string_view key, std::string_view defaultValue) {
  auto it = Values().find(key);
  return it == Values().end() ? std::string(defaultValue) : it->second;
}

void RemoteValues::SetAll(std::map<std::string, std::string, std::less<>> values) {
  Values() = std::move(values);
  OnUpdated().Invoke();
}

const std::map<std::string, std::string, std::less<>>& RemoteValues::All() { return Values(); }

Event<>& RemoteValues::OnUpdated() {
  static Event<> updated{"RemoteValues.OnUpdated"};
  return updated;
}

void RemoteValues::Reset() {
  Values().clear();
  OnUpdated().RemoveAllListeners();
}

}  // namespace engine::services
