/*
 * Splits tagged text into runs of one colour each. The parser walks the string once, gathering
 * plain characters in a buffer and keeping open colours on a stack. Each accepted tag first
 * flushes the buffer under the current colour, then changes the stack.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

bool NamedColor(std::string_view name, Color& out) {
  struct Named {
    std::string_view name;
    Color color;
  };
  static const Named kNames[] = {
      {"red", {1, 0, 0, 1}},        {"green", {0, 0.5f, 0, 1}},  {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},     {"yellow", {1, 0.92f, 0.016f, 1}},
      {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}},   {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"lime", {0, 1, 0, 1}},
  };
  std::string lower(name);
  // The lambda takes unsigned char because std::tolower is undefined for negative values.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const Named& n : kNames) {
    if (n.name == lower) {
      out = n.color;
      return true;
    }
  }
  return false;
}

// Accepts a value in matching quotes, a hex colour or a name. A false result makes the caller keep
// the tag as text.
bool ParseColor(std::string_view value, Color& out) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value.front() == '#') {
    if (value.size() != 7 && value.size() != 9) return false;
    return Color::FromHex(value, out);
  }
  return NamedColor(value, out);
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
  std::vector<TextRun> runs;
  std::vector<Color> stack;
  std::string current;
  // Must run before the stack changes, as the run takes its colour from the top. Neighbouring runs
  // of equal colour are merged, so two adjacent red tags around a and b give one run, "ab".
  auto flush = [&] {
    if (current.empty()) return;
    TextRun run{current, !stack.empty(), stack.empty() ? Color() : stack.back()};
    if (!runs.empty() && runs.back().hasColor == run.hasColor && (!run.hasColor || runs.back().color == run.color)) {
      runs.back().text += current;
    } else {
      runs.push_back(std::move(run));
    }
    current.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, close - i - 1);
        Color c;
        if (tag.size() > 6 && tag.substr(0, 6) == "color=" && ParseColor(tag.substr(6), c)) {
          flush();
          stack.push_back(c);
          i = close + 1;
          continue;
        }
        if (tag == "/color" && !stack.empty()) {
          flush();
          stack.pop_back();
          i = close + 1;
          continue;
        }
      }
    }
    // A rejected tag gives up only its '<', so scanning resumes inside it: in "a < b <color=red>x"
    // the second '<' still opens a tag.
    current += text[i++];
  }
  // A colour left open reaches to the end of the text.
  flush();
  return runs;
}

}  // namespace engine
