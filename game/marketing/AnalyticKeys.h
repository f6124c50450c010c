// The analytics vocabulary: event names and the enumerations of the level events' custom fields.
#pragma once

#include <cstdint>
#include <string_view>

namespace Module::MarketingSDK {

struct AnalyticKeys {
  static constexpr std::string_view LevelStart = "level_start";
  // No event sends it.
  static constexpr std::string_view LevelFinish = "level_finish";
  static constexpr std::string_view SessionStart = "session_start";
  static constexpr std::string_view SessionFinish = "session_finish";
  static constexpr std::string_view TutorialStart = "tutorial_start";
  static constexpr std::string_view TutorialFinish = "tutorial_finish";

  enum class LevelDifficult : int32_t { Standard = 0, Easy = 1, Hard = 2 };
  enum class LevelType : int32_t { Common = 0, Boss = 1, Bonus = 2 };
  enum class LevelResult : int32_t { Win = 0, Lose = 1, Draw = 2, Exit = 3 };

  // The names, as the events carry them on the wire.
  static std::string_view Name(LevelDifficult v);
  static std::string_view Name(LevelType v);
  static std::string_view Name(LevelResult v);
};

}  // namespace Module::MarketingSDK
