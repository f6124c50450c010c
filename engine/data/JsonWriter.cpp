/*
 * Appends JSON text to out_ while an object's fields are visited. Value methods first call
 * BeginValue, which adds the comma and key the innermost frame calls for, and then append the
 * value itself. Containers push a frame after their opening bracket and pop it at the closing one,
 * so frames_ mirrors the nesting of the text.
 */
#include "engine/data/JsonWriter.h"

#include "engine/data/JsonText.h"

namespace engine {

void JsonWriter::BeginValue(std::string_view name) {
  // The outermost value has no container, hence no comma or key.
  if (frames_.empty()) return;
  Frame& f = frames_.back();
  // The first value clears `empty`, so the second and later ones get a comma; array elements never
  // get a key.
  if (!f.empty) out_ += ',';
  f.empty = false;
  if (!f.isArray) {
    AppendJsonString(out_, name);
    out_ += ':';
  }
}

void JsonWriter::VisitBool(std::string_view name, bool& value) {
  BeginValue(name);
  out_ += value ? "true" : "false";
}
void JsonWriter::VisitInt(std::string_view name, int& value) {
  BeginValue(name);
  out_ += std::to_string(value);
}
void JsonWriter::VisitInt64(std::string_view name, int64_t& value) {
  BeginValue(name);
  out_ += std::to_string(value);
}
void JsonWriter::VisitFloat(std::string_view name, float& value) {
  BeginValue(name);
  AppendFloat(out_, value);
}
void JsonWriter::VisitDouble(std::string_view name, double& value) {
  BeginValue(name);
  AppendDouble(out_, value);
}
void JsonWriter::VisitString(std::string_view name, std::string& value) {
  BeginValue(name);
  AppendJsonString(out_, value);
}
void JsonWriter::VisitEnum(std::string_view name, const EnumField& value) {
  BeginValue(name);
  // An enumerator without a name falls back to its integer, even when names are wanted.
  std::string_view valueName = enumsAsNames_ ? value.Name() : std::string_view();
  if (!valueName.empty())
    AppendJsonString(out_, valueName);
  else
    out_ += std::to_string(value.Value());
}
void JsonWriter::VisitFloats(std::string_view name, float* values, size_t count) {
  BeginValue(name);
  // Elements are plain numbers written here with their own commas, so no frame is needed.
  out_ += '[';
  for (size_t i = 0; i < count; ++i) {
    if (i) out_ += ',';
    AppendFloat(out_, values[i]);
  }
  out_ += ']';
}
void JsonWriter::VisitList(std::string_view name, ListAccess& list) {
  BeginValue(name);
  out_ += '[';
  // Marks an empty array, so that the elements' BeginValue calls add commas but no keys.
  frames_.push_back({true, true});
  for (size_t i = 0, n = list.Size(); i < n; ++i) list.VisitElement(*this, i);
  frames_.pop_back();
  out_ += ']';
}
void JsonWriter::VisitMap(std::string_view name, MapAccess& map) {
  if (!BeginObject(name)) return;
  map.VisitEntries(*this);
  EndObject();
}
bool JsonWriter::BeginObject(std::string_view name) {
  BeginValue(name);
  out_ += '{';
  frames_.push_back({false, true});
  return true;
}
void JsonWriter::EndObject() {
  frames_.pop_back();
  out_ += '}';
}

}  // namespace engine
