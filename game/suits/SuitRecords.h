// Reading and writing the catalogue's records in the preference store.
#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/PreferenceStore.h"

namespace Skyrail::Gameplay::SuitRecords {

template <class T>
void Write(const std::string& key, T& record) {
  engine::PreferenceStore::SetString(key, engine::ToJson(record));
}

// True when the key holds a record that parses; a record that does not parse is reported (with its
// text, so nothing is lost from the log) and counts as absent.
template <class T>
bool Read(const std::string& key, T& record) {
  if (!engine::PreferenceStore::HasKey(key)) return false;
  std::string text = engine::PreferenceStore::GetString(key);
  T fresh = record;
  engine::RecordResult result = engine::FromJson(text, fresh);
  if (!result) {
    engine::LogWarning("Suit record '" + key + "' does not parse (" + result.error + "): '" + text +
                       "'; it starts again from the catalogue");
    return false;
  }
  record = fresh;
  return true;
}

}  // namespace Skyrail::Gameplay::SuitRecords
