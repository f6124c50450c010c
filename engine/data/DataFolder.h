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
  // One game per data folder: an advisory lock on <folder>/skyrail.lock, held until the process
  // ends, so two games never interleave their saves. False with the reason when another process
  // holds it. A folder where the lock file cannot be made (read-only, not a folder) is not refused
  // here: the saves there fail, and say so.
  static bool Lock(std::string* error);
};

}  // namespace engine
