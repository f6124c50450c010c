/*
 * Writes one JSON object per line to a single file held in globals. Open sets the file, and Write
 * and WriteField both end in WriteLine, which stamps, writes and flushes the line, or returns at
 * once while no file is open. Args gathers values already encoded as JSON, and WriteLine puts the
 * brackets round them. A write error is stored until Close reports it, so code that traces does
 * not check for errors itself.
 */
#include "engine/core/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine::trace {
namespace {
FILE* file = nullptr;
std::string filePath;
std::string failure;  // the first write error since Open

// Reads errno, so it must run before any other library call can change it.
void Fail() {
  if (failure.empty()) failure = std::strerror(errno);
}
int64_t NoFrame() { return 0; }
double NoTime() { return 0.0; }
// Never null: SetClock puts the zero clocks back for a null argument, so WriteLine calls both
// unchecked.
int64_t (*frameClock)() = &NoFrame;
double (*timeClock)() = &NoTime;
int64_t frameBegun = 0;

std::string FormatDouble(double v) {
  // JSON has no way to write NaN or infinity.
  if (!std::isfinite(v)) return "null";
  char buf[32];
  // Nine significant digits are enough to read a float back exactly; 0.1f comes out as
  // 0.100000001.
  std::snprintf(buf, sizeof buf, "%.9g", v);
  std::string s = buf;
  // Keep floats recognisable as such (2.0, not 2).
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}
}  // namespace

std::string JsonString(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters below;
  // UTF-8 text passes through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

void Args::Separator() {
  if (!json_.empty()) json_ += ',';
}
Args& Args::Add(bool v) {
  Separator();
  json_ += v ? "true" : "false";
  return *this;
}
Args& Args::AddInt(long long v) {
  Separator();
  json_ += std::to_string(v);
  return *this;
}
Args& Args::AddDouble(double v) {
  Separator();
  json_ += FormatDouble(v);
  return *this;
}
Args& Args::Add(std::string_view v) {
  Separator();
  json_ += JsonString(v);
  return *this;
}
// The text goes in unchecked, so anything that is not valid JSON spoils the whole line.
Args& Args::AddRaw(std::string_view json) {
  Separator();
  json_ += json;
  return *this;
}

bool Open(const std::string& path) {
  Close();
  file = std::fopen(path.c_str(), "w");
  filePath = path;
  failure.clear();
  return file != nullptr;
}
bool Close(std::string* error) {
  // Closing flushes what is still buffered, so it can fail too. The stream is gone either way,
  // hence the reset to null.
  if (file && std::fclose(file) != 0) Fail();
  file = nullptr;
  // Also reached after WriteLine closed the file on an error, which is how that error gets out. It
  // is reported once: the next Close returns true.
  if (failure.empty()) return true;
  if (error) *error = "cannot write the trace file '" + filePath + "': " + failure;
  failure.clear();
  return false;
}
bool Enabled() { return file != nullptr; }
void SetClock(int64_t (*frame)(), double (*time)()) {
  frameClock = frame ? frame : &NoFrame;
  timeClock = time ? time : &NoTime;
}
void BeginFrame(int64_t frame) { frameBegun = frame; }

static void WriteLine(std::string_view kind, std::string_view name, std::string_view extra, const Args& args) {
  if (!file) return;
  // With the world still at 41 and the mark at 42, the line gets 42.
  const int64_t frame = std::max(frameClock(), frameBegun);
  std::string line = "{\"frame\":" + std::to_string(frame) + ",\"time\":" + FormatDouble(timeClock()) +
                     ",\"kind\":" + JsonString(kind) + ",\"name\":" + JsonString(name);
  // Pasted in as it is, so extra must be empty or start with its own comma.
  line += extra;
  line += ",\"args\":[" + args.Json() + "]}\n";
  // Flushed per line so a crash keeps what came before it.
  if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fflush(file) != 0) {
    Fail();
    // A cut line would read as a broken trace; nothing more goes after it.
    std::fclose(file);
    file = nullptr;
  }
}

void Write(std::string_view kind, std::string_view name, const Args& args) { WriteLine(kind, name, "", args); }

void WriteField(std::string_view kind, std::string_view name, std::string_view field, std::string_view value,
                const Args& args) {
  std::string extra = ",";
  extra += JsonString(field);
  extra += ':';
  extra += JsonString(value);
  WriteLine(kind, name, extra, args);
}

}  // namespace engine::trace
