// Scripted input: what a script may say, the one-line errors for what it may not, and how its
// entries reach the input state.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/platform/InputScript.h"

using namespace engine;

namespace {

// Checks scripted input from JSON text through to its effects. Text goes to `InputScript::Parse`,
// which yields either a script or a message; this helper serves the failing half and hands the
// message back for comparison. The passing half inspects the parsed entries, or feeds them by
// frame number into an `InputState` and reads the pointer, touches, axes and buttons from it.
// Clock and ad entries act on process-wide state instead, so the test that uses them must put that
// state back.
std::string ErrorOf(std::string_view text) {
  std::string error;
  auto script = InputScript::Parse(text, "script.json", &error);
  EXPECT_FALSE(script.has_value()) << text;
  return error;
}

// The whole message is compared, so any change of wording has to be made here as well. Entries are
// counted from 1 in the text but from 0 in the path beside it: the bad third entry reads "entry 3
// (/2/pointer)". A wrong value is located by its field, as in /0/frame, while a missing field can
// be located only by its entry, /0. Text that is not JSON at all has no entries to count, so it is
// located by line and column.
TEST(InputScript, ErrorsNameTheFileTheEntryAndTheReason) {
  // Each row breaks one rule. The limits are tested from just outside: 0 and 1000000001 for a
  // frame, 0.0009 and 1.001 for a delta. Frame 0 has a message of its own, apart from the general
  // range message that -1 gets.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[{\"frame\": 1, \"pointer\": \"down\", \"x\": 1, \"y\": 2},\n {\"frame\": 2,, }]",
       "script.json: line 2, column 14: malformed JSON: syntax error while parsing object key - unexpected ','; "
       "expected string literal"},
      {"[", "script.json: line 1, column 2: malformed JSON: syntax error while parsing value - unexpected end of "
            "input; expected '[', '{', or a literal"},
      {"{\"frame\": 1}", "script.json: a script is a JSON list of entries, not a JSON object"},
      {"[{\"frame\":1,\"key\":\"Z\",\"state\":\"up\"}, {\"frame\":1,\"key\":\"Z\",\"state\":\"up\"},"
       " {\"frame\":2,\"pointer\":\"push\",\"x\":1,\"y\":1}]",
       "script.json: entry 3 (/2/pointer): unknown pointer action 'push' (down, move or up)"},
      {"[{\"pointer\":\"down\",\"x\":1,\"y\":1}]", "script.json: entry 1 (/0): missing 'frame'"},
      {"[{\"frame\":-1,\"key\":\"Z\",\"state\":\"up\"}]",
       "script.json: entry 1 (/0/frame): frame must be a whole number from 1 to 1000000000, not -1"},
      {"[{\"frame\":1.5,\"key\":\"Z\",\"state\":\"up\"}]",
       "script.json: entry 1 (/0/frame): frame must be a whole number from 1 to 1000000000, not 1.5"},
      {"[{\"frame\":0,\"key\":\"Z\",\"state\":\"up\"}]",
       "script.json: entry 1 (/0/frame): frame 0 comes before the run; the first frame is 1"},
      {"[{\"frame\":1000000001,\"key\":\"Z\",\"state\":\"up\"}]",
       "script.json: entry 1 (/0/frame): frame must be a whole number from 1 to 1000000000, not 1000000001"},
      {"[{\"frame\":1,\"pointer\":\"down\",\"x\":\"0.5q\",\"y\":1}]",
       "script.json: entry 1 (/0/x): bad coordinate '0.5q' (pixels, or a fraction of the screen such as \"0.5w\" "
       "or \"0.5h\")"},
      {"[{\"frame\":1,\"pointer\":\"down\",\"x\":1,\"y\":\"h\"}]",
       "script.json: entry 1 (/0/y): bad coordinate 'h' (pixels, or a fraction of the screen such as \"0.5w\" or "
       "\"0.5h\")"},
      {"[{\"frame\":1,\"pointer\":\"down\",\"x\":true,\"y\":1}]",
       "script.json: entry 1 (/0/x): coordinate must be a number or a string such as \"0.5h\", not true"},
      {"[{\"frame\":1,\"pointer\":\"move\",\"x\":1}]", "script.json: entry 1 (/0): missing 'y'"},
      {"[{\"frame\":1,\"key\":\"Q2\",\"state\":\"down\"}]", "script.json: entry 1 (/0/key): unknown key 'Q2'"},
      {"[{\"frame\":1,\"key\":\"Z\",\"state\":\"pressed\"}]",
       "script.json: entry 1 (/0/state): unknown key state 'pressed' (down or up)"},
      {"[{\"frame\":1,\"key\":\"Z\"}]", "script.json: entry 1 (/0): missing 'state' (\"down\" or \"up\")"},
      {"[{\"frame\":1}]", "script.json: entry 1 (/0): missing 'pointer', 'key', 'clock', 'ad', 'app' or 'delta'"},
      {"[{\"frame\":1,\"key\":\"Z\",\"state\":\"up\",\"pointer\":\"up\"}]",
       "script.json: entry 1 (/0): an entry has either 'pointer' or 'key', not both"},
      {"[{\"frame\":1,\"pointer\":\"down\",\"x\":1,\"y\":1,\"buton\":1}]",
       "script.json: entry 1 (/0/buton): unknown field 'buton'"},
      {"[{\"frame\":1,\"pointer\":\"down\",\"x\":1,\"y\":1,\"button\":2}]",
       "script.json: entry 1 (/0/button): button must be a whole number from 0 to 1, not 2"},
      {"[3]", "script.json: entry 1 (/0): an entry must be an object, not 3"},
      {"[{\"frame\":1,\"clock\":\"30s\"}]",
       "script.json: entry 1 (/0/clock): bad clock jump \"30s\" (expected e.g. \"+30s\", \"+2m\", \"+1h\", \"+1d\")"},
      {"[{\"frame\":1,\"clock\":30}]", "script.json: entry 1 (/0/clock): clock must be a string, not 30"},
      {"[{\"frame\":1,\"ad\":\"skip\"}]", "script.json: entry 1 (/0/ad): unknown ad action 'skip' (close or watch)"},
      {"[{\"frame\":1,\"app\":\"sleep\"}]",
       "script.json: entry 1 (/0/app): unknown app state 'sleep' (background or foreground)"},
      {"[{\"frame\":1,\"ad\":\"close\",\"clock\":\"+1s\"}]",
       "script.json: entry 1 (/0): an entry has one of 'pointer', 'key', 'clock', 'ad', 'app' or 'delta', not several"},
      {"[{\"frame\":1,\"delta\":0.0009}]",
       "script.json: entry 1 (/0/delta): delta must be a number of seconds from 0.001 to 1, not 0.0009"},
      {"[{\"frame\":1,\"delta\":1.001}]",
       "script.json: entry 1 (/0/delta): delta must be a number of seconds from 0.001 to 1, not 1.001"},
      {"[{\"frame\":1,\"ad\":\"close\",\"x\":1}]", "script.json: entry 1 (/0/x): 'x' belongs to pointer and key entries"},
  };
  // `ErrorOf` uses a non-fatal check, so a text that is wrongly accepted fails its row and the
  // remaining rows still run.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.error);
}

// A file that cannot be read has no entry or line to point at, so the message holds just the path
// as given and the reason.
TEST(InputScript, LoadNamesAFileItCannotRead) {
  std::string error;
  EXPECT_FALSE(InputScript::Load("/nonexistent/run.json", &error));
  EXPECT_EQ(error, "/nonexistent/run.json: cannot read the script file");
}

// A coordinate stays unresolved in the entry until the screen size is supplied, so one script fits
// different resolutions. With a width of 540 and a height of 960, "0.5w" gives 540 * 0.5 = 270 and
// "0.25h" gives 960 * 0.25 = 240. A bare number in a string and one ending in "px" are both plain
// pixels. The "comment" field passes too, although unknown fields are refused.
TEST(InputScript, CoordinatesResolveAgainstTheScreen) {
  std::string error;
  auto script = InputScript::Parse(R"([
    // comments are allowed, as in the other data files
    {"frame": 1, "pointer": "down", "x": "0.5w", "y": "0.5h"},
    {"frame": 1, "pointer": "move", "x": "12.5", "y": "40px"},
    {"frame": 1, "pointer": "move", "x": 3, "y": "0.25h", "comment": "a quarter up"}
  ])", "s.json", &error);
  ASSERT_TRUE(script) << error;
  const auto& e = script->Entries();
  // A fatal check, because the lines below index the entries directly.
  ASSERT_EQ(e.size(), 3u);
  EXPECT_FLOAT_EQ(e[0].x->Resolve(540, 960), 270.0f);
  EXPECT_FLOAT_EQ(e[0].y->Resolve(540, 960), 480.0f);
  EXPECT_FLOAT_EQ(e[1].x->Resolve(540, 960), 12.5f);
  EXPECT_FLOAT_EQ(e[1].y->Resolve(540, 960), 40.0f);
  EXPECT_FLOAT_EQ(e[2].y->Resolve(540, 960), 240.0f);
}

// The entry for frame 3 stands before those for frame 2, so a script need not be sorted by frame.
// Within one frame the file order does count: the down at (270, 100) is followed by the move to
// (10, 20), and the pointer ends at the move.
TEST(InputScript, FeedsOnlyTheEntriesOfTheFrameInFileOrder) {
  std::string error;
  auto script = InputScript::Parse(R"([
    {"frame": 3, "pointer": "up"},
    {"frame": 2, "pointer": "down", "x": "0.5w", "y": 100},
    {"frame": 2, "pointer": "move", "x": 10, "y": 20},
    {"frame": 2, "key": "Escape", "state": "down"},
    {"frame": 4, "pointer": "down", "x": 1, "y": 2, "touch": 3},
    {"frame": 5, "pointer": "up", "touch": 3}
  ])", "s.json", &error);
  ASSERT_TRUE(script) << error;
  // The highest frame number in the script, 5, after which it has nothing left to feed.
  EXPECT_EQ(script->LastFrame(), 5);
  InputState input;
  // Feeding has to fall between `BeginFrame` and `EndEvents`, in the place where real events would
  // arrive. The one-frame flags checked below depend on that order.
  auto frame = [&](int64_t n) {
    input.BeginFrame();
    script->Feed(n, input, 540, 960);
    input.EndEvents(1.0f / 60.0f);
  };
  frame(1);
  EXPECT_FALSE(input.MouseButton(0));
  frame(2);
  EXPECT_TRUE(input.MouseButtonDown(0));
  EXPECT_EQ(input.PointerPosition(), Vector2(10, 20));  // the move came after the down
  // The delta covers the whole frame, from the starting position (0, 0) to (10, 20). It is not the
  // last step alone, which would be (-260, -80).
  EXPECT_EQ(input.PointerDelta(), Vector2(10, 20));
  EXPECT_TRUE(input.ButtonDown("Cancel"));
  frame(3);
  EXPECT_TRUE(input.MouseButtonUp(0));
  EXPECT_EQ(input.PointerPosition(), Vector2(10, 20));  // an up without coordinates stays put
  frame(4);
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.TouchAt(0).fingerId, 3);
  EXPECT_TRUE(input.MouseButtonDown(0));  // no mouse: the touch is the pointer
  frame(5);
  EXPECT_EQ(input.TouchAt(0).phase, TouchPhase::Ended);
  // The release in frame 5 gives no coordinates, so the touch ends where it went down in frame 4.
  EXPECT_EQ(input.TouchAt(0).position, Vector2(1, 2));
  EXPECT_TRUE(input.MouseButtonUp(0));
}

// Keys may be pressed under one name and released under another: "UpArrow" goes down and "Up" lets
// it go, and "Esc" is released as "Escape".
TEST(InputScript, ArrowsLettersAndEscapeDriveTheAxesAndCancel) {
  std::string error;
  auto script = InputScript::Parse(R"([
    {"frame": 1, "key": "UpArrow", "state": "down"},
    {"frame": 1, "key": "Left", "state": "down"},
    {"frame": 2, "key": "Up", "state": "up"},
    {"frame": 2, "key": "S", "state": "down"},
    {"frame": 2, "key": "Esc", "state": "down"},
    {"frame": 3, "key": "Escape", "state": "up"}
  ])", "keys.json", &error);
  ASSERT_TRUE(script) << error;
  InputState input;
  auto frame = [&](int64_t n) {
    input.BeginFrame();
    script->Feed(n, input, 540, 960);
    input.EndEvents(1.0f / 60.0f);
  };
  frame(1);
  EXPECT_EQ(input.AxisRaw("Vertical"), 1.0f);
  EXPECT_EQ(input.AxisRaw("Horizontal"), -1.0f);
  frame(2);
  // This also proves the alias. Had "Up" not released the key pressed as "UpArrow", it would still
  // be held against S and the axis would read 0.
  EXPECT_EQ(input.AxisRaw("Vertical"), -1.0f);
  EXPECT_TRUE(input.ButtonDown("Cancel"));
  frame(3);
  EXPECT_TRUE(input.ButtonUp("Cancel"));
  // "Left" is never released by the script, so it is still held two frames after its press.
  EXPECT_EQ(input.AxisRaw("Horizontal"), -1.0f);
}

TEST(InputScript, ClockAdAndAppEntriesReachTheClockTheAdListenerAndTheFocus) {
  std::string error;
  auto script = InputScript::Parse(R"([
    {"frame": 2, "clock": "+30s"},
    {"frame": 2, "ad": "watch"},
    {"frame": 3, "app": "background"},
    {"frame": 3, "ad": "close"},
    {"frame": 4, "app": "background"},
    {"frame": 4, "app": "foreground"}
  ])", "s.json", &error);
  ASSERT_TRUE(script) << error;
  std::vector<std::string> ads;
  // The listener is set on the class, not on this script, and it captures a local vector by
  // reference. It has to be cleared before the test returns, or a later ad entry would write to a
  // vector that is gone.
  InputScript::SetAdListener([&](std::string_view a) { ads.emplace_back(a); });
  // A virtual clock starting at 0 makes the jump exact: after "+30s" the time is 30 seconds' worth
  // of ticks, with no real time mixed in.
  Clock::StartVirtual(0);
  InputState input;
  for (int64_t f = 1; f <= 4; ++f) script->Feed(f, input, 540, 960);
  InputScript::SetAdListener({});
  EXPECT_EQ(Clock::UtcNow(), 30 * Clock::TicksPerSecond);
  // Hands the clock back to real time for the tests that follow. The virtual time has to be read
  // before this.
  Clock::UseSystem();
  EXPECT_EQ(ads, (std::vector<std::string>{"watch", "close"}));
  // Focus is asked of the script by frame instead of being read from the input state. A frame with
  // no "app" entry answers with nothing, which is distinct from false: it means no change is
  // requested, not that focus is lost.
  EXPECT_EQ(script->FocusAt(2), std::nullopt);
  EXPECT_EQ(script->FocusAt(3), false);
  EXPECT_EQ(script->FocusAt(4), true);  // the last of the frame
}

}  // namespace
