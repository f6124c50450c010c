// The save inspector's record: a dictionary of text kept in the preference store as
// key|value|key|value| (a trailing separator). Entries keep the order they were added in.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class DebugSaveData {
 public:
  static constexpr char kSeparator = '|';

  // Adds or replaces an entry. False (nothing changed) when the key or the value holds the
  // separator (logged): the text could not be read back.
  bool Set(std::string key, std::string value, std::string* error = nullptr);
  const std::vector<std::pair<std::string, std::string>>& Data() const { return data_; }

  std::string ToText() const;
  // The pairs of the text in order; a last piece without a partner is ignored.
  static DebugSaveData FromText(std::string_view text);

 private:
  std::vector<std::pair<std::string, std::string>> data_;
};
