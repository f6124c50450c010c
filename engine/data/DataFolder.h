// The folder the game keeps its saved data in (preferences, analytics, service settings):
// --data-dir, else $SKYRAIL_DATA_DIR, else $XDG_DATA_HOME/skyrail, else ~/.local/share/skyrail.
#pragma once

#include <string>

namespace engine {

class DataFolder {
 public:
  // From --data-dir; an empty path removes the override.
  static void SetOverride(std::string path);
  // The folder, created on first use (a failure is logged once and the path still returned).
  static std::string Path();
  // The folder the rules above pick, without creating it.
  static std::string Resolve();
};

}  // namespace engine
