/*
 * Saves a small text record to the preference store and loads it back, logging both ways. The
 * constructor fills in sample entries, so Save has something to write at once.
 */
#include "game/devtools/DebugSerializer.h"

#include "engine/core/Log.h"
#include "engine/data/PreferenceStore.h"

DebugSerializer::DebugSerializer() {
  saveData.Set("Key_0", "Value_0");
  saveData.Set("Key_1", "Value_2");
  saveData.Set("Key_2", "Value_1");
}

void DebugSerializer::Save() {
  const std::string text = saveData.ToText();
  engine::Log("Saving:\n" + text);
  engine::PreferenceStore::SetString(kKey, text);
}

void DebugSerializer::Load() {
  const std::string text = engine::PreferenceStore::GetString(kKey, "");
  std::string message = "Raw data:\n" + text + "\nDeserialized data:";
  // Replaces the whole record, so entries not saved before are lost.
  saveData = DebugSaveData::FromText(text);
  for (const auto& [key, value] : saveData.Data()) message += "\nKey [" + key + "], Value [" + value + "]";
  engine::Log(message);
}
