/*
 * Holds the enumeration tables' lookups and the default way of listing engine value types through
 * a visitor's primitives. Vectors, quaternions and colours pass through a float array, curves and
 * gradients through temporary key lists. The value is copied out, the visitor sees or fills the
 * copy, and the copy is stored back only when the visitor is reading.
 */
#include "engine/core/FieldVisitor.h"

#include <charconv>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Color.h"
#include "engine/core/Gradient.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {
namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// Copies through a plain array: the members of a vector type are not an array to index into.
template <size_t N, class T>
void VisitAsFloats(FieldVisitor& v, std::string_view name, T& value, float T::*const (&members)[N]) {
  // Seeded with the current values even for a reader: one that finds no such field leaves the
  // array alone, and the copy back then changes nothing.
  float values[N];
  for (size_t i = 0; i < N; ++i) values[i] = value.*members[i];
  v.VisitFloats(name, values, N);
  if (v.IsReading())
    for (size_t i = 0; i < N; ++i) value.*members[i] = values[i];
}
// Gives a key the Visit member that Field looks for, so a vector of these is listed as a list of
// nested objects.
struct KeyframeFields {
  Keyframe key;
  void Visit(FieldVisitor& v) {
    v.Field("time", key.time);
    v.Field("value", key.value);
    v.Field("inTangent", key.inTangent);
    v.Field("outTangent", key.outTangent);
  }
};

struct ColorKeyFields {
  GradientColorKey key;
  void Visit(FieldVisitor& v) {
    v.Field("color", key.color);
    v.Field("time", key.time);
  }
};

struct AlphaKeyFields {
  GradientAlphaKey key;
  void Visit(FieldVisitor& v) {
    v.Field("alpha", key.alpha);
    v.Field("time", key.time);
  }
};

const EnumTable& GradientModeTable() {
  static const EnumTable table("engine::GradientMode", {{"Blend", static_cast<int64_t>(GradientMode::Blend)},
                                                        {"Fixed", static_cast<int64_t>(GradientMode::Fixed)}});
  return table;
}
}  // namespace

EnumTable::EnumTable(std::string_view typeName, std::vector<EnumEntry> entries)
    : typeName_(typeName), entries_(std::move(entries)) {}

// Pairs names with values by position and stops at the shorter of the two. "Lane::Left,
// Lane::Right" with {0, 1} gives Left = 0 and Right = 1.
EnumTable EnumTable::FromNames(std::string_view typeName, std::string_view names, const std::vector<int64_t>& values) {
  std::vector<EnumEntry> entries;
  size_t i = 0;
  while (!names.empty() && i < values.size()) {
    // For the last name comma is npos, and substr(0, npos) takes all that remains.
    size_t comma = names.find(',');
    std::string_view name = Trim(names.substr(0, comma));
    // A qualified enumerator (Type::A) is named by its last part.
    size_t colon = name.rfind("::");
    if (colon != std::string_view::npos) name.remove_prefix(colon + 2);
    entries.push_back({std::string(name), values[i++]});
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  return EnumTable(typeName, std::move(entries));
}

const EnumEntry* EnumTable::FindName(std::string_view name) const {
  for (const EnumEntry& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

// When two enumerators share a value, the one declared first is found, so its name is the one
// written out.
const EnumEntry* EnumTable::FindValue(int64_t value) const {
  for (const EnumEntry& e : entries_)
    if (e.value == value) return &e;
  return nullptr;
}

std::string EnumTable::NameList() const {
  std::string out;
  for (const EnumEntry& e : entries_) {
    if (!out.empty()) out += ", ";
    out += e.name;
  }
  return out;
}

std::string_view EnumField::Name() const {
  // Needs a table: a field built without one, for an enumeration that has no EnumInfo, has a null
  // table_. The returned view points into the table's entry.
  const EnumEntry* e = table_->FindValue(Value());
  return e ? std::string_view(e->name) : std::string_view();
}

// Succeeds only when the whole text is one integer that fits: "-1" gives -1, while "", "+1", " 2"
// and "2x" set *ok to false. The returned number counts only when *ok is true, as "2x" still
// returns 2.
int64_t ParseEnumKeyText(std::string_view text, bool* ok) {
  int64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  *ok = !text.empty() && ec == std::errc() && end == text.data() + text.size();
  return n;
}

void FieldVisitor::VisitVector2(std::string_view name, Vector2& value) {
  static float Vector2::*const members[] = {&Vector2::x, &Vector2::y};
  VisitAsFloats(*this, name, value, members);
}
void FieldVisitor::VisitVector3(std::string_view name, Vector3& value) {
  static float Vector3::*const members[] = {&Vector3::x, &Vector3::y, &Vector3::z};
  VisitAsFloats(*this, name, value, members);
}
void FieldVisitor::VisitVector4(std::string_view name, Vector4& value) {
  static float Vector4::*const members[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};
  VisitAsFloats(*this, name, value, members);
}
void FieldVisitor::VisitQuaternion(std::string_view name, Quaternion& value) {
  static float Quaternion::*const members[] = {&Quaternion::x, &Quaternion::y, &Quaternion::z, &Quaternion::w};
  VisitAsFloats(*this, name, value, members);
}
void FieldVisitor::VisitColor(std::string_view name, Color& value) {
  static float Color::*const members[] = {&Color::r, &Color::g, &Color::b, &Color::a};
  VisitAsFloats(*this, name, value, members);
}

// Curves and gradients keep their keys sorted, so they are read into plain lists and set whole.
void FieldVisitor::VisitCurve(std::string_view name, AnimationCurve& value) {
  // Starts from the present keys, so a reader that finds no such field sets the same keys again.
  std::vector<KeyframeFields> keys;
  for (const Keyframe& k : value.Keys()) keys.push_back({k});
  Field(name, keys);
  if (!IsReading()) return;
  std::vector<Keyframe> sorted;
  for (const KeyframeFields& k : keys) sorted.push_back(k.key);
  value.SetKeys(std::move(sorted));
}

void FieldVisitor::VisitGradient(std::string_view name, Gradient& value) {
  // On false neither the nested fields nor EndObject may follow, and the gradient keeps its mode
  // and keys.
  if (!BeginObject(name)) return;
  GradientMode mode = value.Mode();
  std::vector<ColorKeyFields> colorKeys;
  std::vector<AlphaKeyFields> alphaKeys;
  for (const GradientColorKey& k : value.ColorKeys()) colorKeys.push_back({k});
  for (const GradientAlphaKey& k : value.AlphaKeys()) alphaKeys.push_back({k});
  // The table is handed over explicitly, which replaces whatever EnumField would look up for the
  // type.
  VisitEnum("mode", EnumField(mode, GradientModeTable()));
  Field("colorKeys", colorKeys);
  Field("alphaKeys", alphaKeys);
  EndObject();
  // The mode and both key lists are stored only after the object is closed. A part absent from the
  // data keeps the value it was seeded with above.
  if (!IsReading()) return;
  std::vector<GradientColorKey> colors;
  std::vector<GradientAlphaKey> alphas;
  for (const ColorKeyFields& k : colorKeys) colors.push_back(k.key);
  for (const AlphaKeyFields& k : alphaKeys) alphas.push_back(k.key);
  value.SetMode(mode);
  value.SetKeys(std::move(colors), std::move(alphas));
}

}  // namespace engine
