/*
 * Builds analytics events as ordered lists of typed fields and sends each list two ways: as plain
 * text to the analytics service and as typed JSON to the trace. Level events go through one
 * progression path and session events through the design event path. Both send first, because the
 * id the service returns is part of the trace line. The service is started by Initialize, or on an
 * iPhone by whichever tracking consent callback arrives.
 */
#include "game/marketing/AnalyticsHandler.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/JsonText.h"
#include "engine/platform/Application.h"
#include "engine/services/Analytics.h"

namespace Module::MarketingSDK {
namespace {

using engine::services::Analytics;

// Gives the shortest text that reads back as the same float, so 0.1f becomes 0.1 and not a long
// tail of digits. The special values are spelled by hand because to_chars would write nan and inf.
std::string FloatText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// The fields as a JSON object for the trace, values typed.
std::string FieldsJson(const EventParams& params) {
  std::string out = "{";
  for (size_t i = 0; i < params.size(); ++i) {
    if (i) out += ',';
    engine::AppendJsonString(out, params[i].first);
    out += ':';
    std::visit(
        [&out](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>) {
            out += std::to_string(v);
          } else if constexpr (std::is_same_v<T, float>) {
            engine::AppendFloat(out, v);
          } else if constexpr (std::is_same_v<T, bool>) {
            out += v ? "true" : "false";
          } else if constexpr (std::is_same_v<T, std::string>) {
            engine::AppendJsonString(out, v);
          } else {
            // What remains are the enumerations, written by name. A new alternative in EventValue
            // needs either a Name overload or a branch of its own, here and in ValueText.
            engine::AppendJsonString(out, AnalyticKeys::Name(v));
          }
        },
        params[i].second);
  }
  return out + "}";
}

// Keeps the order of the fields and turns each value into text with ValueText, so the service and
// the debug log show the same spelling.
Analytics::Fields WireFields(const EventParams& params) {
  Analytics::Fields out;
  out.reserve(params.size());
  for (const auto& [key, value] : params) out.emplace_back(key, AnalyticsHandler::ValueText(value));
  return out;
}

}  // namespace

// All four consent outcomes start the SDK; on an iPhone Initialize leaves the start to them.
void AnalyticsHandler::OnTrackingNotDetermined() { InitialiseSdk(); }
void AnalyticsHandler::OnTrackingRestricted() { InitialiseSdk(); }
void AnalyticsHandler::OnTrackingDenied() { InitialiseSdk(); }
void AnalyticsHandler::OnTrackingAuthorized() { InitialiseSdk(); }

void AnalyticsHandler::InitialiseSdk() { Analytics::Start(); }

void AnalyticsHandler::Initialize() {
  if (isActivated_) return;
  // On an iPhone the consent prompt's outcome starts the SDK.
  if (engine::Application::Platform() != engine::RuntimePlatform::IPhone) InitialiseSdk();
  // Set on an iPhone as well, where it means that Initialize has run and not that the SDK has
  // started.
  isActivated_ = true;
}

std::string AnalyticsHandler::ValueText(const EventValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int>) {
          return std::to_string(v);
        } else if constexpr (std::is_same_v<T, float>) {
          return FloatText(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          // Capitalised on the wire, unlike the lower-case JSON literals in the trace.
          return v ? "True" : "False";
        } else if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else {
          return std::string(AnalyticKeys::Name(v));
        }
      },
      value);
}

std::string AnalyticsHandler::SessionTimeText(float time) {
  if (!std::isfinite(time)) return FloatText(time);
  // A float times 100 is exact in a double (24 + 7 bits), so the halves are found exactly.
  const double hundredths = static_cast<double>(time) * 100.0;
  if (std::fabs(hundredths) >= 9.0e15) return FloatText(time);  // whole already, far beyond the decimals
  const double rounded = std::nearbyint(hundredths);  // the default mode: halves to even
  long long n = static_cast<long long>(rounded);
  const bool negative = n < 0;
  // The sign is set aside because integer division would lose it: -0.5 is -50 hundredths, and -50
  // / 100 is 0. A tiny negative such as -0.001 rounds to zero and is written without a sign.
  if (negative) n = -n;
  std::string out = (negative ? "-" : "") + std::to_string(n / 100);
  const int cents = static_cast<int>(n % 100);
  if (cents != 0) {
    char buf[4];
    // The padding keeps the place value: 5 hundredths must read .05, not .5. The next step then
    // shortens 50 to 5 but leaves 05 alone.
    std::snprintf(buf, sizeof buf, "%02d", cents);
    std::string decimals = buf;
    if (decimals.back() == '0') decimals.pop_back();
    out += "." + decimals;
  }
  return out;
}

std::string AnalyticsHandler::DebugLogText(const std::string& eventName, const EventParams* eventParams) {
  std::string text = "[Module.Analytics] Send event name = " + eventName + ".\n";
  // A null list gives just the heading line; otherwise one key=value; line follows per field.
  if (eventParams) {
    for (const auto& [key, value] : *eventParams) text += key + "=" + ValueText(value) + ";\n";
  }
  return text;
}

void AnalyticsHandler::DebugLogEvent(const std::string& eventName, const EventParams* eventParams) {
  engine::Log(DebugLogText(eventName, eventParams));
}

AttributionParams AnalyticsHandler::ToAttributionFormat(const EventParams& source) {
  AttributionParams out;
  out.reserve(source.size());
  for (const auto& [key, value] : source) out.emplace_back(key, ValueText(value));
  return out;
}

void AnalyticsHandler::SendProgression(std::string_view status, std::string_view traceName, const std::string& levelId,
                                       const EventParams& fields) {
  std::string id = Analytics::Progression(status, "World", levelId, "Phase", WireFields(fields));
  // The level id is escaped because this array goes into the trace as raw JSON; the two fixed
  // names need no escaping.
  std::string names = "[\"World\",";
  engine::AppendJsonString(names, levelId);
  names += ",\"Phase\"]";
  engine::trace::Write("analytics", traceName, engine::trace::Args().AddRaw(FieldsJson(fields)).AddRaw(names).Add(id));
}

void AnalyticsHandler::SendLevelStartEvent(int levelNumber, const std::string& levelId,
                                           AnalyticKeys::LevelType levelType) {
  EventParams fields = {{"level_number", levelNumber}, {"level_id", levelId}, {"level_type", levelType}};
  SendProgression("start", "AnalyticsHandler.LevelStart", levelId, fields);
}

void AnalyticsHandler::SendLevelEnd(std::string_view status, std::string_view traceName, int levelNumber,
                                    const std::string& levelId, float levelTime, AnalyticKeys::LevelResult levelResult,
                                    AnalyticKeys::LevelType levelType, std::optional<int> levelProgress) {
  // A missing progress is sent as 100, for failed levels too, so a caller reporting a partly
  // played level must pass the value.
  EventParams fields = {{"level_number", levelNumber},
                        {"level_id", levelId},
                        {"level_type", levelType},
                        {"level_time", levelTime},
                        {"level_progress", levelProgress.value_or(100)},
                        {"level_result", levelResult}};
  SendProgression(status, traceName, levelId, fields);
}

// The status is fixed by the method called, while levelResult is passed on as an ordinary field.
// Nothing checks that the two agree, so the caller must pick a matching pair.
void AnalyticsHandler::SendLevelCompleteEvent(int levelNumber, const std::string& levelId, float levelTime,
                                              AnalyticKeys::LevelResult levelResult, AnalyticKeys::LevelType levelType,
                                              std::optional<int> levelProgress) {
  SendLevelEnd("complete", "AnalyticsHandler.LevelComplete", levelNumber, levelId, levelTime, levelResult, levelType,
               levelProgress);
}

void AnalyticsHandler::SendLevelFailedEvent(int levelNumber, const std::string& levelId, float levelTime,
                                            AnalyticKeys::LevelResult levelResult, AnalyticKeys::LevelType levelType,
                                            std::optional<int> levelProgress) {
  SendLevelEnd("fail", "AnalyticsHandler.LevelFailed", levelNumber, levelId, levelTime, levelResult, levelType,
               levelProgress);
}

void AnalyticsHandler::SendDesignEvent(const std::string& eventName, const EventParams& eventParams) {
  // Only design events are written to the debug log; level events appear in the trace alone.
  DebugLogEvent(eventName, &eventParams);
  std::string id = Analytics::Design(eventName, WireFields(eventParams));
  engine::trace::Write("analytics", "AnalyticsHandler.DesignEvent",
                       engine::trace::Args().Add(eventName).AddRaw(FieldsJson(eventParams)).Add(id));
}

void AnalyticsHandler::SendSessionStartEvent(int sessionNumber) {
  SendDesignEvent(std::string(AnalyticKeys::SessionStart), {{"session_number", sessionNumber}});
}

void AnalyticsHandler::SendSessionFinishEvent(int sessionNumber, float time) {
  // The time travels as text already rounded to hundredths, so 61.256 is sent as 61.26. The
  // level_time of level events stays a float and keeps its full precision.
  SendDesignEvent(std::string(AnalyticKeys::SessionFinish),
                  {{"session_number", sessionNumber}, {"time", SessionTimeText(time)}});
}

}  // namespace Module::MarketingSDK
