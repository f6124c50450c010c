// --record and --replay at start-up: what a recording's header keeps of the command line and the
// data folder, the settings a replay takes from it, and the fresh data folder a replay runs in.
#pragma once

#include <optional>
#include <string>

#include "CommandLine.h"
#include "engine/services/RunRecording.h"

// prefs.json and services.json are kept whole in a recording up to this size.
inline constexpr uintmax_t kMaxRecordedFileBytes = 64ull << 20;

struct RecordedFiles {
  std::optional<std::string> prefsJson, servicesJson;
};
// Reads the save and the service settings as they are before the run touches them.
bool ReadRecordedFiles(const std::string& dataFolder, RecordedFiles& out, std::string* error);

// A replay takes its settings from the recording; a command line that sets one itself is refused.
bool ApplyReplaySettings(const engine::services::RecordingHeader& header, CommandLineOptions& options, std::string* error);

// The data folder a replay runs in, holding the recorded save and service settings: `given`
// (--data-dir, which must be empty or new, so no one's own save is overwritten) or a fresh
// temporary folder (`temporary` set: removed after the run).
bool PrepareReplayFolder(const engine::services::RecordingHeader& header, const std::string& given, std::string& folder,
                         bool& temporary, std::string* error);
