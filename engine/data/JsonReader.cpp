/*
 * Fills fields from a JSON tree as an object visits them by name. A stack of frames tracks the
 * current object, list or map: Find() looks up values in the top frame, and PathOf() builds error
 * paths from it. BeginRoot() pushes the first frame, and nested reads push and pop their own. A
 * missing field leaves its value alone, and a bad one adds an error while reading continues, so
 * one pass can report several problems.
 */
#include "engine/data/JsonReader.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Color.h"

namespace engine {
namespace {
// The library has separate kinds for signed and unsigned integers; both land in the default.
const char* KindName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_float: return "a number";
    default: return "an integer";
  }
}

std::string Expected(const char* what, const Json& j) { return std::string("expected ") + what + ", found " + KindName(j); }
}  // namespace

JsonReader::JsonReader(const Json& root, JsonReadOptions options) : root_(root), options_(std::move(options)) {}

// After false there is no frame, so Find() returns null and later visits change nothing.
bool JsonReader::BeginRoot() {
  if (!root_.is_object()) {
    AddError(options_.basePath, Expected("an object", root_));
    return false;
  }
  frames_.emplace_back(FrameKind::Object, &root_, options_.basePath);
  return true;
}

// Three errors give the first message followed by "(and 2 more)".
std::string JsonReader::ErrorText() const {
  if (errors_.empty()) return {};
  std::string text = errors_.front().Message();
  if (errors_.size() > 1) text += " (and " + std::to_string(errors_.size() - 1) + " more)";
  return text;
}

void JsonReader::AddError(std::string path, std::string reason) { errors_.push_back({std::move(path), std::move(reason)}); }

// A list frame ignores the name and uses its index: in an object at "/a", element 2 of "points" is
// "/a/points/2". An empty name means the frame itself.
std::string JsonReader::PathOf(std::string_view name) const {
  if (frames_.empty()) return options_.basePath;
  const Frame& f = frames_.back();
  if (f.kind == FrameKind::List) return f.path + "/" + std::to_string(f.index);
  if (name.empty()) return f.path;
  return f.path + JsonPointerSegment(name);
}

void JsonReader::ReportError(std::string_view name, std::string_view reason) { AddError(PathOf(name), std::string(reason)); }

// Returns null when the field is absent, which callers take as "keep the current value" and not as
// an error.
const Json* JsonReader::Find(std::string_view name) {
  if (frames_.empty()) return nullptr;
  Frame& f = frames_.back();
  if (f.kind == FrameKind::List) return f.index < f.node->size() ? &(*f.node)[f.index] : nullptr;
  // The entry being visited is already at hand, so its key needs no second lookup.
  if (f.kind == FrameKind::Map && f.entry && name == f.entryKey) return f.entry;
  // Noted before the lookup, so a field counts as known whether or not the JSON has it;
  // EndObject() reports keys that were never asked for.
  if (options_.reportUnknownFields && f.kind == FrameKind::Object) f.known.emplace_back(name);
  auto it = f.node->find(name);
  return it == f.node->end() ? nullptr : &*it;
}

void JsonReader::VisitBool(std::string_view name, bool& value) {
  const Json* j = Find(name);
  if (!j) return;
  if (j->is_boolean())
    value = j->get<bool>();
  else
    ReportError(name, Expected("true or false", *j));
}

// Non-negative integers are parsed as unsigned and negative ones as signed, so each has its own
// range check. For a 32-bit int, 3000000000 fails the first, being above 2147483647, while -5
// passes the second. `out` is written only on success.
template <class I>
static bool ReadInteger(const Json& j, I& out, std::string& reason) {
  // A value written 1.0 is parsed as floating point, so it is refused here.
  if (!j.is_number_integer()) {
    reason = Expected("an integer", j);
    return false;
  }
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    // Compared as unsigned, so a value above the int64_t maximum cannot turn negative and slip
    // through.
    if (u > static_cast<uint64_t>(std::numeric_limits<I>::max())) {
      reason = "integer out of range";
      return false;
    }
    out = static_cast<I>(u);
    return true;
  }
  int64_t n = j.get<int64_t>();
  if (n < std::numeric_limits<I>::min() || n > std::numeric_limits<I>::max()) {
    reason = "integer out of range";
    return false;
  }
  out = static_cast<I>(n);
  return true;
}

void JsonReader::VisitInt(std::string_view name, int& value) {
  const Json* j = Find(name);
  std::string reason;
  if (j && !ReadInteger(*j, value, reason)) ReportError(name, reason);
}

void JsonReader::VisitInt64(std::string_view name, int64_t& value) {
  const Json* j = Find(name);
  std::string reason;
  if (j && !ReadInteger(*j, value, reason)) ReportError(name, reason);
}

namespace {
// Why a non-finite number is refused where only finite ones belong.
std::string NotFinite(double d) {
  return std::string("must be a finite number, not ") + (std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity");
}
}  // namespace

// Non-finite numbers arrive as strings. With finiteOnly they are refused after `out` has been
// written, so callers read into a local and use it only on true.
bool JsonReader::ReadNumber(std::string_view name, const Json& j, double& out) {
  if (j.is_number()) {
    out = j.get<double>();
    return true;
  }
  if (j.is_string() && NonFiniteFromString(j.get_ref<const std::string&>(), out)) {
    if (!options_.finiteOnly) return true;
    ReportError(name, NotFinite(out));
    return false;
  }
  ReportError(name, Expected("a number", j));
  return false;
}

void JsonReader::VisitFloat(std::string_view name, float& value) {
  const Json* j = Find(name);
  double d;
  if (!j || !ReadNumber(name, *j, d)) return;
  if (!DoubleToFloat(d, value)) ReportError(name, "number out of range for a float");
}

void JsonReader::VisitDouble(std::string_view name, double& value) {
  const Json* j = Find(name);
  double d;
  if (j && ReadNumber(name, *j, d)) value = d;
}

void JsonReader::VisitString(std::string_view name, std::string& value) {
  const Json* j = Find(name);
  if (!j) return;
  if (j->is_string())
    value = j->get<std::string>();
  else
    ReportError(name, Expected("a string", *j));
}

// Accepts a name or a number, but either must be in the table; otherwise the field keeps its
// value.
void JsonReader::VisitEnum(std::string_view name, const EnumField& value) {
  const Json* j = Find(name);
  if (!j) return;
  const EnumTable& table = value.Table();
  if (j->is_string()) {
    const std::string& text = j->get_ref<const std::string&>();
    if (const EnumEntry* e = table.FindName(text)) {
      value.SetValue(e->value);
      return;
    }
    ReportError(name, "'" + text + "' is not a " + std::string(table.TypeName()) + " (one of " + table.NameList() + ")");
  } else if (j->is_number_integer()) {
    // Read as 64 bits, so 9223372036854775808 is reported as out of range instead of wrapping
    // before the table lookup.
    int64_t n = 0;
    std::string reason;
    if (!ReadInteger(*j, n, reason)) {
      ReportError(name, reason);
    } else if (const EnumEntry* e = table.FindValue(n)) {
      value.SetValue(e->value);
    } else {
      ReportError(name, std::to_string(n) + " is not a " + std::string(table.TypeName()) + " value");
    }
  } else {
    ReportError(name, Expected("a name or an integer", *j));
  }
}

// All or nothing: numbers are gathered in `read` and copied at the end, so a bad third element
// leaves the first two values unchanged as well.
void JsonReader::VisitFloats(std::string_view name, float* values, size_t count) {
  const Json* j = Find(name);
  if (!j) return;
  std::string what = "a list of " + std::to_string(count) + " numbers";
  if (!j->is_array() || j->size() != count) {
    // Two numbers where three belong give "expected a list of 3 numbers, found 2".
    ReportError(name, j->is_array() ? "expected " + what + ", found " + std::to_string(j->size()) : Expected(what.c_str(), *j));
    return;
  }
  std::vector<float> read(count);
  for (size_t i = 0; i < count; ++i) {
    double d;
    const Json& item = (*j)[i];
    // For a string this test also fills d; a plain number is fetched below, so d is set on both
    // paths.
    if (!(item.is_number() || (item.is_string() && NonFiniteFromString(item.get_ref<const std::string&>(), d)))) {
      AddError(PathOf(name) + "/" + std::to_string(i), Expected("a number", item));
      return;
    }
    if (item.is_number()) d = item.get<double>();
    if (options_.finiteOnly && !std::isfinite(d)) {
      AddError(PathOf(name) + "/" + std::to_string(i), NotFinite(d));
      return;
    }
    if (!DoubleToFloat(d, read[i])) {
      AddError(PathOf(name) + "/" + std::to_string(i), "number out of range for a float");
      return;
    }
  }
  std::copy(read.begin(), read.end(), values);
}

// Handles only the string form; the base visitor deals with everything else, a missing field
// included.
void JsonReader::VisitColor(std::string_view name, Color& value) {
  const Json* j = Find(name);
  if (j && j->is_string()) {
    if (!Color::FromHex(j->get_ref<const std::string&>(), value))
      ReportError(name, "expected a colour as #RRGGBB or #RRGGBBAA");
    return;
  }
  FieldVisitor::VisitColor(name, value);
}

void JsonReader::VisitList(std::string_view name, ListAccess& list) {
  const Json* j = Find(name);
  if (!j) return;
  if (!j->is_array()) {
    ReportError(name, Expected("a list", *j));
    return;
  }
  list.Resize(0);  // elements start from their defaults, not from what the list held
  list.Resize(j->size());
  // PathOf() is evaluated before the push, so the path is still built from the enclosing frame.
  frames_.emplace_back(FrameKind::List, j, PathOf(name));
  for (size_t i = 0; i < j->size(); ++i) {
    // Fetched anew on each round, so no reference is held while nested reads push frames.
    frames_.back().index = i;
    list.VisitElement(*this, i);
  }
  frames_.pop_back();
}

void JsonReader::VisitMap(std::string_view name, MapAccess& map) {
  const Json* j = Find(name);
  if (!j) return;
  if (!j->is_object()) {
    ReportError(name, Expected("an object", *j));
    return;
  }
  // Cleared only once the JSON is known to be an object: a wrong type leaves the old entries, a
  // right one replaces them instead of merging.
  map.Clear();
  frames_.emplace_back(FrameKind::Map, j, PathOf(name));
  for (auto it = j->begin(); it != j->end(); ++it) {
    Frame& f = frames_.back();
    f.entryKey = it.key();
    f.entry = &it.value();
    // False means the map refused the key; that entry is reported and the others are still read.
    if (map.VisitEntry(*this, it.key())) continue;
    std::string reason = "'" + it.key() + "' is not a key of this map";
    if (const EnumTable* keys = map.KeyTable()) reason += " (one of " + keys->NameList() + ")";
    AddError(frames_.back().path + JsonPointerSegment(it.key()), reason);
  }
  frames_.pop_back();
}

// True obliges the caller to call EndObject(); after false no frame was pushed, so it must not.
bool JsonReader::BeginObject(std::string_view name) {
  const Json* j = Find(name);
  if (!j) return false;
  if (!j->is_object()) {
    ReportError(name, Expected("an object", *j));
    return false;
  }
  frames_.emplace_back(FrameKind::Object, j, PathOf(name));
  return true;
}

// Runs after the object's fields were visited, since a key not yet asked for counts as unknown. If
// only "speed" was visited, a key "sped" is reported at its own path.
void JsonReader::EndObject() {
  Frame& f = frames_.back();
  if (options_.reportUnknownFields && f.kind == FrameKind::Object) {
    for (auto it = f.node->begin(); it != f.node->end(); ++it)
      if (std::find(f.known.begin(), f.known.end(), it.key()) == f.known.end())
        AddError(f.path + JsonPointerSegment(it.key()), "unknown field");
  }
  frames_.pop_back();
}

}  // namespace engine
