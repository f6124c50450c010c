/*
 * Maps keys to names and back through one table indexed by enum value. KeyName reads the table
 * directly; KeyFromName searches it without regard to case, then tries a list of aliases.
 */
#include "engine/platform/Key.h"

#include <array>
#include <cctype>
#include <string>

namespace engine {
namespace {

// Must follow the order of Key: a name left out in the middle would shift each later one.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "Space", "Escape", "Return", "Backspace", "Tab",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
};

struct Alias {
  std::string_view name;
  Key key;
};
// Names here must be in lower case, since they are compared with lowered input.
constexpr Alias kAliases[] = {
    {"enter", Key::Return},      {"esc", Key::Escape},          {"left", Key::LeftArrow},
    {"right", Key::RightArrow},  {"up", Key::UpArrow},          {"down", Key::DownArrow},
    {"shift", Key::LeftShift},   {"ctrl", Key::LeftControl},    {"control", Key::LeftControl},
    {"alt", Key::LeftAlt},       {"leftctrl", Key::LeftControl}, {"rightctrl", Key::RightControl},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view KeyName(Key key) {
  auto i = static_cast<size_t>(key);
  return i < kNames.size() ? kNames[i] : kNames[0];
}

std::optional<Key> KeyFromName(std::string_view name) {
  std::string lower = Lower(name);
  // "Alpha5" becomes "5", the name in the table.
  if (lower.size() == 6 && lower.starts_with("alpha") && std::isdigit(static_cast<unsigned char>(lower[5]))) {
    lower = lower.substr(5);
  }
  // Starts at 1, so "None" is not accepted as a key.
  for (size_t i = 1; i < kNames.size(); ++i) {
    if (Lower(kNames[i]) == lower) return static_cast<Key>(i);
  }
  for (const Alias& a : kAliases) {
    if (a.name == lower) return a.key;
  }
  return std::nullopt;
}

}  // namespace engine
