// The handler behind Module::MarketingSDK::AnalyticsManager: builds the game's analytics events
// and hands them to the analytics client (engine/services/Analytics), which queues and uploads
// them. Level events carry their custom fields in a fixed order; design events are echoed to the
// log first. Every event sent also writes an "AnalyticsHandler.*" trace line with its fields and
// its id. It also stands for the SDK's tracking-consent listener: each of the four outcomes
// initialises the SDK (on an iPhone that is the only way it starts).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "game/marketing/AnalyticKeys.h"

namespace Module::MarketingSDK {

// A custom field's value: what the events carry.
using EventValue = std::variant<int, float, std::string, bool, AnalyticKeys::LevelType, AnalyticKeys::LevelResult,
                                AnalyticKeys::LevelDifficult>;
// A map of field name to value that keeps the order the fields were added in.
using EventParams = std::vector<std::pair<std::string, EventValue>>;
using AttributionParams = std::vector<std::pair<std::string, std::string>>;

class AnalyticsHandler {
 public:
  virtual ~AnalyticsHandler() = default;

  // The consent listener's outcomes, in slot order.
  virtual void OnTrackingNotDetermined();
  virtual void OnTrackingRestricted();
  virtual void OnTrackingDenied();
  virtual void OnTrackingAuthorized();

  bool IsActivated() const { return isActivated_; }
  void Initialize();
  void Deinitialize() { isActivated_ = false; }

  void SendLevelStartEvent(int levelNumber, const std::string& levelId, AnalyticKeys::LevelType levelType);
  // "level_progress" is `levelProgress` when given, otherwise 100.
  void SendLevelCompleteEvent(int levelNumber, const std::string& levelId, float levelTime,
                              AnalyticKeys::LevelResult levelResult, AnalyticKeys::LevelType levelType,
                              std::optional<int> levelProgress = std::nullopt);
  void SendLevelFailedEvent(int levelNumber, const std::string& levelId, float levelTime,
                            AnalyticKeys::LevelResult levelResult, AnalyticKeys::LevelType levelType,
                            std::optional<int> levelProgress = std::nullopt);
  void SendDesignEvent(const std::string& eventName, const EventParams& eventParams);
  void SendSessionStartEvent(int sessionNumber);
  // "time" is `time` rounded to 2 decimals, halves to even (SessionTimeText).
  void SendSessionFinishEvent(int sessionNumber, float time);

  // One log entry: "[Module.Analytics] Send event name = NAME.\n" and a "key=value;\n" line per
  // parameter; with no map, the first line alone.
  static void DebugLogEvent(const std::string& eventName, const EventParams* eventParams);
  static std::string DebugLogText(const std::string& eventName, const EventParams* eventParams);
  // Every value as its text, keys and order unchanged.
  static AttributionParams ToAttributionFormat(const EventParams& source);

  // A value's text: whole numbers in decimal, floats in the shortest form that reads back ("59",
  // "0.12"), enumerations by name, booleans "True"/"False". The device's number format is this
  // one, whatever the machine's locale.
  static std::string ValueText(const EventValue& value);
  // `time` rounded to 2 decimals with halves to even, as text: 0.125 -> "0.12", 0.375 -> "0.38",
  // 2.5 -> "2.5", 3 -> "3".
  static std::string SessionTimeText(float time);

 private:
  void InitialiseSdk();
  void SendLevelEnd(std::string_view status, std::string_view traceName, int levelNumber, const std::string& levelId,
                    float levelTime, AnalyticKeys::LevelResult levelResult, AnalyticKeys::LevelType levelType,
                    std::optional<int> levelProgress);
  void SendProgression(std::string_view status, std::string_view traceName, const std::string& levelId,
                       const EventParams& fields);

  bool isActivated_ = false;
};

}  // namespace Module::MarketingSDK
