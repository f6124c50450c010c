// The attribution service's stand-in: the SDK's component takes the developer key before it starts
// and hands it to the service, which records it. The key is a secret: it is kept in memory only,
// never logged, traced or written anywhere; the trace shows it masked (Masked).
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine::services {

class Attribution {
 public:
  // The SDK starts with `devKey` (empty: it starts without one, and attributes nothing).
  static void Start(std::string devKey);
  static bool Started();
  static bool HasKey();
  // Tests compare a key without it ever being shown.
  static bool KeyIs(std::string_view key);
  // "****" and, for a key of 16 characters or more, its last four: enough to tell two keys apart.
  static std::string Masked(std::string_view key);
  static void Reset();
};

// The SDK's component. Its key is set by code before its first frame, when it starts; it is no
// serialised field, so no scene or template of the engine's holds one.
class AttributionComponent : public Component {
 public:
  void SetDevKey(std::string key) { devKey_ = std::move(key); }
  bool Started() const { return started_; }
  void OnFirstFrame() override;

 private:
  std::string devKey_;
  bool started_ = false;
};

// The services' component types.
void RegisterServicesTypes();

}  // namespace engine::services
