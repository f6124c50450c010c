/*
 * Turns the argument list into a CommandLineOptions with the help of a constant table, whose rows
 * carry a name, a value hint, a help text and a storing function. Parse looks up the row, settles
 * where the value comes from and calls the row's function, which returns an empty string for a
 * good value or a message that ends the parse. Usage prints the same table, so the help follows
 * the options. Checks between two options wait until the whole list is read, because options may
 * come in any order. Fields are filled along the way, so a failed parse can leave them partly set.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "engine/core/Clock.h"
#include "engine/platform/GlContext.h"
#include "engine/platform/InputScript.h"
#include "engine/services/ServicesSettings.h"

namespace {

// Whole decimal numbers only: "12abc", "+3", " 4" and out-of-range values are refused.
template <class T>
std::optional<T> ParseUnsigned(std::string_view text, T max) {
  // Empty text needs its own test, since all_of is true for an empty range.
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number is read in 64 bits and compared with max before it is narrowed: a seed of
  // 4294967296 is refused here, where a bare cast to uint32_t would turn it into 0. Digits too
  // many even for 64 bits come back as an error in ec.
  if (ec != std::errc() || end != text.data() + text.size() || v > static_cast<uint64_t>(max)) return std::nullopt;
  return static_cast<T>(v);
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Zero is accepted. A stored value is never negative, so it can't be confused with the default of
// -1, and it switches on the screenshot check at the end of Parse.
std::string SetFrames(CommandLineOptions& o, std::string_view v) {
  auto n = ParseUnsigned<int64_t>(v, 1'000'000'000);
  if (!n) return "--frames takes a whole number of frames, not " + Quoted(v);
  o.frames = *n;
  return {};
}

// The field is an optional, so an explicit seed of 0 stays distinct from no seed at all.
std::string SetSeed(CommandLineOptions& o, std::string_view v) {
  auto n = ParseUnsigned<uint32_t>(v, UINT32_MAX);
  if (!n) return "--seed takes a whole number from 0 to 4294967295, not " + Quoted(v);
  o.seed = *n;
  return {};
}

// A decimal number such as 0.5 or 12 (no sign, exponent or spelled infinity) from 0 to max.
std::optional<float> ParseDecimal(std::string_view text, float max) {
  // Without a dot, find gives npos and substr(0, npos) takes the whole text: "12" becomes whole
  // "12" and an empty part. With "1.2.3" the part is "2.3", whose second dot then fails the digit
  // test.
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view part = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  auto digits = [](std::string_view s) { return std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; }); };
  // One side of the dot may be empty, so ".5" and "5." pass while "." alone does not. The limit of
  // 32 characters keeps the number inside float's range: even 32 nines are about 1e32, below
  // float's largest value of about 3.4e38, so a number that is too big fails on max.
  if (whole.size() + part.size() == 0 || !digits(whole) || !digits(part) || text.size() > 32) return std::nullopt;
  float v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !(v <= max)) return std::nullopt;
  return v;
}

// The option's name goes into botOptions even when the value is 0, which equals the default; the
// list is what tells that the option was given. The other --autoplay-... setters in this table do
// the same.
std::string SetBotReaction(CommandLineOptions& o, std::string_view v) {
  auto n = ParseDecimal(v, 5);
  if (!n) return "--autoplay-reaction takes seconds from 0 to 5 (such as 0.5), not " + Quoted(v);
  o.botReaction = *n;
  o.botOptions.emplace_back("--autoplay-reaction");
  return {};
}

// Both ends of the range are allowed: 45 is stored and 45.1 is refused.
std::string SetBotAimError(CommandLineOptions& o, std::string_view v) {
  auto n = ParseDecimal(v, 45);
  if (!n) return "--autoplay-aim-error takes degrees from 0 to 45 (such as 4), not " + Quoted(v);
  o.botAimError = *n;
  o.botOptions.emplace_back("--autoplay-aim-error");
  return {};
}

// Each word sets its own flag and clears nothing, so giving the option once with fire and once
// with taps leaves out both. The name then stands in botOptions twice.
std::string SetBotWithout(CommandLineOptions& o, std::string_view v) {
  if (v == "fire") o.botWithoutFire = true;
  else if (v == "taps") o.botWithoutTaps = true;
  else return "--autoplay-without takes fire or taps, not " + Quoted(v);
  o.botOptions.emplace_back("--autoplay-without");
  return {};
}

// No driver makes a larger surface; the context checks its own, possibly smaller, limit.
constexpr int kMaxSide = 16384;

// "WxH" into width and height; an error naming the option otherwise.
std::string ParseSize(std::string_view option, std::string_view v, int& width, int& height) {
  // The text is split at the first x: "540x960" gives 540 and 960, while "540x960x2" leaves
  // "960x2" for the height, which is not a whole number and is refused.
  size_t x = v.find('x');
  std::optional<int64_t> w, h;
  if (x != std::string_view::npos) {
    // The limit here is INT32_MAX rather than kMaxSide so that 20000x100 reads as a well-formed
    // size and gets the message about the largest side, not the one about the format.
    w = ParseUnsigned<int64_t>(v.substr(0, x), INT32_MAX);
    h = ParseUnsigned<int64_t>(v.substr(x + 1), INT32_MAX);
  }
  if (!w || !h || *w == 0 || *h == 0)
    return std::string(option) + " takes WIDTHxHEIGHT in pixels such as 540x960, not " + Quoted(v);
  if (*w > kMaxSide || *h > kMaxSide)
    return std::string(option) + " " + Quoted(v) + ": at most " + std::to_string(kMaxSide) + " pixels a side";
  // Both sides are written only after every check, so a refused size leaves the caller's defaults
  // as they were. The casts lose nothing, as both numbers are at most kMaxSide by now.
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return {};
}

std::string SetWindow(CommandLineOptions& o, std::string_view v) {
  return ParseSize("--window", v, o.windowWidth, o.windowHeight);
}

// The flag is set before the size is read, so it is true even when the size is refused; Parse
// returns false in that case.
std::string SetOffscreen(CommandLineOptions& o, std::string_view v) {
  o.offscreen = true;
  return ParseSize("--offscreen", v, o.offscreenWidth, o.offscreenHeight);
}

// Parsing serves only as a check at this point. The text itself is kept, and Parse reads it again
// at the end to compare its frame with --frames.
std::string AddScreenshot(CommandLineOptions& o, std::string_view v) {
  std::string error;
  if (!engine::ScreenshotRequest::Parse(v, &error)) return error;
  o.screenshots.emplace_back(v);
  return {};
}

std::string SetPref(CommandLineOptions& o, std::string_view v) {
  size_t eq = v.find('=');
  // Only the first equals sign counts, so a value may contain more of them. "coins=" passes with
  // an empty value, "=5" has no key and is refused. The type suffix is not looked at here.
  if (eq == std::string_view::npos || eq == 0) return "--set-pref takes KEY=VALUE[:int|:float|:string], not " + Quoted(v);
  o.prefs.emplace_back(v);
  return {};
}

std::string SetClock(CommandLineOptions& o, std::string_view v) {
  // The result goes into a local first, so clockStart stays unset unless the whole instant could
  // be read.
  int64_t ticks = 0;
  std::string why;
  if (!engine::Clock::ParseIso8601(v, &ticks, &why)) return "--clock: " + why;
  o.clockStart = ticks;
  return {};
}

std::string SetServices(CommandLineOptions& o, std::string_view v) {
  // The overrides are applied to a throwaway settings object just to find out whether they are
  // good. What is kept is the text, not the parsed settings.
  engine::services::ServicesSettings check;
  std::string why;
  if (!check.ApplyOverrides(v, &why)) return why;
  o.services = std::string(v);
  return {};
}

// Seconds between two lines of statistics: a plain decimal number above 0, at most an hour.
std::string SetStatsEvery(CommandLineOptions& o, std::string_view v) {
  // Stricter than ParseDecimal: where there is a dot, both sides need digits. "1" and "0.5" pass,
  // ".5" and "5." do not.
  const auto digits = [](std::string_view s) {
    return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
  };
  const size_t dot = v.find('.');
  const bool wellFormed = dot == std::string_view::npos ? digits(v) : digits(v.substr(0, dot)) && digits(v.substr(dot + 1));
  // Zero doubles as the mark of unreadable text: it lies below the allowed range, so malformed and
  // out-of-range values end in the same message below.
  double seconds = 0;
  if (wellFormed) {
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
    if (ec != std::errc() || end != v.data() + v.size()) seconds = 0;
  }
  if (!(seconds >= 0.001 && seconds <= 3600))
    return "--stats-every takes seconds from 0.001 to 3600 (such as 1 or 0.5), not " + Quoted(v);
  // An interval switches the statistics on by itself, so --stats need not be given as well.
  o.stats = true;
  o.statsEvery = seconds;
  return {};
}

std::string SetDelta(CommandLineOptions& o, std::string_view v) {
  double seconds = 0;
  // The fixed format takes no exponent: for "1e-2" reading stops at the e, end falls short of the
  // text's end and the value is refused.
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds, std::chars_format::fixed);
  if (v.empty() || ec != std::errc() || end != v.data() + v.size())
    return "--delta takes a number of seconds such as 0.033, not " + Quoted(v);
  // from_chars also reads "inf" and "nan". Infinity is above the upper bound, and NaN fails every
  // comparison, so the negated test refuses both; testing for "less than" or "greater than"
  // instead would let NaN through. The message spells the bounds out, so it has to follow the two
  // constants.
  if (!(seconds >= engine::kMinFrameDelta && seconds <= engine::kMaxFrameDelta))
    return "--delta " + Quoted(v) + ": must be from 0.001 to 1 second";
  o.delta = seconds;
  return {};
}

// The rows call this after storing the value. It catches cases such as "--scene=" or an empty
// shell variable, which would otherwise look the same as an option that was not given.
std::string NonEmpty(std::string_view option, std::string_view v) {
  return v.empty() ? std::string(option) + " needs a non-empty value" : std::string();
}

// The order of the rows is the order of the help. An empty value name makes a row a flag, for
// which Parse refuses a value. The repeatable rows append to a list or set separate flags; a row
// that overwrites its field should stay non-repeatable, or a later value would silently replace an
// earlier one.
constexpr CommandLineOption kOptions[] = {
    {"--help", "", "print this help and exit", false, [](CommandLineOptions& o, std::string_view) {
       o.help = true;
       return std::string();
     }},
    {"--version", "", "print the build type (debug: developer keys on; release: as shipped) and exit", false,
     [](CommandLineOptions& o, std::string_view) {
       o.version = true;
       return std::string();
     }},
    {"--headless", "", "no window, GL or sound; a fixed delta per frame", false,
     [](CommandLineOptions& o, std::string_view) {
       o.headless = true;
       return std::string();
     }},
    {"--frames", "N", "run frames 1 to N, then quit", false, SetFrames},
    {"--script", "FILE", "scripted input: a JSON list of entries, each of a frame from 1 (as the trace counts)", false,
     [](CommandLineOptions& o, std::string_view v) {
       o.script = v;
       return NonEmpty("--script", v);
     }},
    {"--trace", "FILE", "write the trace (JSON lines) to FILE", false,
     [](CommandLineOptions& o, std::string_view v) {
       o.trace = v;
       return NonEmpty("--trace", v);
     }},
    {"--data-dir", "DIR", "keep saved data in DIR", false,
     [](CommandLineOptions& o, std::string_view v) {
       o.dataDir = v;
       return NonEmpty("--data-dir", v);
     }},
    {"--seed", "N", "seed of the random numbers", false, SetSeed},
    {"--set-pref", "KEY=VALUE", "set a preference before the game starts (type suffix :int, :float, :string after the value or the key); repeatable",
     true, SetPref},
    {"--offline", "", "behave as if the internet were unreachable", false,
     [](CommandLineOptions& o, std::string_view) {
       o.offline = true;
       return std::string();
     }},
    {"--verbose", "", "print the ordinary log lines too (they always go to skyrail.log in the data folder)", false,
     [](CommandLineOptions& o, std::string_view) {
       o.verbose = true;
       return std::string();
     }},
    {"--window", "WxH", "window size in pixels (default 540x960); also the headless screen", false, SetWindow},
    {"--scene", "NAME", "start in scene NAME (assets/scenes/NAME.json) instead of the first scene", false,
     [](CommandLineOptions& o, std::string_view v) {
       o.scene = v;
       return NonEmpty("--scene", v);
     }},
    {"--assets", "DIR", "read the game's data from DIR (default: the repository's assets/)", false,
     [](CommandLineOptions& o, std::string_view v) {
       o.assetsDir = v;
       return NonEmpty("--assets", v);
     }},
    {"--validate", "", "load every asset, template, level and scene, print every error and exit", false,
     [](CommandLineOptions& o, std::string_view) {
       o.validate = true;
       return std::string();
     }},
    {"--offscreen", "WxH", "render through EGL without a display, at WxH pixels", false, SetOffscreen},
    {"--screenshot", "FILE@FRAME", "write a PNG of frame FRAME (repeatable; needs a window or --offscreen)", true,
     AddScreenshot},
    {"--fullscreen", "", "open the window full screen", false,
     [](CommandLineOptions& o, std::string_view) {
       o.fullscreen = true;
       return std::string();
     }},
    {"--autoplay", "", "the bot plays, through the same pointer input a person uses", false,
     [](CommandLineOptions& o, std::string_view) {
       o.autoplay = true;
       return std::string();
     }},
    {"--autoplay-reaction", "SECONDS",
     "the bot waits this long (0 to 5) before it fires at a new target, taps in a tap zone or presses on a screen",
     false, SetBotReaction},
    {"--autoplay-aim-error", "DEGREES", "each of the bot's aims is off by a random angle up to this (0 to 45; from --seed)",
     false, SetBotAimError},
    {"--autoplay-without", "fire|taps", "the bot never fires, or never taps in a tap zone (repeatable)", true,
     SetBotWithout},
    {"--autoplay-hold", "", "the bot holds the finger down through every flight, as a new player does", false,
     [](CommandLineOptions& o, std::string_view) {
       o.botHold = true;
       o.botOptions.emplace_back("--autoplay-hold");
       return std::string();
     }},
    {"--services", "K=V,...",
     "settings of the outside-service stand-ins, as in services.json (e.g. interstitial_fill=0.5,rewarded_latency=2)",
     false, SetServices},
    {"--delta", "SECONDS",
     "every frame of a headless or offscreen run takes exactly SECONDS (0.001 to 1; default 1/60): a slow or a fast "
     "device; a script's {\"frame\": N, \"delta\": S} changes it from frame N",
     false, SetDelta},
    {"--clock", "ISO-8601",
     "start the date clock at this UTC instant (e.g. 2026-12-23T12:00:00Z); it is virtual then, advancing with the frames",
     false, SetClock},
    {"--record", "FILE",
     "record the run into FILE (input, notifications, service answers): a bug report that --replay repeats", false,
     [](CommandLineOptions& o, std::string_view v) {
       o.record = v;
       return NonEmpty("--record", v);
     }},
    {"--stats", "",
     "print frame statistics at the end: time per frame by part (physics, animation, game, interface, "
     "particles, rendering, the rest), draws, bodies, allocations",
     false,
     [](CommandLineOptions& o, std::string_view) {
       // statsEvery is left alone, so --stats keeps an interval set by an earlier --stats-every.
       o.stats = true;
       return std::string();
     }},
    {"--stats-every", "SECONDS", "also print them for the frames of every SECONDS of the run (implies --stats)", false,
     SetStatsEvery},
    {"--replay", "FILE",
     "run a recording again, exactly (with --headless as fast as it goes, else in a window to watch)", false,
     [](CommandLineOptions& o, std::string_view v) {
       o.replay = v;
       return NonEmpty("--replay", v);
     }},
    {"--templates-from-json", "",
     "build every template instance from its JSON instead of its compiled form (slower; the same game, for comparing traces)",
     false,
     [](CommandLineOptions& o, std::string_view) {
       o.templatesFromJson = true;
       return std::string();
     }},
};

// Names must match in full, with no abbreviations: "--frame" finds nothing. The pointer leads into
// the constant table and stays valid for the whole run.
const CommandLineOption* Find(std::string_view name) {
  for (const CommandLineOption& o : kOptions) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

}  // namespace

std::span<const CommandLineOption> CommandLine::Options() { return kOptions; }

// Stops at the first error. options must not be null, while error may be.
bool CommandLine::Parse(std::span<const std::string> args, CommandLineOptions* options, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  // Holds the names from the table, not from the arguments.
  std::set<std::string_view> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (!arg.starts_with("--")) return fail("unexpected argument " + Quoted(arg) + " (options start with --)");
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Splitting at the first equals sign keeps later ones in the value: "--set-pref=coins=5:int"
    // gives the name "--set-pref" and the value "coins=5:int".
    if (size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const CommandLineOption* option = Find(name);
    if (!option) return fail("unknown option " + Quoted(name));
    if (!option->apply) return fail("option " + std::string(name) + " is not available yet");
    // insert reports false in second when the name is already in the set. Repeatable options skip
    // the set altogether.
    if (!option->repeatable && !seen.insert(option->name).second) {
      return fail(std::string(name) + " is given more than once");
    }
    std::string_view value;
    if (option->valueName.empty()) {
      // This refuses "--headless=1". With "--headless 1" the flag is stored, and the loose "1"
      // fails in the next round as an unexpected argument.
      if (inlineValue) return fail(std::string(name) + " takes no value");
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, and the index moves past it: in
      // "--script --verbose" the file name is "--verbose". An empty inline value, as in
      // "--frames=", counts as given and is left to the row's function to judge.
      value = args[++i];
    } else {
      return fail(std::string(name) + " needs a value (" + std::string(option->valueName) + ")");
    }
    if (std::string message = option->apply(*options, value); !message.empty()) return fail(message);
  }
  // frames is negative unless --frames was given, and then there is no end to compare with. With
  // --frames 100 a screenshot of frame 100 is allowed and one of frame 101 is refused.
  if (options->frames >= 0) {
    for (const std::string& shot : options->screenshots) {
      auto request = engine::ScreenshotRequest::Parse(shot, nullptr);
      if (request && request->frame > options->frames) {
        return fail("--screenshot " + Quoted(shot) + ": frame " + std::to_string(request->frame) +
                    " is past the end of the run (--frames " + std::to_string(options->frames) + ")");
      }
    }
  }
  return true;
}

bool CommandLine::Parse(int argc, const char* const* argv, CommandLineOptions* options, std::string* error) {
  std::vector<std::string> args;
  // Starts at 1 to skip the program's name. The copies live only until this call returns, which is
  // enough because the options keep text in strings of their own.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(args, options, error);
}

std::string CommandLine::Usage() {
  std::string out = "usage: skyrail [options]\n\noptions:\n";
  // Reserved rows, those without a storing function, are gathered here and printed under their own
  // heading, which appears only if there are such rows.
  std::string later;
  for (const CommandLineOption& o : kOptions) {
    std::string left = "  " + std::string(o.name);
    if (!o.valueName.empty()) left += " " + std::string(o.valueName);
    // Pads to column 26, or to two blanks past a longer left side. "  --seed N" has 10 characters
    // and grows to 26; "  --autoplay-reaction SECONDS" has 29 and grows to 31, so its help starts
    // further right but never touches the name.
    left.resize(std::max<size_t>(left.size() + 2, 26), ' ');
    (o.apply ? out : later) += left + std::string(o.help) + "\n";
  }
  if (!later.empty()) out += "\nnot available yet:\n" + later;
  out += "\nExit status: 0 on a normal end, 2 on bad arguments or data (the reason goes to standard error).\n";
  return out;
}
