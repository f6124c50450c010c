/*
 * Narrows a 64-bit number from a save to an int through Clamp, and warns when that changed it.
 */
#include "game/core/Counters.h"

#include <set>
#include <string>

#include "engine/core/Log.h"

namespace Counters {

int FromStored(int64_t value, std::string_view where) {
  const int kept = Clamp(value);
  // 3000000000 is kept as 2147483647, which differs, so it goes on to the warning.
  if (kept == value) return kept;
  static std::set<std::string> warned;
  if (warned.insert(std::string(where) + '=' + std::to_string(value)).second) {
    engine::LogWarning(std::string(where) + " holds " + std::to_string(value) + ", beyond the int range; it reads as " +
                       std::to_string(kept));
  }
  return kept;
}

}  // namespace Counters
