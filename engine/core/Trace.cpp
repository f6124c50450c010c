#include "engine/core/Trace.h"

#include <cmath>
#include <cstdio>

namespace engine::trace {
namespace {
FILE* file = nullptr;
int64_t NoFrame() { return 0; }
double NoTime() { return 0.0; }
int64_t (*frameClock)() = &NoFrame;
double (*timeClock)() = &NoTime;

std::string FormatDouble(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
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
Args& Args::AddRaw(std::string_view json) {
  Separator();
  json_ += json;
  return *this;
}

bool Open(const std::string& path) {
  Close();
  file = std::fopen(path.c_str(), "w");
  return file != nullptr;
}
void Close() {
  if (file) std::fclose(file);
  file = nullptr;
}
bool Enabled() { return file != nullptr; }
void SetClock(int64_t (*frame)(), double (*time)()) {
  frameClock = frame ? frame : &NoFrame;
  timeClock = time ? time : &NoTime;
}

static void WriteLine(std::string_view kind, std::string_view name, std::string_view extra, const Args& args) {
  if (!file) return;
  std::string line = "{\"frame\":" + std::to_string(frameClock()) + ",\"time\":" + FormatDouble(timeClock()) +
                     ",\"kind\":" + JsonString(kind) + ",\"name\":" + JsonString(name);
  line += extra;
  line += ",\"args\":[" + args.Json() + "]}\n";
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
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
