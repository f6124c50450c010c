/*
 * Carries a run's starting state into a recording and out of it again. For a recording, the data
 * folder's two JSON files are read whole into optionals. For a replay, the header's settings first
 * overwrite the command line's, and then the recorded JSON files are written into a folder that
 * holds nothing else. Each function stops at the first problem and answers false, with the reason
 * in *error if the caller gave one.
 */
#include "Recording.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

bool ReadRecordedFiles(const std::string& dataFolder, RecordedFiles& out, std::string* error) {
  std::string why;
  // Stops at the first file that cannot be read, so after a failure `out` may hold the first file
  // without the second.
  for (auto [name, slot] : {std::pair{"prefs.json", &out.prefsJson}, std::pair{"services.json", &out.servicesJson}}) {
    if (!engine::services::ReadStartFile(dataFolder + "/" + name, kMaxRecordedFileBytes, *slot, &why)) {
      if (error) *error = "--record: cannot keep " + why;
      return false;
    }
  }
  return true;
}

bool ApplyReplaySettings(const engine::services::RecordingHeader& h, CommandLineOptions& o, std::string* error) {
  // What the recording decides; the view (--headless, --offscreen, --screenshot), --trace,
  // --data-dir and --assets stay the command line's.
  const char* clash = !o.script.empty()           ? "--script"
                      : o.autoplay                ? "--autoplay"
                      : !o.record.empty()         ? "--record"
                      : o.seed                    ? "--seed"
                      : o.clockStart              ? "--clock"
                      : !o.prefs.empty()          ? "--set-pref"
                      : !o.services.empty()       ? "--services"
                      : o.offline                 ? "--offline"
                      : !o.scene.empty()          ? "--scene"
                      : o.frames >= 0             ? "--frames"
                      : o.fullscreen              ? "--fullscreen"
                      : o.windowWidth != 540 || o.windowHeight != 960 ? "--window"
                                                  : nullptr;
  // Only the first clash in the chain is named: --script with --seed reports --script. An option
  // counts as given when its value differs from the default, so a window of 540 x 960 passes and
  // 540 x 800 is refused.
  if (clash) {
    if (error) *error = std::string(clash) + " cannot be given with --replay: the recording holds the run's settings";
    return false;
  }
  o.seed = h.seed;
  o.clockStart = h.clock;
  o.prefs = h.setPrefs;
  o.services = h.services;
  o.offline = h.offline;
  o.scene = h.scene;
  // Both pairs are set because the caller picks the window or the offscreen size by the kind of
  // view; either way the replay gets the recorded size.
  o.windowWidth = o.offscreenWidth = h.width;
  o.windowHeight = o.offscreenHeight = h.height;
  return true;
}

bool PrepareReplayFolder(const engine::services::RecordingHeader& h, const std::string& given, std::string& folder,
                         bool& temporary, std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  std::error_code ec;
  temporary = given.empty();
  if (temporary) {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string; afterwards
    // it is the folder's name.
    std::string pattern = (fs::temp_directory_path(ec) / "skyrail-replay-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return fail("cannot make a data folder for the replay: " + std::string(std::strerror(errno)));
    folder = pattern;
  } else {
    folder = given;
    // symlink_status looks at the link itself, so a dangling link counts as existing and is
    // refused, while a link to an empty folder passes.
    if (fs::exists(fs::symlink_status(given, ec)) && !(fs::is_directory(given, ec) && fs::is_empty(given, ec)))
      return fail("--data-dir " + given + ": a replay writes the recorded save there, so it must be a new or empty folder");
    // An existing folder makes this answer false without an error, so `ec` is tested and not the
    // result.
    fs::create_directories(given, ec);
    if (ec) return fail("--data-dir " + given + ": cannot be made: " + ec.message());
  }
  for (auto [name, contents] : {std::pair{"prefs.json", &h.prefsJson}, std::pair{"services.json", &h.servicesJson}}) {
    // No recorded contents means no file is written; an empty string still makes an empty file.
    if (!*contents) continue;
    std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << **contents;
    // Closing flushes what is buffered, so a full disk shows in the stream's state only after
    // this.
    out.close();
    if (!out) return fail("cannot write " + path + " for the replay");
  }
  return true;
}
