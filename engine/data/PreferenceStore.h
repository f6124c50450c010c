// The preference store: small typed values (int, float, string) the game keeps between runs.
// Writes stay in memory until Flush, which replaces prefs.json in the data folder atomically.
//
// prefs.json is one flat object in key order: {"Money":5,"Name":"Ann","Volume":0.5}. A number
// written with a '.' or an exponent is a float, one without is an int; the store always writes
// floats with one (2.0), so int and float stay apart and exact. A file that does not parse, that is
// not a regular file or that is larger than the data-file cap is renamed to
// prefs.json.corrupt-<unix time> and the store starts empty. One value of another kind (true, null,
// a list, a float beyond the float range) drops only that key, with a warning naming it and the
// value; the file as it was is then copied aside once, the same way. An integer beyond the int range
// is read as the nearest limit, with a warning naming its key.
// Main thread only, as docs/ARCHITECTURE.md says of the engine: the store takes no lock.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class PreferenceStore {
 public:
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);  // a non-finite value is refused (logged)
  static void SetString(std::string_view key, std::string_view value);
  // A key holding another type answers the default.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes the store when it changed since it was last written (or the last write failed); false
  // (logged) when the file cannot be written, the old file then stays whole. Durable: synced to the
  // device, for pause and quit. Quick: replaced atomically but not synced, so it survives the
  // process's own end (a crash, kill -9) at once and reaches the device in the kernel's own time;
  // cheap enough for the middle of play (level ends, purchases). The temporary file beside it is
  // made fresh each time (never followed through a link).
  enum class FlushMode { Durable, Quick };
  static bool Flush(FlushMode mode = FlushMode::Durable);
  // Why the last flush failed; empty when it succeeded or none was needed yet.
  static const std::string& LastSaveError();
  // Flushes that failed so far (the game tells the player once).
  static int FailedSaves();

  // Where the store lives; an empty path means prefs.json in the data folder. SetPath drops what is
  // in memory and loads from the new place on next use; Load does so at once.
  static void SetPath(std::string path);
  static void Load(std::string path);
  static std::string Path();

  // --set-pref: "KEY=VALUE" with an optional type suffix ":int", ":float" or ":string"; without one
  // the value is a string ("Url=a:b" keeps "a:b"). The type may instead follow the key
  // ("Money:int=5", "Url:string=a:b:int" keeps "a:b:int"). A bad number or a missing '=' is an error.
  static bool ApplyAssignment(std::string_view assignment, std::string* error);

  // Tests: called by Flush after the temporary file is written and synced, before the rename.
  static void SetBeforeRenameHook(void (*hook)());
};

}  // namespace engine
