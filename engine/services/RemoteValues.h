// Remote configuration values: text by key, with the caller's default when the key is absent.
// They come from remote_values.json in the data folder (a JSON object of key to text; numbers and
// booleans are taken as their text), re-read when the file changes. Fresh values raise OnUpdated.
// Under them lie the shipped values (the game's own assets/remote_values.json): what the game
// plays with until, and wherever, the service says otherwise.
// A file that does not parse is reported once, with the file and the place, and changes nothing:
// at start the defaults stay, later the last good values.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace engine::services {

// What one reading of the watched file came to: the lines it logged and, when the file was taken,
// the values (a recording of the run keeps it; a replay applies it instead of reading).
struct RemoteReload {
  bool taken = false;
  std::map<std::string, std::string, std::less<>> values;
  std::vector<std::string> logged;  // error lines, as logged
};

class RemoteValues {
 public:
  // The service's value, else the shipped one, else `defaultValue`.
  static std::string GetValue(std::string_view key, std::string_view defaultValue);
  // Reads the shipped values from `path` (a missing file ships none). False with "file: place:
  // reason" lines in *error (the file named as `shownAs` when given) when it does not parse or holds
  // anything but key to text: game data is never half taken.
  static bool LoadShipped(const std::string& path, std::string* error, std::string_view shownAs = {});
  static const std::map<std::string, std::string, std::less<>>& Shipped();
  // Replaces every value, then raises OnUpdated.
  static void SetAll(std::map<std::string, std::string, std::less<>> values);
  static const std::map<std::string, std::string, std::less<>>& All();
  static Event<>& OnUpdated();

  // Reads `path` now and follows it from then on (Poll).
  static void Watch(std::string path);
  // Re-reads the watched file when its time stamp or size changed.
  static void Poll();
  // Parses a remote_values.json text into `out`; false with one message per problem in `errors`
  // ("remote_values.json: /inters_cd: ...") when the file as a whole is refused. Keys whose value
  // is not text, a number or a boolean are reported and left out.
  static bool Parse(std::string_view text, std::string_view fileName,
                    std::map<std::string, std::string, std::less<>>& out, std::vector<std::string>& errors);

  // --record: hears each reading of the watched file, with the frame it happened in (0: at start).
  static void SetReloadRecorder(std::function<void(int64_t frame, const RemoteReload&)> recorder);
  // --replay: Watch and Poll apply the readings recorded for the frame instead of reading the file.
  static void SetReloadSource(std::function<std::vector<RemoteReload>(int64_t frame)> source);
  // Logs a reading's lines and takes its values, as a reading of the file does.
  static void Apply(const RemoteReload& reload);
  // Values from the remote configuration service (fetched, or its cache at start): heard by the
  // recorder like a reading of the file and applied; from then on remote_values.json is not read.
  // A replay ignores them: its readings come from the recording.
  static void ApplyFromService(std::map<std::string, std::string, std::less<>> values, std::vector<std::string> logged);
  // A replay feeds the readings: every frame's are due, whoever made them.
  static bool Replaying();

  // No values, no listeners, no watched file (the recorder and source stay).
  static void Reset();
};

}  // namespace engine::services
