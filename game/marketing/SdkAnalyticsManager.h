// Module::MarketingSDK::AnalyticsManager: the process-wide owner of the one AnalyticsHandler. The
// game manager's first frame calls Initialize; nothing in the game calls Deinitialize.
#pragma once

#include <memory>

#include "game/marketing/AnalyticsHandler.h"

namespace Module::MarketingSDK {

class AnalyticsManager {
 public:
  // Null until Initialize.
  static AnalyticsHandler* Analytics() { return handler_.get(); }
  // Makes the handler (once: a second call keeps it) and initialises it.
  static void Initialize();
  static void Deinitialize();
  // Tests: no handler.
  static void Reset() { handler_.reset(); }

 private:
  static inline std::unique_ptr<AnalyticsHandler> handler_;
};

}  // namespace Module::MarketingSDK
