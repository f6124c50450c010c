// The trace: one JSON line per application event, named event, scene load, preference write, spawn,
// scripted input entry and log line, stamped with the frame and game time. Scenario tests read it
// as the game's black box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine::trace {

// Argument list of a trace line, built as compact JSON text.
class Args {
 public:
  Args& Add(bool v);
  Args& Add(int v) { return AddInt(v); }
  Args& Add(long v) { return AddInt(v); }
  Args& Add(long long v) { return AddInt(v); }
  Args& Add(unsigned v) { return AddInt(static_cast<long long>(v)); }
  Args& Add(float v) { return AddDouble(v); }
  Args& Add(double v) { return AddDouble(v); }
  Args& Add(std::string_view v);
  Args& Add(const std::string& v) { return Add(std::string_view(v)); }
  Args& Add(const char* v) { return Add(std::string_view(v)); }
  template <class E>
    requires std::is_enum_v<E>
  Args& Add(E v) {
    return AddInt(static_cast<long long>(v));
  }
  // Text that is already JSON (a vector as [x,y,z], a record).
  Args& AddRaw(std::string_view json);
  const std::string& Json() const { return json_; }  // without the brackets
  bool Empty() const { return json_.empty(); }

 private:
  Args& AddInt(long long v);
  Args& AddDouble(double v);
  void Separator();
  std::string json_;
};

// Opens the trace file; returns false (and logs nothing) when it cannot be written.
bool Open(const std::string& path);
// False when a line or the close failed (a full disk): error then names the file and the reason.
// After the first failed line the trace writes nothing more.
bool Close(std::string* error = nullptr);
bool Enabled();
// Where the frame and time stamps come from; the world sets it.
void SetClock(int64_t (*frame)(), double (*time)());
// A line is stamped with the frame it belongs to. A frame begins with its input (device events, the
// script's entries, the bot, what the interface makes of them), before the world counts the frame in
// its time phase; the application marks that start so those lines carry the new frame's number, not
// the last one's. Lines are stamped max(world's count, mark); 0 clears the mark.
void BeginFrame(int64_t frame);
void Write(std::string_view kind, std::string_view name, const Args& args = {});
// A line with an extra field such as "path": {"kind":"spawn","name":"x","path":"templates/A"}.
void WriteField(std::string_view kind, std::string_view name, std::string_view field, std::string_view value,
                const Args& args = {});

std::string JsonString(std::string_view s);  // a quoted, escaped JSON string

}  // namespace engine::trace
