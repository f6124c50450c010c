// Fuzzes input scripts. Any text either parses into entries in frame order, which feed the input
// state frame by frame, or is refused with one message naming the file; it never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/InputScript.h"
#include "engine/platform/InputState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<InputScript> script = InputScript::Parse(text, "fuzz.json", &error);
  if (!script) {
    if (error.rfind("fuzz.json: ", 0) != 0) abort();
    return 0;
  }
  InputState input;
  int64_t fed = -1;
  for (const ScriptEntry& e : script->Entries()) {
    if (e.frame < fed) abort();  // entries come in frame order
    if (e.frame == fed) continue;
    fed = e.frame;
    input.BeginFrame();
    script->Feed(e.frame, input, 540, 960);
    input.EndEvents(1 / 60.0f);
  }
  return 0;
}
