/*
 * Writes one run of the engine to a file of JSON lines, and plays such a file back frame by frame
 * while checking that the engine goes the same way. RunRecording puts down a header, then events,
 * ad answers and remote readings as they are heard, a state digest at intervals and an end line
 * that counts the lines before it. RunReplay::Load checks the whole file before anything is played
 * and sorts its lines into ops_, answers_, readings_ and checks_. Feed then pushes the ops of a
 * frame into the engine, while the sources set by Install answer its ad and remote requests. Both
 * classes hang callbacks holding their own address on static hooks, so they must take them off
 * before they go. Calls run Open, WriteHeader, BeginStep and events, EndFrame, Close on one side,
 * and Load, Install, Feed, EndFrame, Finish on the other.
 */
#include "engine/services/RunRecording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Clock.h"
#include "engine/core/Trace.h"
#include "engine/data/DataFile.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/Key.h"

namespace engine::services {

// One event line, parsed and checked, waiting in ops_ for its frame. The kind decides which fields
// count: Resize uses a and b, PadAxis keeps the axis index in a and the value in x, Delta uses x,
// Ad and Text use text. The rest keep their defaults.
struct RunReplay::Op {
  enum class Kind : uint8_t {
    Pointer, Touch, Key, Text, Mouse, TextEvents, Focus, Pause, Quit, Resize, Clock, Ad, Wait, Delta,
    PadAxis, PadButton, PadReleased
  };
  Kind kind = Kind::Wait;
  int64_t frame = 0;
  // Place in the recording, kept so that a divergence found during the replay can name the line.
  int line = 0;
  bool traced = false;  // written by the script or the bot, whose events are trace lines
  PointerKind pointer = PointerKind::Down;
  TouchPhase phase = TouchPhase::Began;
  Key key = Key::None;
  bool flag = false;
  int a = 0, b = 0;  // button, finger, or the new size
  float x = 0, y = 0;
  double seconds = 0;
  std::string text;
};

namespace {

// The texts must equal what RuntimePlatformName writes into the header, and their order must be
// that of RuntimePlatform, as ParseHeader casts the index found here to the enum.
constexpr std::string_view kPlatforms[] = {"Headless", "Linux", "Windows", "MacOS", "Android", "IPhone"};
// Indexed by TouchPhase when recording and cast back from the index when loading, so the order is
// the enum's.
constexpr std::string_view kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
// Indexed by source_ in By. Load takes index 0 as an untraced device event and the other two as
// traced ones.
constexpr std::string_view kSources[] = {"device", "script", "bot"};
constexpr std::string_view kPadAxes[] = {"LeftX", "LeftY"};
constexpr std::string_view kPadButtons[] = {"A", "B", "X", "Y", "Back", "Start"};
// A new axis or button without a name here stops the build instead of reading past the table. The
// check sees the count, not the order.
static_assert(std::size(kPadAxes) == static_cast<size_t>(GamepadAxis::Count));
static_assert(std::size(kPadButtons) == static_cast<size_t>(GamepadButton::Count));
// Limit for the sides of a screen or resize when a recording is read; OnResize writes the size it
// is given unchecked.
constexpr int kMaxSide = 16384;
// Past any frame a run can reach (--frames allows 1e9).
constexpr int64_t kMaxFrame = 1'000'000'000'000;

// These three words are also the ones Load accepts in kActions, so what OnPointer writes can be
// read back.
std::string_view PointerName(PointerKind k) {
  return k == PointerKind::Down ? "down" : k == PointerKind::Move ? "move" : "up";
}

// The script's and the bot's names of a touch phase in their trace lines.
std::string_view TouchActionName(TouchPhase p) {
  // Stationary and Canceled would come out as "up", but Load refuses those phases for traced
  // touches, the ones this name is asked for.
  return p == TouchPhase::Began ? "down" : p == TouchPhase::Moved ? "move" : "up";
}

// Thrown while a line is checked; carries the place and the fault out to Load.
struct LineError {
  // JSON pointer to the faulty field within the line's object, such as "/screen/0"; empty when the
  // fault is of the line as a whole.
  std::string pointer;
  std::string reason;
};

// The field may be a path already: "set_pref/2" becomes "/set_pref/2". Being noreturn lets Need
// and OneOf end in a call to it without returning a value.
[[noreturn]] void Bad(std::string_view field, std::string reason) {
  throw LineError{field.empty() ? std::string() : "/" + std::string(field), std::move(reason)};
}

// Keeps a quoted value short in messages: a dump of 41 bytes or more is cut to its first 37 plus
// three dots, 40 in all.
std::string Shown(const Json& v) {
  std::string s = v.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// The fault is given for the whole line, since a missing field has no place to point to. The
// result refers into o and lives no longer than it.
const Json& Need(const Json& o, std::string_view field) {
  auto it = o.find(field);
  if (it == o.end()) Bad("", "missing '" + std::string(field) + "'");
  return *it;
}

// Accepts 3 and also 3.0, but not 3.5 or "3". A float must stay below 9e15 in size, where doubles
// still hold each whole number exactly, so the cast to int64_t loses nothing.
int64_t Whole(const Json& o, std::string_view field, int64_t min, int64_t max) {
  const Json& v = Need(o, field);
  bool whole = v.is_number_integer() || (v.is_number_float() && std::isfinite(v.get<double>()) &&
                                         std::floor(v.get<double>()) == v.get<double>() && std::fabs(v.get<double>()) < 9e15);
  if (!whole) Bad(field, "must be a whole number, not " + Shown(v));
  // Unsigned is tested first because such a value also counts as an integer to the JSON library.
  // One above INT64_MAX is held at INT64_MAX, so that the cast cannot turn it negative before the
  // range check.
  int64_t n = v.is_number_unsigned() ? (v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX
                                                                                               : static_cast<int64_t>(v.get<uint64_t>()))
              : v.is_number_integer() ? v.get<int64_t>()
                                      : static_cast<int64_t>(v.get<double>());
  if (n < min || n > max) Bad(field, "must be from " + std::to_string(min) + " to " + std::to_string(max) + ", not " + Shown(v));
  return n;
}

// The lower limit is inclusive, and there is no upper one besides being finite.
double Number(const Json& o, std::string_view field, double min) {
  const Json& v = Need(o, field);
  if (!v.is_number()) Bad(field, "must be a number, not " + Shown(v));
  double d = v.get<double>();
  if (!std::isfinite(d) || d < min) Bad(field, "must be a finite number of at least " + std::to_string(min) + ", not " + Shown(v));
  return d;
}

// The limit of -1e300 lies far below the lowest float, so it turns away no value a float could
// hold; the conversion decides. 1e39, for one, is a fine double but is refused here.
float Float(const Json& o, std::string_view field) {
  double d = Number(o, field, -1e300);
  float f = 0;
  if (!DoubleToFloat(d, f) || !std::isfinite(f)) Bad(field, Shown(Need(o, field)) + " is beyond the float range");
  return f;
}

bool Bool(const Json& o, std::string_view field) {
  const Json& v = Need(o, field);
  if (!v.is_boolean()) Bad(field, "must be true or false, not " + Shown(v));
  return v.get<bool>();
}

// Returns a reference into o, so the parsed line has to outlive its use.
const std::string& Text(const Json& o, std::string_view field) {
  const Json& v = Need(o, field);
  if (!v.is_string()) Bad(field, "must be a string, not " + Shown(v));
  return v.get_ref<const std::string&>();
}

// Gives the index of the matching name, which callers cast to an enum or compare with a fixed
// position; the table's order is therefore part of its meaning. The match is exact, case included,
// and a failure lists the accepted names.
template <size_t N>
size_t OneOf(const Json& o, std::string_view field, const std::string_view (&names)[N]) {
  const std::string& s = Text(o, field);
  for (size_t i = 0; i < N; ++i)
    if (names[i] == s) return i;
  std::string list;
  for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
  Bad(field, "unknown value '" + s + "' (" + list + ")");
}

// A misspelt or unknown field fails the load instead of being passed over. It does not ask for any
// field to be there; Need does that when the field is read.
void OnlyFields(const Json& o, std::initializer_list<std::string_view> allowed) {
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) Bad(it.key(), "unknown field '" + it.key() + "'");
  }
}

// File contents in a header: the text itself, or {"base64": ...} for bytes that are not UTF-8.
Json FileContents(const std::optional<std::string>& bytes) {
  // No value becomes null, which keeps it apart from an empty text, written as "".
  if (!bytes) return nullptr;
  Json text = *bytes;
  // dump throws on a string that is not UTF-8, so it serves as the test and its result is thrown
  // away. On a throw the bytes go on to the base64 form below.
  try {
    (void)text.dump();
    return text;
  } catch (const Json::exception&) {
  }
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  const std::string& in = *bytes;
  // Each three bytes form 24 bits, cut into four digits of 6 bits. Missing bytes count as zero and
  // their digits become '='. The single byte 0xFF gives v = 0xFF0000, the digits 63 and 48, and so
  // "/w==".
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < in.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kDigits[v & 63] : '=';
  }
  return Json{{"base64", out}};
}

// Reverses FileContents: null gives no value, a string is taken as it is, and an object must hold
// base64 and nothing else. The field itself must be present, even when it is null.
std::optional<std::string> ParseFileContents(const Json& o, std::string_view field) {
  const Json& v = Need(o, field);
  if (v.is_null()) return std::nullopt;
  if (v.is_string()) return v.get<std::string>();
  if (!v.is_object() || v.size() != 1 || !v.contains("base64") || !v["base64"].is_string())
    Bad(field, "must be the file's text, {\"base64\": ...} or null, not " + Shown(v));
  const std::string& in = v["base64"].get_ref<const std::string&>();
  if (in.size() % 4 != 0) Bad(std::string(field) + "/base64", "is not base64 (its length is not a multiple of 4)");
  std::string out;
  // acc collects 6 bits per digit, and bits counts how many of its low bits are not yet written
  // out. Older bits shift out at the top, which is harmless in an unsigned value.
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    int d = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+' ? 62 : c == '/' ? 63 : -1;
    // Padding counts only in the last two places and ends the decoding. An '=' further forward has
    // no digit value and is refused by the next check.
    if (c == '=' && i + 2 >= in.size()) break;
    if (d < 0) Bad(std::string(field) + "/base64", "is not base64 (character " + std::to_string(i + 1) + ")");
    acc = (acc << 6) | static_cast<uint32_t>(d);
    bits += 6;
    // For "/w==" the digits 63 and 48 make 4080 in 12 bits; the upper 8 give 255, the byte 0xFF,
    // and the 4 left over are dropped at the padding.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  return out;
}

// ParseHeader is the counterpart: it refuses fields it does not know, so a field added here has to
// be added there as well.
Json HeaderJson(const RecordingHeader& h) {
  Json j = Json::object();
  // This key marks the file as a recording; Load looks for it before it reads anything else of the
  // first line.
  j["skyrail_recording"] = kRecordingFormat;
  j["version"] = h.version;
  j["build"] = h.build;
  j["data"] = h.data;
  j["seed"] = h.seed;
  j["clock"] = h.clock;
  // For people reading the file. ParseHeader lets it through but takes the time from "clock".
  j["clock_text"] = Clock::FormatIso8601(h.clock);
  j["platform"] = std::string(RuntimePlatformName(h.platform));
  j["screen"] = Json::array({h.width, h.height});
  j["dpi"] = h.dpi;
  j["fixed_delta"] = h.fixedDelta;
  j["offline"] = h.offline;
  j["ads_visible"] = h.adsVisible;
  j["ads_auto_close"] = h.adsAutoClose;
  j["scene"] = h.scene;
  j["set_pref"] = h.setPrefs;
  j["prefs_json"] = FileContents(h.prefsJson);
  j["services_json"] = FileContents(h.servicesJson);
  j["services"] = h.services;
  j["analytics_session"] = h.analyticsSession;
  // Anything but an object is written as {}, because ParseHeader accepts nothing else under this
  // name.
  j["run"] = h.run.is_object() ? h.run : Json::object();
  return j;
}

// Runs once Load has matched the format and the version, so a field unknown here is an error and
// not a sign of another format. Faults leave as LineError.
RecordingHeader ParseHeader(const Json& j) {
  OnlyFields(j, {"skyrail_recording", "version", "build", "data", "seed", "clock", "clock_text", "platform", "screen",
                 "dpi", "fixed_delta", "offline", "ads_visible", "ads_auto_close", "scene", "set_pref", "prefs_json",
                 "services_json", "services", "analytics_session", "run"});
  RecordingHeader h;
  h.version = Text(j, "version");
  h.build = Text(j, "build");
  h.data = Text(j, "data");
  h.seed = static_cast<uint32_t>(Whole(j, "seed", 0, UINT32_MAX));
  h.clock = Whole(j, "clock", 0, INT64_MAX);
  h.platform = static_cast<RuntimePlatform>(OneOf(j, "platform", kPlatforms));
  const Json& screen = Need(j, "screen");
  if (!screen.is_array() || screen.size() != 2) Bad("screen", "must be [width, height], not " + Shown(screen));
  // Whole reads named fields, so the two array items are wrapped as fields "0" and "1".
  Json size = {{"0", screen[0]}, {"1", screen[1]}};
  try {
    h.width = static_cast<int>(Whole(size, "0", 1, kMaxSide));
    h.height = static_cast<int>(Whole(size, "1", 1, kMaxSide));
  } catch (LineError& e) {
    // The wrapper is not in the file: a fault at "/1" is renamed "/screen/1", where the reader
    // will find it.
    e.pointer = "/screen" + e.pointer;
    throw;
  }
  h.dpi = Float(j, "dpi");
  if (!(h.dpi > 0)) Bad("dpi", "must be positive");
  h.fixedDelta = Float(j, "fixed_delta");
  // Zero is allowed here, unlike for dpi.
  if (h.fixedDelta < 0 || h.fixedDelta > 10) Bad("fixed_delta", "must be from 0 to 10 seconds");
  h.offline = Bool(j, "offline");
  h.adsVisible = Bool(j, "ads_visible");
  h.adsAutoClose = Bool(j, "ads_auto_close");
  h.scene = Text(j, "scene");
  if (h.scene.empty()) Bad("scene", "must name a scene");
  const Json& prefs = Need(j, "set_pref");
  if (!prefs.is_array()) Bad("set_pref", "must be a list of KEY=VALUE texts, not " + Shown(prefs));
  for (size_t i = 0; i < prefs.size(); ++i) {
    if (!prefs[i].is_string()) Bad("set_pref/" + std::to_string(i), "must be a string, not " + Shown(prefs[i]));
    h.setPrefs.push_back(prefs[i].get<std::string>());
  }
  h.prefsJson = ParseFileContents(j, "prefs_json");
  h.servicesJson = ParseFileContents(j, "services_json");
  h.services = Text(j, "services");
  // This field and "run" may be absent, and then the header keeps its defaults; the others checked
  // above are required.
  if (j.contains("analytics_session")) {
    h.analyticsSession = Text(j, "analytics_session");
    if (h.analyticsSession.size() > 64) Bad("analytics_session", "must be at most 64 characters");
  }
  if (j.contains("run")) {
    if (!j["run"].is_object()) Bad("run", "must be an object, not " + Shown(j["run"]));
    h.run = j["run"];
  }
  return h;
}

}  // namespace

// --- Recording

RunRecording::RunRecording() = default;

// An open file here means Close was not called. The hooks hold this object's address and must go
// before it does. The file stays without an end line, and Load refuses it for that.
RunRecording::~RunRecording() {
  if (file_) {
    InputScript::SetFeedObserver({});
    AdNetwork::SetAnswerRecorder({});
    RemoteValues::SetReloadRecorder({});
    std::fclose(file_);
  }
}

// An existing file is emptied at once. On failure file_ stays null, error is filled if given, and
// Line drops whatever it is handed.
bool RunRecording::Open(const std::string& path, std::string* error) {
  path_ = path;
  std::error_code ec;
  // The form with an error code does not throw; a path that does not exist simply is not a
  // directory and goes on to fopen.
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = path + ": is a directory; --record names the file to write";
    return false;
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write the recording file '" + path + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

// Every line of the file passes through here. After the first failed write nothing more is
// written, as later lines would follow a gap; failure_ keeps the reason until Close reports it.
void RunRecording::Line(Json line) {
  if (!file_ || !failure_.empty()) return;
  // Paths in logged lines may hold bytes that are not UTF-8.
  std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
  text += '\n';
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failure_ = std::strerror(errno);
  // Counts the header too, since Load compares the number in the end line with the lines of the
  // file above it.
  ++lines_;
  dirty_ = true;
  // Any line ends a run of waits, so the next OnWaited writes a new mark.
  lastWasWait_ = false;
}

// The header goes out before the hooks are set, because Load takes the first line as the header
// and an event ahead of it would spoil the file.
void RunRecording::WriteHeader(const RecordingHeader& header) {
  Line(HeaderJson(header));
  // From now on the script's clock and ad entries, the ad answers and the remote readings are heard.
  InputScript::SetFeedObserver([this](const ScriptEntry& e) {
    if (e.kind == ScriptEntry::Kind::Clock) Line(By(Event("clock", e.clockJump)));
    if (e.kind == ScriptEntry::Kind::Ad) Line(Event("ad", e.ad));
  });
  // The line carries the answer's own frame instead of frame_. The request kind and n together are
  // the key under which the replay finds it again.
  AdNetwork::SetAnswerRecorder([this](AdRequest kind, int n, const AdAnswer& a) {
    Json line = {{"f", a.frame}, {"answer", std::string(AdRequestName(kind))}, {"n", n}, {"result", a.result}, {"latency", a.latency}};
    Line(std::move(line));
  });
  RemoteValues::SetReloadRecorder([this](int64_t frame, const RemoteReload& r) {
    // A reading that was not taken is written as null, which differs from {}, a reading that was
    // taken and held no values.
    Json values = Json::object();
    for (const auto& [k, v] : r.values) values[k] = v;
    Line({{"f", frame}, {"remote", r.taken ? values : Json(nullptr)}, {"logged", r.logged}});
  });
  // Puts the header on its way to disk at once, so it is there even if the run stops in its first
  // frame.
  std::fflush(file_);
}

// Stamps the line with frame_, so BeginStep has to come before the events of a step. The kind is
// the name of the field, which is how Load tells the lines apart.
Json RunRecording::Event(std::string_view kind, Json value) {
  Json line = Json::object();
  line["f"] = frame_;
  line[std::string(kind)] = std::move(value);
  return line;
}

// Adds who caused the event, taken from source_ at the time of the call. Load requires the field
// on pointer, touch, key and clock lines and refuses it on the others.
Json RunRecording::By(Json line) const {
  line["by"] = std::string(kSources[static_cast<size_t>(source_)]);
  return line;
}

// Frames may repeat, as they do over paused steps, but must not go down: Load refuses a frame
// lower than the one before.
void RunRecording::BeginStep(int64_t frame) { frame_ = frame; }

void RunRecording::OnPointer(PointerKind kind, float x, float y, int button) {
  Json line = Event("pointer", std::string(PointerName(kind)));
  line["x"] = x;
  line["y"] = y;
  line["button"] = button;
  Line(By(std::move(line)));
}

void RunRecording::OnTouch(int fingerId, TouchPhase phase, float x, float y) {
  Json line = Event("touch", fingerId);
  line["phase"] = std::string(kPhases[static_cast<size_t>(phase)]);
  line["x"] = x;
  line["y"] = y;
  Line(By(std::move(line)));
}

// Load refuses the name of Key::None, so such an event must not reach the file.
void RunRecording::OnKey(Key key, bool down) {
  if (key == Key::None) return;
  Json line = Event("key", std::string(KeyName(key)));
  line["down"] = down;
  Line(By(std::move(line)));
}

void RunRecording::OnText(std::string_view utf8) { Line(Event("text", std::string(utf8))); }

// Pads are the window's devices only: no script or bot writes them.
void RunRecording::OnGamepadAxis(GamepadAxis axis, float value) {
  Json line = Event("pad_axis", std::string(kPadAxes[static_cast<size_t>(axis)]));
  line["value"] = value;
  Line(std::move(line));
}

void RunRecording::OnGamepadButton(GamepadButton button, bool down) {
  Json line = Event("pad_button", std::string(kPadButtons[static_cast<size_t>(button)]));
  line["down"] = down;
  Line(std::move(line));
}

void RunRecording::OnGamepadReleased() { Line(Event("pad_released", true)); }

// Only a change is written, so a caller can report the state each step without filling the file.
// OnTextEventsPresent works the same way.
void RunRecording::OnMousePresent(bool present) {
  if (present == mousePresent_) return;
  mousePresent_ = present;
  Line(Event("mouse", present));
}

void RunRecording::OnTextEventsPresent(bool present) {
  if (present == textEvents_) return;
  textEvents_ = present;
  Line(Event("text_events", present));
}

void RunRecording::OnFocus(bool focused) { Line(Event("focus", focused)); }

// A return from pause can write two lines, the clock jump and then the pause. Without
// clockFollowsRealTime_ the time away is not measured and only the pause is written.
void RunRecording::OnPause(bool paused) {
  if (clockFollowsRealTime_) {
    auto now = std::chrono::steady_clock::now();
    // The steady clock does not run backwards, so the time away is never negative, which Load
    // requires of a clock line. An empty pausedAt_ means no pause was heard before this return,
    // and then there is nothing to catch up.
    if (paused) {
      pausedAt_ = now;
    } else if (pausedAt_ != std::chrono::steady_clock::time_point{}) {
      // The world heard no frames meanwhile; its clock catches up with the real one before it
      // hears of the return.
      double away = std::chrono::duration<double>(now - pausedAt_).count();
      // The jump happens here and is recorded with the same number: after 12.5 seconds away the
      // line holds "clock": 12.5, and the replay jumps by that much instead of measuring.
      Clock::Jump(away);
      Json line = Event("clock", away);
      // Set outright and not through By, since this jump comes from the real clock whatever
      // source_ says. As a device event it leaves no trace line in the replay.
      line["by"] = "device";
      Line(std::move(line));
    }
  }
  // Comes after the clock line, so that the replay, which applies lines in file order, also moves
  // the clock before it tells the engine of the return.
  Line(Event("pause", paused));
}

// The value carries nothing; a line needs one, and Load accepts only true for it.
void RunRecording::OnQuit() { Line(Event("quit", true)); }

void RunRecording::OnResize(int width, int height) { Line(Event("resize", Json::array({width, height}))); }

void RunRecording::OnWaited() {
  // Empty paused steps change nothing: one mark stands for a run of them.
  if (lastWasWait_) return;
  // Line clears lastWasWait_, so the flag is set after it. In the replay this mark ends one Feed
  // and leaves the later lines of the same frame to the next.
  Line(Event("wait", true));
  lastWasWait_ = true;
  Flush();
}

// Feed gives this value back through delta_, so the replay need not measure the frame itself.
void RunRecording::OnMeasuredDelta(float seconds) { Line(Event("dt", seconds)); }

// The digest is taken once the frame is over, and RunReplay::EndFrame compares it at the same
// point. It is written only for frames that are multiples of kCheckEvery and only if a digest
// function is set.
void RunRecording::EndFrame() {
  if (digest_ && frame_ % kCheckEvery == 0) Line(Event("check", digest_()));
  Flush();
}

void RunRecording::Flush() {
  // A line per frame at most reaches the disk, so a run cut short keeps what it did.
  if (dirty_ && file_) {
    // An earlier failure is kept, since the first reason tells more than those that follow from
    // it.
    if (std::fflush(file_) != 0 && failure_.empty()) failure_ = std::strerror(errno);
    dirty_ = false;
  }
}

// Returns true at once if no file is open, so a second call does no harm. A write that failed at
// any time during the run is reported here, as Line itself returns nothing.
bool RunRecording::Close(std::string_view reason, int64_t frames, std::string* error) {
  if (!file_) return true;
  // The hooks go first: a line heard after the end line would make Load refuse the file.
  InputScript::SetFeedObserver({});
  AdNetwork::SetAnswerRecorder({});
  RemoteValues::SetReloadRecorder({});
  // lines_ is read before Line raises it, so the end line does not count itself. A header and five
  // events give 6, and Load, finding this line to be the 7th, checks 6 against 7 - 1.
  Line({{"end", std::string(reason)}, {"frames", frames}, {"lines", lines_}});
  if (std::fflush(file_) != 0 && failure_.empty()) failure_ = std::strerror(errno);
  // Closing writes out what is still buffered and can fail too, for instance on a full disk, so
  // its result counts.
  if (std::fclose(file_) != 0 && failure_.empty()) failure_ = std::strerror(errno);
  // Tells the destructor that the hooks are already off and the file is closed.
  file_ = nullptr;
  if (!failure_.empty()) {
    if (error) *error = "the recording '" + path_ + "' could not be written whole: " + failure_;
    return false;
  }
  return true;
}

// --- Replay

RunReplay::~RunReplay() {
  // The sources hold this object's address. They are cleared only if Install set them, so a replay
  // that was loaded and never installed leaves the hooks of others alone.
  if (installed_) {
    AdNetwork::SetAnswerSource({});
    RemoteValues::SetReloadSource({});
  }
}

// Goes through the file once and stops at the first fault, with a message of the form "path: line
// N (/field): reason". The caller gets either a replay whose lines have all been checked or null.
std::unique_ptr<RunReplay> RunReplay::Load(const std::string& path, std::string_view version, std::string_view build,
                                           std::string* error) {
  auto fail = [&](std::string message) -> std::unique_ptr<RunReplay> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  std::string text;
  switch (ReadDataFile(path, text, error, kMaxRecordingBytes)) {
    case DataFileRead::Ok: break;
    case DataFileRead::Missing: return fail(path + ": no such file");
    // The message is left to ReadDataFile, which was handed error.
    case DataFileRead::Refused: return nullptr;
  }
  if (text.empty()) return fail(path + ": is empty, not a recording");

  std::unique_ptr<RunReplay> replay(new RunReplay());
  replay->path_ = path;
  size_t start = 0;
  int line = 0;
  int64_t lastFrame = 0;
  bool ended = false;
  // Pairs of request kind and number already answered; the replay looks answers up by that pair,
  // so it must be unique.
  std::set<std::pair<int, int>> seenAnswers;
  while (start < text.size()) {
    ++line;
    // Each line ends in a newline, the last one too. A tail without one is refused even if it
    // parses, since the recorder writes the newline together with the line.
    size_t end = text.find('\n', start);
    bool cut = end == std::string::npos;
    std::string_view body(text.data() + start, (cut ? text.size() : end) - start);
    start = cut ? text.size() : end + 1;
    auto where = [&](const std::string& pointer) {
      return path + ": line " + std::to_string(line) + (pointer.empty() ? "" : " (" + pointer + ")") + ": ";
    };
    // Tested before parsing, so that even an empty line after the end is refused.
    if (ended) return fail(where("") + "there is more after the end line");
    Json j;
    std::string parseError;
    if (!ParseJson(body, j, &parseError)) {
      // In a last line without its newline, broken JSON is put down to the cut and not to its
      // syntax.
      if (cut) return fail(where("") + "the recording is cut short in the middle of a line");
      // "line 1, column C: reason" of the one line: keep the column.
      size_t comma = parseError.find(", ");
      return fail(where("") + "malformed JSON at" + (comma == std::string::npos ? " " + parseError : parseError.substr(comma + 1)));
    }
    if (cut) return fail(where("") + "the recording is cut short in the middle of a line");
    try {
      if (!j.is_object()) Bad("", std::string("a line is a JSON object, not ") + j.type_name());
      if (line == 1) {
        // The order of checks gives the most useful message: first whether it is a recording at
        // all, then the format, then the version, and only then the single fields.
        if (!j.contains("skyrail_recording")) Bad("", "this is not a skyrail recording (its first line has no \"skyrail_recording\")");
        int64_t format = Whole(j, "skyrail_recording", 0, INT32_MAX);
        if (format != kRecordingFormat)
          Bad("skyrail_recording", "recording format " + std::to_string(format) + "; this build reads format " +
                                       std::to_string(kRecordingFormat));
        // Another build's lines may mean other things: its version is checked before anything else.
        const std::string& recorded = Text(j, "version");
        if (recorded != version) {
          std::string_view thisBuild = build;
          // The build only serves the message here. ParseHeader has not checked it yet, so a
          // missing or wrongly typed one is left out instead of failing.
          std::string recordedBuild = j.contains("build") && j["build"].is_string() ? " (" + j["build"].get<std::string>() + ")" : "";
          return fail(path + ": recorded by skyrail " + recorded + recordedBuild + "; this is skyrail " + std::string(version) +
                      " (" + std::string(thisBuild) + "): a recording replays only on the build that made it");
        }
        replay->header_ = ParseHeader(j);
        continue;
      }
      if (j.contains("end")) {
        OnlyFields(j, {"end", "frames", "lines"});
        static constexpr std::string_view kEnds[] = {"frames", "quit"};
        replay->endedByQuit_ = OneOf(j, "end", kEnds) == 1;
        // A run quit after 100 frames may hold a quit line of frame 101, and 100 + 1 is not below
        // 101. With the end "frames" the same file is refused.
        replay->endFrames_ = Whole(j, "frames", 0, kMaxFrame);
        int64_t lines = Whole(j, "lines", 0, INT64_MAX);
        // A quit is heard as the next frame begins, which then does not run.
        if (replay->endFrames_ + (replay->endedByQuit_ ? 1 : 0) < lastFrame)
          Bad("frames", "the run ended at frame " + std::to_string(replay->endFrames_) + ", before the frame " +
                            std::to_string(lastFrame) + " of the lines above");
        // Finds whole lines that were lost or added, which parsing alone would not notice.
        if (lines != line - 1)
          Bad("lines", "the end line counts " + std::to_string(lines) + " lines before it, the file has " +
                           std::to_string(line - 1) + ": lines are missing or were added");
        ended = true;
        continue;
      }
      static constexpr std::string_view kKinds[] = {"pointer", "touch", "key", "text", "mouse", "text_events", "focus",
                                                    "pause", "quit", "resize", "clock", "ad", "wait", "dt", "answer", "remote",
                                                    "check", "pad_axis", "pad_button", "pad_released"};
      std::string_view kind;
      // Goes on after the first match, so that a line with two kinds is refused instead of being
      // read as whichever comes first in the table.
      for (std::string_view k : kKinds) {
        if (!j.contains(k)) continue;
        if (!kind.empty()) Bad("", "a line has one of '" + std::string(kind) + "' and '" + std::string(k) + "', not both");
        kind = k;
      }
      if (kind.empty()) Bad("", "no event, answer or end in this line");
      // Only a remote reading may belong to frame 0; the other lines start at frame 1.
      int64_t frame = Whole(j, "f", kind == "remote" ? 0 : 1, kMaxFrame);
      // Equal frames are fine and keep their file order. Feed walks ops_ once from front to back
      // and relies on the frames never going down.
      if (frame < lastFrame)
        Bad("f", "frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame) + " of the line above");
      lastFrame = frame;

      if (kind == "answer") {
        OnlyFields(j, {"f", "answer", "n", "result", "latency"});
        static constexpr std::string_view kRequests[] = {"sdk", "interstitial", "rewarded", "banner"};
        auto request = static_cast<AdRequest>(OneOf(j, "answer", kRequests));
        int n = static_cast<int>(Whole(j, "n", 1, INT32_MAX));
        const std::string& result = Text(j, "result");
        if (!IsAdResult(request, result)) Bad("result", "'" + result + "' is not an answer to a" + std::string(request == AdRequest::Interstitial ? "n " : " ") +
                            std::string(AdRequestName(request)) + " request");
        double latency = Number(j, "latency", 0);
        auto key = std::make_pair(static_cast<int>(request), n);
        if (!seenAnswers.insert(key).second) Bad("n", "a second answer to " + std::string(AdRequestName(request)) + " request " + std::to_string(n));
        // Starts as unused; the answer source marks it when it is asked for, and Finish reports
        // one that never was.
        replay->answers_[key] = Answer{AdAnswer{frame, latency, result}, line, false};
        continue;
      }
      if (kind == "check") {
        OnlyFields(j, {"f", "check"});
        if (replay->checks_.count(frame)) Bad("f", "a second check of frame " + std::to_string(frame));
        replay->checks_[frame] = Check{Text(j, "check"), line};
        continue;
      }
      if (kind == "remote") {
        OnlyFields(j, {"f", "remote", "logged"});
        Reading r;
        r.frame = frame;
        r.line = line;
        const Json& values = j["remote"];
        // Null leaves taken unset and the values empty, while an object sets taken even when it
        // has no keys.
        if (!values.is_null()) {
          if (!values.is_object()) Bad("remote", "must be an object of key to text, or null, not " + Shown(values));
          for (auto it = values.begin(); it != values.end(); ++it) {
            if (!it.value().is_string()) Bad("remote" + JsonPointerSegment(it.key()), "must be a string, not " + Shown(it.value()));
            r.reload.values[it.key()] = it.value().get<std::string>();
          }
          r.reload.taken = true;
        }
        const Json& logged = Need(j, "logged");
        if (!logged.is_array()) Bad("logged", "must be a list of texts, not " + Shown(logged));
        for (size_t i = 0; i < logged.size(); ++i) {
          if (!logged[i].is_string()) Bad("logged/" + std::to_string(i), "must be a string, not " + Shown(logged[i]));
          r.reload.logged.push_back(logged[i].get<std::string>());
        }
        replay->readings_.push_back(std::move(r));
        continue;
      }

      // Only events to be pushed into the engine get here. Answers, readings and checks were
      // stored above, since the engine asks for them or they are compared at a frame's end.
      Op op;
      op.frame = frame;
      op.line = line;
      using K = Op::Kind;
      auto by = [&] {
        // Script and bot events are traced, so Apply writes the trace line that the script or bot
        // wrote in the recorded run.
        op.traced = OneOf(j, "by", kSources) != 0;
      };
      if (kind == "pointer") {
        OnlyFields(j, {"f", "pointer", "x", "y", "button", "by"});
        op.kind = K::Pointer;
        static constexpr std::string_view kActions[] = {"down", "move", "up"};
        op.pointer = static_cast<PointerKind>(OneOf(j, "pointer", kActions));
        op.x = Float(j, "x");
        op.y = Float(j, "y");
        op.a = static_cast<int>(Whole(j, "button", -1, 63));
        by();
      } else if (kind == "touch") {
        OnlyFields(j, {"f", "touch", "phase", "x", "y", "by"});
        op.kind = K::Touch;
        // Finger numbers may be negative.
        op.a = static_cast<int>(Whole(j, "touch", -1'000'000, 1'000'000));
        op.phase = static_cast<TouchPhase>(OneOf(j, "phase", kPhases));
        op.x = Float(j, "x");
        op.y = Float(j, "y");
        by();
        if (op.traced && (op.phase == TouchPhase::Stationary || op.phase == TouchPhase::Canceled))
          Bad("phase", "a script or the bot makes only began, moved and ended touches");
      } else if (kind == "key") {
        OnlyFields(j, {"f", "key", "down", "by"});
        op.kind = K::Key;
        const std::string& name = Text(j, "key");
        std::optional<Key> key = KeyFromName(name);
        // The name must come back the same from KeyName, so only the one spelling that OnKey
        // writes is accepted, not another that KeyFromName may also understand.
        if (!key || *key == Key::None || KeyName(*key) != name) Bad("key", "unknown key '" + name + "'");
        op.key = *key;
        op.flag = Bool(j, "down");
        by();
      } else if (kind == "pad_axis") {
        OnlyFields(j, {"f", "pad_axis", "value"});
        op.kind = K::PadAxis;
        // The index is kept in the plain int and cast back to GamepadAxis in Apply; buttons are
        // handled the same way.
        op.a = static_cast<int>(OneOf(j, "pad_axis", kPadAxes));
        op.x = Float(j, "value");
      } else if (kind == "pad_button") {
        OnlyFields(j, {"f", "pad_button", "down"});
        op.kind = K::PadButton;
        op.a = static_cast<int>(OneOf(j, "pad_button", kPadButtons));
        op.flag = Bool(j, "down");
      } else if (kind == "pad_released") {
        OnlyFields(j, {"f", "pad_released"});
        op.kind = K::PadReleased;
        if (!Bool(j, kind)) Bad(kind, "must be true");
      } else if (kind == "text") {
        OnlyFields(j, {"f", "text"});
        op.kind = K::Text;
        op.text = Text(j, "text");
      } else if (kind == "mouse" || kind == "text_events" || kind == "focus" || kind == "pause") {
        OnlyFields(j, {"f", kind});
        op.kind = kind == "mouse" ? K::Mouse : kind == "text_events" ? K::TextEvents : kind == "focus" ? K::Focus : K::Pause;
        op.flag = Bool(j, kind);
      } else if (kind == "quit" || kind == "wait") {
        OnlyFields(j, {"f", kind});
        op.kind = kind == "quit" ? K::Quit : K::Wait;
        if (!Bool(j, kind)) Bad(kind, "must be true");
      } else if (kind == "resize") {
        OnlyFields(j, {"f", "resize"});
        op.kind = K::Resize;
        const Json& size = j["resize"];
        if (!size.is_array() || size.size() != 2) Bad("resize", "must be [width, height], not " + Shown(size));
        // The array is wrapped for Whole as in ParseHeader, and the catch below puts "/resize" in
        // front of the field.
        Json pair = {{"0", size[0]}, {"1", size[1]}};
        try {
          op.a = static_cast<int>(Whole(pair, "0", 1, kMaxSide));
          op.b = static_cast<int>(Whole(pair, "1", 1, kMaxSide));
        } catch (LineError& e) {
          e.pointer = "/resize" + e.pointer;
          throw;
        }
      } else if (kind == "clock") {
        OnlyFields(j, {"f", "clock", "by"});
        op.kind = K::Clock;
        // The clock may only be moved forward.
        op.seconds = Number(j, "clock", 0);
        by();
      } else if (kind == "ad") {
        OnlyFields(j, {"f", "ad"});
        op.kind = K::Ad;
        static constexpr std::string_view kAds[] = {"close", "watch"};
        op.text = std::string(kAds[OneOf(j, "ad", kAds)]);
      } else if (kind == "dt") {
        OnlyFields(j, {"f", "dt"});
        op.kind = K::Delta;
        op.x = Float(j, "dt");
        if (op.x < 0) Bad("dt", "a frame's delta is not negative");
      }
      replay->ops_.push_back(std::move(op));
    } catch (const LineError& e) {
      // Every fault thrown by the field readers ends here and gets the path and line number they
      // do not know.
      return fail(where(e.pointer) + e.reason);
    }
  }
  if (!ended)
    return fail(path + ": line " + std::to_string(line) +
                ": the recording stops without its end line: it was cut short, or the run that made it did not end");
  return replay;
}

// The sources hold this object's address, so it must stay in place while they are set. An empty
// digest is allowed and turns the state checks off.
void RunReplay::Install(StateDigest digest) {
  installed_ = true;
  digest_ = std::move(digest);
  AdNetwork::SetAnswerSource([this](AdRequest kind, int n) -> std::optional<AdAnswer> {
    // Looks up by kind and number, not by frame: the third interstitial request gets the third
    // recorded answer whenever it comes. An unrecorded request gets no value.
    auto it = answers_.find({static_cast<int>(kind), n});
    if (it == answers_.end()) return std::nullopt;
    it->second.used = true;
    return it->second.answer;
  });
  RemoteValues::SetReloadSource([this](int64_t frame) {
    std::vector<RemoteReload> due;
    for (Reading& r : readings_) {
      // Hands out all readings of the frame together, in file order. Marking them used means a
      // second call for the same frame gets none of them again.
      if (r.used || r.frame != frame) continue;
      r.used = true;
      due.push_back(r.reload);
    }
    return due;
  });
}

// Frames without a recorded check return before the digest is computed. A difference is noted and
// the replay goes on; Finish reports it.
void RunReplay::EndFrame(int64_t frame) {
  auto it = checks_.find(frame);
  if (it == checks_.end() || !digest_) return;
  if (std::string now = digest_(); now != it->second.digest)
    Diverged("line " + std::to_string(it->second.line) + ": after frame " + std::to_string(frame) + " the state is " + now +
             ", the recorded run's was " + it->second.digest);
}

// Keeps the first difference only, as later ones are often just its consequences.
void RunReplay::Diverged(std::string what) {
  if (divergence_.empty()) divergence_ = std::move(what);
}

void RunReplay::Feed(int64_t frame, InputState& input, PlatformEvents& events) {
  // A frame without a dt line must not inherit the delta of the frame before.
  delta_.reset();
  // Ops of frames already past are skipped, not applied late. This happens when Feed is called
  // fewer times for a frame than its wait marks need: in frame 7 with pause, wait, return, the
  // return is lost if frame 8 comes after one call.
  for (; next_ < ops_.size() && ops_[next_].frame < frame; ++next_) {
    Diverged("line " + std::to_string(ops_[next_].line) + ": an event of frame " + std::to_string(ops_[next_].frame) +
             " was never fed");
  }
  while (next_ < ops_.size() && ops_[next_].frame == frame) {
    const Op& op = ops_[next_++];
    // Ends this step and leaves the rest of the frame to the next Feed with the same number. With
    // pause, wait, return in frame 7, the first Feed(7) pauses and the second brings the return.
    // One empty step stands for the whole run of waits.
    if (op.kind == Op::Kind::Wait) break;
    Apply(op, input, events);
  }
}

void RunReplay::Apply(const Op& op, InputState& input, PlatformEvents& events) {
  using K = Op::Kind;
  switch (op.kind) {
    case K::Pointer:
      input.PointerEvent(op.pointer, op.x, op.y, op.a);
      // The same lines the script and the bot write for what they feed.
      if (op.traced) trace::Write("input", "pointer", trace::Args().Add(PointerName(op.pointer)).Add(op.x).Add(op.y).Add(op.a));
      break;
    case K::Touch:
      input.TouchEvent(op.a, op.phase, op.x, op.y);
      if (op.traced) trace::Write("input", "touch", trace::Args().Add(op.a).Add(TouchActionName(op.phase)).Add(op.x).Add(op.y));
      break;
    case K::Key:
      input.KeyEvent(op.key, op.flag);
      if (op.traced) trace::Write("input", "key", trace::Args().Add(KeyName(op.key)).Add(op.flag ? "down" : "up"));
      break;
    case K::Text: input.TextEvent(op.text); break;
    case K::Mouse: input.SetMousePresent(op.flag); break;
    case K::TextEvents: input.SetTextEventsPresent(op.flag); break;
    case K::Focus: events.Focus(op.flag); break;
    case K::Pause: events.Pause(op.flag); break;
    case K::Quit: events.QuitRequested(); break;
    case K::Resize: events.Resized(op.a, op.b); break;
    case K::Clock:
      // The jump comes first, so that the time in the trace line is the one after it.
      Clock::Jump(op.seconds);
      if (op.traced) trace::Write("input", "clock", trace::Args().Add(op.seconds).Add(Clock::FormatIso8601(Clock::UtcNow())));
      break;
    case K::Ad:
      // Traced without asking op.traced, because ad lines are recorded only from the script's feed
      // and carry no "by".
      trace::Write("input", "ad", trace::Args().Add(op.text));
      InputScript::NotifyAd(op.text);
      break;
    // Only stored, and valid until the next Feed clears it.
    case K::Delta: delta_ = op.x; break;
    case K::PadAxis: input.GamepadAxisEvent(static_cast<GamepadAxis>(op.a), op.x); break;
    case K::PadButton: input.GamepadButtonEvent(static_cast<GamepadButton>(op.a), op.flag); break;
    case K::PadReleased: input.GamepadReleased(); break;
    // Feed stops at a wait before calling Apply; the case keeps the switch complete.
    case K::Wait: break;
  }
}

// Call once the replay is over. The checks run from cause to consequence, and only the first that
// fails is told: a noted divergence, the frame count, events not fed, answers not asked for,
// readings that never happened.
bool RunReplay::Finish(int64_t framesRun, std::string* error) const {
  std::string what = divergence_;
  if (what.empty() && framesRun != endFrames_)
    what = "the recorded run ran " + std::to_string(endFrames_) + " frames, the replay " + std::to_string(framesRun);
  if (what.empty() && next_ < ops_.size())
    what = "line " + std::to_string(ops_[next_].line) + ": an event of frame " + std::to_string(ops_[next_].frame) +
           " was never fed (the replay ended at frame " + std::to_string(framesRun) + ")";
  if (what.empty()) {
    for (const auto& [key, a] : answers_) {
      if (a.used) continue;
      what = "line " + std::to_string(a.line) + ": the answer to " + std::string(AdRequestName(static_cast<AdRequest>(key.first))) +
             " request " + std::to_string(key.second) + " was never asked for";
      break;
    }
  }
  if (what.empty()) {
    for (const Reading& r : readings_) {
      if (r.used) continue;
      what = "line " + std::to_string(r.line) + ": the remote values reading of frame " + std::to_string(r.frame) + " never happened";
      break;
    }
  }
  if (what.empty()) return true;
  if (error) *error = path_ + ": the replay went another way than the recorded run: " + what;
  return false;
}

// --- Data

bool ReadStartFile(const std::string& path, uintmax_t cap, std::optional<std::string>& out, std::string* error) {
  // Cleared first, so that a missing file leaves no value even if the caller passed in an old one.
  // A missing file is a success with no value; false is kept for a file that ReadDataFile refused.
  out.reset();
  std::string text;
  switch (ReadDataFile(path, text, error, static_cast<size_t>(cap))) {
    case DataFileRead::Ok: out = std::move(text); return true;
    case DataFileRead::Missing: return true;
    case DataFileRead::Refused: return false;
  }
  return false;
}

// Hashes each file's relative name, its bytes and its size into 16 hex digits. Renaming, adding or
// changing a file changes the input, while the place of the folder does not matter.
std::string HashDataFolder(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    // Names are relative to root and use '/' on each platform, so the same data gives the same
    // text everywhere.
    if (it->is_regular_file(e)) files.push_back(fs::relative(it->path(), root, e).generic_string());
  }
  // The directory is walked in no fixed order, and the hash depends on the order of its input.
  std::sort(files.begin(), files.end());
  // FNV-1a, 64 bits: names a data set; not meant to resist forgery.
  uint64_t h = 1469598103934665603ull;
  // The multiplication wraps at 64 bits, which unsigned arithmetic defines, and each byte affects
  // all that follow.
  auto mix = [&h](std::string_view bytes) {
    for (unsigned char c : bytes) {
      h ^= c;
      h *= 1099511628211ull;
    }
  };
  for (const std::string& name : files) {
    mix(name);
    // The zero byte ends the name, so that "ab" followed by "c" differs from "a" followed by "bc".
    // The length is given because the literal alone would be taken as empty.
    mix(std::string_view("\0", 1));
    std::ifstream in(root + "/" + name, std::ios::binary);
    char buffer[65536];
    uint64_t size = 0;
    // The last, short read fails but still leaves bytes, so gcount is asked as well. A file of
    // 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      mix(std::string_view(buffer, static_cast<size_t>(in.gcount())));
      size += static_cast<uint64_t>(in.gcount());
    }
    // The size closes the file's part of the input and helps tell where its bytes end and the next
    // name begins.
    mix(std::to_string(size));
  }
  // Sixteen hex digits, padded with zeros, and the terminator.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

}  // namespace engine::services
