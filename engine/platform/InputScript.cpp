/*
 * Turns a JSON list into frame-stamped entries and plays them into the input state. Load reads the
 * text, Parse checks it entry by entry and sorts it by frame, and the first fault ends the parse
 * with a one-line message. During the run Feed, FocusAt and DeltaAt each search the sorted list
 * for one frame and leave it unchanged, so the same script can be asked about frames in any order.
 * The ad listener and the feed observer are shared by all scripts of the process.
 */
#include "engine/platform/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Clock.h"
#include "engine/core/Trace.h"
#include "engine/data/DataFile.h"
#include "engine/data/JsonText.h"

namespace engine {
namespace {

// Thrown only inside the parser, to carry the first fault of an entry out to Parse.
struct EntryError {
  std::string pointer;
  std::string reason;
};

// Builds a JSON pointer to the fault: index 2 with field "pointer" gives "/2/pointer", and an
// empty field gives "/2", the entry itself. It never returns, and callers rely on that: they go on
// to dereference optionals they have just found empty in the failing case.
[[noreturn]] void Fail(size_t index, std::string_view field, std::string reason) {
  std::string pointer = "/" + std::to_string(index);
  if (!field.empty()) pointer += "/" + std::string(field);
  throw EntryError{std::move(pointer), std::move(reason)};
}

// Keeps messages to one short line: a dump of more than 40 bytes is cut to 37 plus three dots, 40
// again.
std::string Shown(const Json& value) {
  std::string s = value.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

std::optional<float> ParseNumber(std::string_view text) {
  float v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number must fill the whole text, so "0.5x" and an empty text fail. from_chars also reads
  // "inf" and "nan", which is why the result is tested for being finite.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

ScriptCoordinate ParseCoordinate(const Json& value, size_t index, std::string_view field) {
  if (value.is_number()) {
    float v = 0;
    if (!DoubleToFloat(value.get<double>(), v) || !std::isfinite(v)) {
      Fail(index, field, "coordinate " + Shown(value) + " is beyond the float range");
    }
    return {v, ScriptCoordinate::Unit::Pixels};
  }
  if (!value.is_string()) {
    Fail(index, field, "coordinate must be a number or a string such as \"0.5h\", not " + Shown(value));
  }
  std::string_view text = value.get_ref<const std::string&>();
  ScriptCoordinate::Unit unit = ScriptCoordinate::Unit::Pixels;
  std::string_view number = text;
  // The suffix picks the unit and is cut off before the number is read: "0.5h" becomes 0.5 of the
  // height, while "12px" and a bare "12" both become 12 pixels.
  if (text.ends_with("px")) {
    number.remove_suffix(2);
  } else if (text.ends_with('w') || text.ends_with('h')) {
    unit = text.back() == 'w' ? ScriptCoordinate::Unit::Width : ScriptCoordinate::Unit::Height;
    number.remove_suffix(1);
  }
  std::optional<float> v = ParseNumber(number);
  if (!v) {
    Fail(index, field,
         "bad coordinate '" + std::string(text) + "' (pixels, or a fraction of the screen such as \"0.5w\" or \"0.5h\")");
  }
  return {*v, unit};
}

// The type test comes first, so a fraction such as 3.0 is refused before any conversion. The final
// cast to int loses nothing as long as max fits an int; the largest passed here is
// kMaxScriptFrame, one thousand million.
int ParseWholeNumber(const Json& value, size_t index, std::string_view field, int64_t max, int64_t min = 0) {
  if (!value.is_number_integer() || value.get<int64_t>() < min || value.get<int64_t>() > max) {
    Fail(index, field, std::string(field) + " must be a whole number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ", not " + Shown(value));
  }
  return static_cast<int>(value.get<int64_t>());
}

// The reference points into the JSON value itself, so it is good only while the parsed document
// lives; ParseEntry copies what it keeps.
const std::string& ParseString(const Json& value, size_t index, std::string_view field) {
  if (!value.is_string()) Fail(index, field, std::string(field) + " must be a string, not " + Shown(value));
  return value.get_ref<const std::string&>();
}

// Checks run from general to particular: unknown fields, the frame, exactly one kind, then the
// fields of that kind. Each kind but the pointer returns from its own block, so a rule for several
// kinds has to stand before those blocks.
ScriptEntry ParseEntry(const Json& item, size_t index) {
  if (!item.is_object()) Fail(index, "", "an entry must be an object, not " + Shown(item));
  static constexpr std::string_view kFields[] = {"frame", "pointer", "x", "y", "button", "touch", "key", "state",
                                                 "clock", "ad", "app", "delta", "comment"};
  for (auto it = item.begin(); it != item.end(); ++it) {
    if (std::ranges::find(kFields, it.key()) == std::end(kFields)) {
      Fail(index, it.key(), "unknown field '" + it.key() + "'");
    }
  }
  ScriptEntry e;
  e.index = static_cast<int>(index);
  if (!item.contains("frame")) Fail(index, "", "missing 'frame'");
  // Frames count as the trace stamps them: the first is 1, so there is no frame 0 to join.
  const Json& frame = item["frame"];
  // Zero gets a message of its own; the range check below would refuse it too, but without saying
  // why.
  if (frame.is_number_integer() && frame.get<int64_t>() == 0) {
    Fail(index, "frame", "frame 0 comes before the run; the first frame is 1");
  }
  e.frame = ParseWholeNumber(frame, index, "frame", kMaxScriptFrame, 1);

  bool isPointer = item.contains("pointer");
  bool isKey = item.contains("key");
  int kinds = 0;
  // Counts the kind fields present, which must come to exactly one: {"clock": ..., "ad": ...}
  // gives 2 and fails, an entry with only a frame gives 0. Pointer together with key is tested
  // first to get the more precise message.
  for (std::string_view f : {"pointer", "key", "clock", "ad", "app", "delta"}) kinds += item.contains(f);
  if (isPointer && isKey) Fail(index, "", "an entry has either 'pointer' or 'key', not both");
  if (kinds != 1) {
    Fail(index, "", kinds ? "an entry has one of 'pointer', 'key', 'clock', 'ad', 'app' or 'delta', not several"
                          : "missing 'pointer', 'key', 'clock', 'ad', 'app' or 'delta'");
  }
  // Catches stray fields on clock, ad, app and delta entries, whose blocks below return without
  // looking at them.
  if (!isPointer && !isKey) {
    for (std::string_view f : {"x", "y", "button", "touch", "state"}) {
      if (item.contains(f)) Fail(index, f, "'" + std::string(f) + "' belongs to pointer and key entries");
    }
  }
  if (item.contains("clock")) {
    e.kind = ScriptEntry::Kind::Clock;
    std::string why;
    if (!Clock::ParseJump(ParseString(item["clock"], index, "clock"), &e.clockJump, &why)) Fail(index, "clock", why);
    return e;
  }
  if (item.contains("delta")) {
    e.kind = ScriptEntry::Kind::Delta;
    const Json& d = item["delta"];
    // Both limits are allowed. The range is tested for being met and then negated, so a NaN would
    // be refused as well. The message spells the limits out, so it must change along with
    // kMinFrameDelta and kMaxFrameDelta.
    if (!d.is_number() || !(d.get<double>() >= kMinFrameDelta && d.get<double>() <= kMaxFrameDelta)) {
      Fail(index, "delta", "delta must be a number of seconds from 0.001 to 1, not " + Shown(d));
    }
    e.delta = d.get<double>();
    return e;
  }
  if (item.contains("ad")) {
    e.kind = ScriptEntry::Kind::Ad;
    e.ad = ParseString(item["ad"], index, "ad");
    if (e.ad != "close" && e.ad != "watch") Fail(index, "ad", "unknown ad action '" + e.ad + "' (close or watch)");
    return e;
  }
  if (item.contains("app")) {
    e.kind = ScriptEntry::Kind::App;
    const std::string& app = ParseString(item["app"], index, "app");
    if (app != "background" && app != "foreground")
      Fail(index, "app", "unknown app state '" + app + "' (background or foreground)");
    e.focused = app == "foreground";
    return e;
  }

  if (isKey) {
    e.kind = ScriptEntry::Kind::Key;
    const std::string& name = ParseString(item["key"], index, "key");
    std::optional<Key> key = KeyFromName(name);
    // Key::None is refused even if a name maps to it, since it is the value of an entry without a
    // key.
    if (!key || *key == Key::None) Fail(index, "key", "unknown key '" + name + "'");
    e.key = *key;
    if (!item.contains("state")) Fail(index, "", "missing 'state' (\"down\" or \"up\")");
    const std::string& state = ParseString(item["state"], index, "state");
    if (state != "down" && state != "up") Fail(index, "state", "unknown key state '" + state + "' (down or up)");
    e.down = state == "down";
    for (std::string_view f : {"x", "y", "button", "touch"}) {
      if (item.contains(f)) Fail(index, f, "'" + std::string(f) + "' belongs to pointer entries");
    }
    return e;
  }

  e.kind = ScriptEntry::Kind::Pointer;
  const std::string& action = ParseString(item["pointer"], index, "pointer");
  if (action == "down") {
    e.action = PointerKind::Down;
  } else if (action == "move") {
    e.action = PointerKind::Move;
  } else if (action == "up") {
    e.action = PointerKind::Up;
  } else {
    Fail(index, "pointer", "unknown pointer action '" + action + "' (down, move or up)");
  }
  if (item.contains("state")) Fail(index, "state", "'state' belongs to key entries");
  // Down and move need both coordinates. An up may omit them, and the optionals then stay empty,
  // which tells Feed to use the current position.
  for (std::string_view f : {"x", "y"}) {
    if (item.contains(f)) {
      (f == "x" ? e.x : e.y) = ParseCoordinate(item[f], index, f);
    } else if (e.action != PointerKind::Up) {
      Fail(index, "", "missing '" + std::string(f) + "'");
    }
  }
  // Feed uses the coordinates only as a pair, so a lone one on an up is refused here instead of
  // being ignored there.
  if (e.x.has_value() != e.y.has_value()) Fail(index, "", "an 'up' gives both 'x' and 'y' or neither");
  // Only 0 and 1 are accepted; without the field the button stays 0.
  if (item.contains("button")) e.button = ParseWholeNumber(item["button"], index, "button", 1);
  // Finger ids run from 0 to 1000. Without the field touch stays -1, which marks the entry as a
  // mouse event.
  if (item.contains("touch")) {
    if (item.contains("button")) Fail(index, "button", "'button' does not apply to a touch");
    e.touch = ParseWholeNumber(item["touch"], index, "touch", 1000);
  }
  return e;
}

// A static inside a function is built at the first call, so a listener can be set even while other
// globals are still being initialised.
std::function<void(std::string_view)>& AdListener() {
  static std::function<void(std::string_view)> listener;
  return listener;
}

std::function<void(const ScriptEntry&)>& FeedObserver() {
  static std::function<void(const ScriptEntry&)> observer;
  return observer;
}

const char* ActionName(PointerKind action) {
  return action == PointerKind::Down ? "down" : action == PointerKind::Move ? "move" : "up";
}

}  // namespace

// On a screen 960 high, "0.5h" gives 480; a pixel value passes through unchanged.
float ScriptCoordinate::Resolve(int screenWidth, int screenHeight) const {
  switch (unit) {
    case Unit::Width: return value * static_cast<float>(screenWidth);
    case Unit::Height: return value * static_cast<float>(screenHeight);
    case Unit::Pixels: break;
  }
  return value;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
  // Only a regular file, opened without blocking: a FIFO here would hang the start for ever.
  std::string text, why;
  switch (ReadDataFile(path, text, &why)) {
    case DataFileRead::Ok: return Parse(text, path, error);
    case DataFileRead::Missing: why = path + " cannot read the script file"; break;
    case DataFileRead::Refused: break;
  }
  // Drops the leading path and the one character after it from the reason, then puts the path back
  // with a colon: "run.json cannot read the script file" becomes "run.json: cannot read the script
  // file". The min keeps substr from throwing when the reason is shorter than that.
  if (error) *error = path + ": " + why.substr(std::min(why.size(), path.size() + 1));
  return std::nullopt;
}

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view fileName, std::string* error) {
  auto report = [&](const std::string& message) {
    if (error) *error = std::string(fileName) + ": " + message;
    return std::nullopt;
  };
  Json root;
  std::string parseError;
  if (!ParseJson(text, root, &parseError, /*allowComments=*/true)) {
    // "line L, column C: reason" -> "line L, column C: malformed JSON: reason"
    size_t colon = parseError.find(": ");
    return report(parseError.substr(0, colon) + ": malformed JSON: " + parseError.substr(colon + 2));
  }
  if (!root.is_array()) return report(std::string("a script is a JSON list of entries, not a JSON ") + root.type_name());

  InputScript script;
  script.entries_.reserve(root.size());
  double jumped = 0;  // repeated jumps must not add up past the clock's range either
  for (size_t i = 0; i < root.size(); ++i) {
    try {
      script.entries_.push_back(ParseEntry(root[i], i));
      // Entries of other kinds hold 0 here, so only clock entries add to the sum. The check stands
      // inside the try so that the entry which passes the limit is named like any other fault.
      jumped += script.entries_.back().clockJump;
      if (jumped > Clock::MaxSeconds) Fail(i, "clock", "the script's clock jumps add up to more than the clock's whole range (year 1 to 9999)");
    } catch (const EntryError& e) {
      // People count entries from 1 while the pointer counts from 0, so index 2 reads "entry 3
      // (/2/...)".
      return report("entry " + std::to_string(i + 1) + " (" + e.pointer + "): " + e.reason);
    }
  }
  // The binary searches in Feed, FocusAt and DeltaAt need frame order, and stability keeps file
  // order within a frame: entries for frames 5, 1, 5 become 1, then the first 5, then the second.
  // A down and an up on one frame therefore stay in that order.
  std::ranges::stable_sort(script.entries_, {}, &ScriptEntry::frame);
  return script;
}

void InputScript::Feed(int64_t frame, InputState& input, int screenWidth, int screenHeight) const {
  // Not std::ranges: clang 14 (the fuzz build) cannot iterate libstdc++ 12's subrange.
  struct ByFrame {
    bool operator()(const ScriptEntry& e, int64_t f) const { return e.frame < f; }
    bool operator()(int64_t f, const ScriptEntry& e) const { return f < e.frame; }
  };
  // Both ends are equal when no entry names this frame, and the loop then does nothing.
  auto [first, last] = std::equal_range(entries_.begin(), entries_.end(), frame, ByFrame{});
  for (auto it = first; it != last; ++it) {
    const ScriptEntry& e = *it;
    // The observer is called before the entry takes effect, so it still sees the clock as it was
    // before the jump, and hears an ad action before the ad listener does.
    if ((e.kind == ScriptEntry::Kind::Clock || e.kind == ScriptEntry::Kind::Ad) && FeedObserver()) FeedObserver()(e);
    if (e.kind == ScriptEntry::Kind::Clock) {
      Clock::Jump(e.clockJump);
      // Written after the jump, so the time in the trace is the new one.
      trace::Write("input", "clock", trace::Args().Add(e.clockJump).Add(Clock::FormatIso8601(Clock::UtcNow())));
      continue;
    }
    if (e.kind == ScriptEntry::Kind::Ad) {
      trace::Write("input", "ad", trace::Args().Add(e.ad));
      NotifyAd(e.ad);
      continue;
    }
    if (e.kind == ScriptEntry::Kind::App || e.kind == ScriptEntry::Kind::Delta) continue;
    if (e.kind == ScriptEntry::Kind::Key) {
      input.KeyEvent(e.key, e.down);
      trace::Write("input", "key", trace::Args().Add(KeyName(e.key)).Add(e.down ? "down" : "up"));
      continue;
    }
    // Default position for an up without coordinates: the pointer's, or for a touch the last
    // position of that finger. If no current touch has this id, the pointer's position stands.
    Vector2 at = input.PointerPosition();
    if (e.touch >= 0) {
      for (int i = 0; i < input.TouchCount(); ++i) {
        if (input.TouchAt(i).fingerId == e.touch) at = input.TouchAt(i).position;
      }
    }
    // Given coordinates override the default. On a 540 by 960 screen, "0.5w" and "0.25h" give 270
    // and 240.
    if (e.x && e.y) at = {e.x->Resolve(screenWidth, screenHeight), e.y->Resolve(screenWidth, screenHeight)};
    if (e.touch >= 0) {
      TouchPhase phase = e.action == PointerKind::Down ? TouchPhase::Began
                         : e.action == PointerKind::Move ? TouchPhase::Moved
                                                          : TouchPhase::Ended;
      input.TouchEvent(e.touch, phase, at.x, at.y);
      trace::Write("input", "touch", trace::Args().Add(e.touch).Add(ActionName(e.action)).Add(at.x).Add(at.y));
    } else {
      input.PointerEvent(e.action, at.x, at.y, e.button);
      trace::Write("input", "pointer", trace::Args().Add(ActionName(e.action)).Add(at.x).Add(at.y).Add(e.button));
    }
  }
}

// Starts at the first entry of the frame and scans to its end, so background followed by
// foreground yields true. An empty result means that no change is asked for, which is different
// from false.
std::optional<bool> InputScript::FocusAt(int64_t frame) const {
  std::optional<bool> focused;
  auto first = std::lower_bound(entries_.begin(), entries_.end(), frame,
                                [](const ScriptEntry& e, int64_t f) { return e.frame < f; });
  for (auto it = first; it != entries_.end() && it->frame == frame; ++it) {
    if (it->kind == ScriptEntry::Kind::App) focused = it->focused;
  }
  return focused;
}

// Answers only for the exact frame of an entry: with a delta at frame 10, frame 11 yields nothing,
// so the caller has to hold on to the value for later frames.
std::optional<double> InputScript::DeltaAt(int64_t frame) const {
  std::optional<double> delta;
  auto first = std::lower_bound(entries_.begin(), entries_.end(), frame,
                                [](const ScriptEntry& e, int64_t f) { return e.frame < f; });
  for (auto it = first; it != entries_.end() && it->frame == frame; ++it) {
    if (it->kind == ScriptEntry::Kind::Delta) delta = it->delta;
  }
  return delta;
}

// Replaces the previous listener; an empty function removes it.
void InputScript::SetAdListener(std::function<void(std::string_view action)> listener) {
  AdListener() = std::move(listener);
}

// Calls the listener directly, before returning. The action is only a view of the caller's text,
// so a listener that keeps it must copy it.
void InputScript::NotifyAd(std::string_view action) {
  if (AdListener()) AdListener()(action);
}

// Holds one observer at a time, so setting another replaces it, and an empty function stops the
// reports.
void InputScript::SetFeedObserver(std::function<void(const ScriptEntry& entry)> observer) {
  FeedObserver() = std::move(observer);
}

}  // namespace engine
