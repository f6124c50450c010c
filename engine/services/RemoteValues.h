// Remote configuration values: text by key, with the caller's default when the key is absent.
// Fresh values (a reload of the file, or a test setting them) raise OnUpdated.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine::services {

class RemoteValues {
 public:
  static std::string GetValue(std::string_view key, std::string_view defaultValue);
  // Replaces every value, then raises OnUpdated.
  static void SetAll(std::map<std::string, std::string, std::less<>> values);
  static const std::map<std::string, std::string, std::less<>>& All();
  static Event<>& OnUpdated();
  // No values, no listeners.
  static void Reset();
};

}  // namespace engine::services
