// One problem found in a data file: the file (relative to the asset root), the JSON path inside it
// and the reason. Every loader reports through it so messages read alike everywhere.
#pragma once

#include <string>

namespace engine {

struct DataError {
  std::string file;    // "levels/Level03.json"
  std::string path;    // JSON pointer "/children/4/components/1/speed"; empty for the file itself
  std::string reason;  // "no object 'Path_B' in this template"

  // "levels/Level03.json: /children/4/components/1/speed: expected a number"
  std::string Message() const {
    std::string out = file;
    if (!path.empty()) out += ": " + path;
    return out + ": " + reason;
  }
};

}  // namespace engine
