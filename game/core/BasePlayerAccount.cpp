/*
 * Each typed GetValue follows the same path: a missing key is written with its default, the store
 * is read, and a zero or empty answer is read again with a second default to tell a real zero from
 * a key of another type. Int and float results then pass through InRange, while bool and string
 * results do not. The two helpers keep static sets of what was already reported, so reads repeated
 * during play do not repeat their warning.
 */
#include "game/core/BasePlayerAccount.h"

#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/data/PreferenceStore.h"
#include "game/core/GameManager.h"

using engine::PreferenceStore;

namespace {
// The store answers the default for a key of another type; two different defaults both coming
// back means the key holds another type.
void WarnOnce(const std::string& key, const char* type) {
  // The set lives as long as the program, and insert reports true just for a new key, so the first
  // bad read of a key logs and later ones stay quiet.
  static std::set<std::string> warned;
  if (warned.insert(key).second) {
    engine::LogWarning("preference '" + key + "' does not hold " + type + "; it reads as its default");
  }
}

// A value the game cannot play with (negative money, a threshold never reached) reads as the
// nearest end of its range; warned once per key and value.
template <class T>
T InRange(const std::string& key, T value, T min, T max) {
  // Both limits are allowed values. With a range of 0 to 100, 100 passes unchanged, -5 reads as 0
  // and 250 reads as 100.
  if (value >= min && value <= max) return value;
  const T kept = value < min ? min : max;
  // Being in a template, this set exists once per value type. The value is part of the entry, so a
  // key that later holds a different bad value is reported again.
  static std::set<std::string> warned;
  std::ostringstream said;
  said << value;
  if (warned.insert(key + '=' + said.str()).second) {
    std::ostringstream text;
    text << "preference '" << key << "' holds " << value << ", outside its range " << min << " to " << max
         << "; it reads as " << kept;
    engine::LogWarning(text.str());
  }
  // The store keeps the bad value: the limit is what the caller gets, and nothing is written back.
  return kept;
}
}  // namespace

int BasePlayerAccount::StoredIntValue::GetValue() {
  if (!PreferenceStore::HasKey(name)) PreferenceStore::SetInt(name, defaultValue);
  // A stored 0 answers 0 to both reads and is kept. A key holding text answers 0 and then 1, the
  // two defaults, and so reads as defaultValue.
  const int a = PreferenceStore::GetInt(name, 0);
  if (a == 0 && PreferenceStore::GetInt(name, 1) == 1) {
    WarnOnce(name, "an int");
    return defaultValue;
  }
  return InRange(name, a, min, max);
}
// The range is not applied on writing; a value outside it is stored as given and limited when
// read.
void BasePlayerAccount::StoredIntValue::SetValue(int value) { PreferenceStore::SetInt(name, value); }

float BasePlayerAccount::StoredFloatValue::GetValue() {
  if (!PreferenceStore::HasKey(name)) PreferenceStore::SetFloat(name, defaultValue);
  const float a = PreferenceStore::GetFloat(name, 0.0f);
  if (a == 0.0f && PreferenceStore::GetFloat(name, 1.0f) == 1.0f) {
    WarnOnce(name, "a float");
    return defaultValue;
  }
  return InRange(name, a, min, max);
}
void BasePlayerAccount::StoredFloatValue::SetValue(float value) { PreferenceStore::SetFloat(name, value); }

bool BasePlayerAccount::StoredBoolValue::GetValue() {
  if (!PreferenceStore::HasKey(name)) PreferenceStore::SetInt(name, defaultValue ? 1 : 0);
  const int a = PreferenceStore::GetInt(name, 0);
  if (a == 0 && PreferenceStore::GetInt(name, 1) == 1) {
    WarnOnce(name, "an int");
    return defaultValue;
  }
  // The two reads above leave a genuine 0 here, which is false like other integers than 1.
  return a == 1;
}
void BasePlayerAccount::StoredBoolValue::SetValue(bool value) { PreferenceStore::SetInt(name, value ? 1 : 0); }

std::string BasePlayerAccount::StoredStringValue::GetValue() {
  if (!PreferenceStore::HasKey(name)) PreferenceStore::SetString(name, defaultValue);
  std::string a = PreferenceStore::GetString(name, "");
  // A stored empty string answers empty to both reads and is returned as it is. A stored "?" is
  // not empty, so it never reaches the second read.
  if (a.empty() && PreferenceStore::GetString(name, "?") == "?") {
    WarnOnce(name, "a string");
    return defaultValue;
  }
  return a;
}
void BasePlayerAccount::StoredStringValue::SetValue(std::string value) { PreferenceStore::SetString(name, value); }

void BasePlayerAccount::ResetAll() {
  // The level counter is held in GameManager, outside the store, so deleting the keys alone would
  // leave it at its old value.
  GameManager::currentLevel = 0;
  PreferenceStore::DeleteAll();
}
