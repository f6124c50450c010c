// Scripted input for `--script FILE`: a JSON list of pointer, key, clock, ad and app entries, each stamped with the
// frame it happens on, numbered as Time::FrameCount() and the trace number frames: the first is 1, and
// an entry of frame N is fed at the start of frame N, so it and what it causes are traced as frame N.
// Feeding the entries of a frame into the input state before that frame makes a run a pure function
// of its data, its script and its seed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/InputState.h"
#include "engine/platform/Key.h"

namespace engine {

// The largest frame number an entry may name (as --frames allows).
inline constexpr int64_t kMaxScriptFrame = 1'000'000'000;
// The fixed frame delta a run may be given (--delta, a script's delta entries): from a thousand
// frames a second to one.
inline constexpr double kMinFrameDelta = 0.001;
inline constexpr double kMaxFrameDelta = 1.0;

// A coordinate in pixels, or a fraction of the screen's width ("0.5w") or height ("0.5h"). Fractions
// resolve when the entry is fed, against the screen of that moment.
struct ScriptCoordinate {
  enum class Unit : uint8_t { Pixels, Width, Height };
  float value = 0;
  Unit unit = Unit::Pixels;
  float Resolve(int screenWidth, int screenHeight) const;
};

struct ScriptEntry {
  // Clock: {"clock": "+30s"} jumps the virtual date clock forward. Ad: {"ad": "close"} or
  // {"ad": "watch"} ends the ad on screen early (closed) or at once watched to the end. App:
  // {"app": "background"} or {"app": "foreground"}: the application loses or regains focus.
  // Delta: {"delta": 0.033}: from this frame on every frame takes exactly that many seconds (a
  // slow or a fast device).
  enum class Kind : uint8_t { Pointer, Key, Clock, Ad, App, Delta };
  int64_t frame = 0;
  Kind kind = Kind::Pointer;
  int index = 0;  // position in the file, from 0
  // Pointer entries.
  PointerKind action = PointerKind::Down;
  int button = 0;
  int touch = -1;  // >= 0: a touch with this finger id instead of the mouse
  std::optional<ScriptCoordinate> x, y;  // an "up" may leave them out: it happens where the pointer is
  // Key entries.
  Key key = Key::None;
  bool down = false;
  // Clock entries: seconds forward.
  double clockJump = 0;
  // Ad entries: "close" or "watch".
  std::string ad;
  // App entries.
  bool focused = true;
  // Delta entries: seconds per frame.
  double delta = 0;
};

class InputScript {
 public:
  // Reads and parses a script file. On failure returns nothing and sets error to one line naming the
  // file and the place: "run.json: entry 3 (/2/pointer): unknown pointer action 'push'" or
  // "run.json: line 4, column 7: malformed JSON: ..." or "runs: is a directory, not a script file".
  static std::optional<InputScript> Load(const std::string& path, std::string* error);
  // fileName only labels the messages.
  static std::optional<InputScript> Parse(std::string_view text, std::string_view fileName, std::string* error);

  // Entries in frame order; entries of one frame keep their order in the file.
  const std::vector<ScriptEntry>& Entries() const { return entries_; }
  // The last frame that has an entry, or -1 for an empty script.
  int64_t LastFrame() const { return entries_.empty() ? -1 : entries_.back().frame; }
  // Feeds the entries of that frame into the input state (between its BeginFrame and EndEvents).
  // Each entry fed is a trace line, stamped with the frame it was fed for:
  // {"kind":"input","name":"pointer","args":["down",270.0,240.0,0]} (action, x, y, button),
  // "touch" (finger, action, x, y) or "key" (name, "down" or "up").
  // Clock entries jump the clock ("clock", "+30s"); ad entries go to the ad listener ("ad",
  // "close"); app entries are left to FocusAt, delta entries to DeltaAt.
  void Feed(int64_t frame, InputState& input, int screenWidth, int screenHeight) const;
  // The focus an app entry of that frame asks for (the last one of the frame), if any.
  std::optional<bool> FocusAt(int64_t frame) const;
  // The frame delta a delta entry of that frame sets (the last one of the frame), if any.
  std::optional<double> DeltaAt(int64_t frame) const;

  // Who acts on "ad" entries (the ad network stand-in); without one they are only traced.
  static void SetAdListener(std::function<void(std::string_view action)> listener);
  // Passes an ad action to the listener, as an "ad" entry does (a replay feeds recorded ones).
  static void NotifyAd(std::string_view action);
  // Hears the clock and ad entries as they are fed (a recording of the run: pointer and key
  // entries it hears from the input state).
  static void SetFeedObserver(std::function<void(const ScriptEntry& entry)> observer);

 private:
  std::vector<ScriptEntry> entries_;
};

}  // namespace engine
