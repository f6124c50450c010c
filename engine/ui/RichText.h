// Rich-text colour tags in labels: <color=red> or <color=#rrggbb> (or #rrggbbaa) up to </color>,
// nested; any other tag, an unknown colour or a stray </color> is shown as the text it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

struct TextRun {
  std::string text;
  bool hasColor = false;  // false: the label's own colour
  Color color;
  bool operator==(const TextRun&) const = default;
};

std::vector<TextRun> ParseRichText(std::string_view text);

}  // namespace engine
