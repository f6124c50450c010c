/*
 * Maps the level enumerations to the fixed words that analytics events carry, one overload per
 * enumeration.
 */
#include "game/marketing/AnalyticKeys.h"

namespace Module::MarketingSDK {

std::string_view AnalyticKeys::Name(LevelDifficult v) {
  switch (v) {
    case LevelDifficult::Standard: return "Standard";
    case LevelDifficult::Easy: return "Easy";
    case LevelDifficult::Hard: return "Hard";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer. Without a
  // default case, compilers can warn about an enumerator left out.
  return "Unknown";
}

std::string_view AnalyticKeys::Name(LevelType v) {
  switch (v) {
    case LevelType::Common: return "Common";
    case LevelType::Boss: return "Boss";
    case LevelType::Bonus: return "Bonus";
  }
  return "Unknown";
}

std::string_view AnalyticKeys::Name(LevelResult v) {
  switch (v) {
    case LevelResult::Win: return "Win";
    case LevelResult::Lose: return "Lose";
    case LevelResult::Draw: return "Draw";
    case LevelResult::Exit: return "Exit";
  }
  return "Unknown";
}

}  // namespace Module::MarketingSDK
