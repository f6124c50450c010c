/*
 * Keeps ordered key and value pairs and converts them to and from one separated line of text. Both
 * Set and FromText go through the same separator check and duplicate handling.
 */
#include "game/devtools/DebugSaveData.h"

#include "engine/core/Log.h"

bool DebugSaveData::Set(std::string key, std::string value, std::string* error) {
  if (key.find(kSeparator) != std::string::npos || value.find(kSeparator) != std::string::npos) {
    std::string message = "DebugSaveData: refused the entry [" + key + "]: '|' separates the entries and cannot be "
                          "part of a key or a value";
    engine::LogError(message);
    if (error) *error = std::move(message);
    return false;
  }
  for (auto& entry : data_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return true;
    }
  }
  // Reached only for a new key; an existing one was replaced above and kept its place.
  data_.emplace_back(std::move(key), std::move(value));
  return true;
}

std::string DebugSaveData::ToText() const {
  std::string text;
  for (const auto& [key, value] : data_) {
    text += key;
    text += kSeparator;
    text += value;
    text += kSeparator;
  }
  return text;
}

DebugSaveData DebugSaveData::FromText(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t at = text.find(kSeparator); at != std::string_view::npos; at = text.find(kSeparator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
  DebugSaveData data;
  // "a|1|b|2|" splits into a, 1, b, 2 and an empty last piece, which has no partner and is
  // skipped. Empty text gives no entries.
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) data.Set(std::string(pieces[i]), std::string(pieces[i + 1]));
  return data;
}
