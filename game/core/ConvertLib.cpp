/*
 * Peels one number after another off the front of the text, up to three, and returns a vector
 * whatever the input. Text after a third comma is dropped unread.
 */
#include "game/core/ConvertLib.h"

#include <charconv>
#include <string>

#include "engine/core/Log.h"

namespace TembroLib {

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
}  // namespace

engine::Vector3 ConvertLib::StringToVector3(std::string_view text) {
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
  float parts[3] = {0, 0, 0};
  int count = 0;
  while (count < 3) {
    const size_t comma = text.find(',');
    std::string_view part = Trim(text.substr(0, comma));
    // from_chars accepts a minus sign but no plus, so the plus has to go first.
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    // from_chars ignores the locale: '.' is always the decimal point.
    float value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Both tests are needed: from_chars reports success on '1.5m' and stops at the m, so only the
    // end check refuses it. An empty part fails on the error code.
    if (error != std::errc() || end != part.data() + part.size()) {
      engine::LogWarning("StringToVector3: '" + std::string(part) + "' is not a number");
      value = 0;
    }
    parts[count++] = value;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (count < 3) engine::LogWarning("StringToVector3: fewer than three parts");
  return {parts[0], parts[1], parts[2]};
}

}  // namespace TembroLib
