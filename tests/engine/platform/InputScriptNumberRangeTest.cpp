// A number too large for a double is thrown by the JSON reader as something other than a parse
// error; a script holding one is refused like any malformed script, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/InputScript.h"

using namespace engine;

namespace {

TEST(InputScriptNumberRange, ANumberTooLargeForADoubleIsMalformedJsonAtItsPlace) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[{\"frame\": 1e999, \"key\": \"Z\", \"state\": \"up\"}]",
       "script.json: line 1, column 12: malformed JSON: number overflow parsing '1e999'"},
      {"[{\"frame\": 1, \"pointer\": \"down\",\n  \"x\": -4e400, \"y\": 2}]",
       "script.json: line 2, column 8: malformed JSON: number overflow parsing '-4e400'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(c.text, "script.json", &error).has_value()) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
