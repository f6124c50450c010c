// Field visitors: every serialised type lists its fields in declaration order in one member
// `void Visit(engine::FieldVisitor& v)`, and that one listing drives JSON loading, record writing,
// validation and the debug inspector. A visitor either reads fields (fills them from data) or writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

struct Vector2;
struct Vector3;
struct Vector4;
struct Quaternion;
struct Color;
class AnimationCurve;
class Gradient;
class FieldVisitor;

// ---- Enumerations ---------------------------------------------------------------------------

struct EnumEntry {
  std::string name;
  int64_t value = 0;
};

// The names and values of one enumeration, in declaration order.
class EnumTable {
 public:
  EnumTable(std::string_view typeName, std::vector<EnumEntry> entries);
  // `names` is the macro's stringified list ("A, B, C"), `values` the same enumerators in order.
  template <class E>
  static EnumTable FromList(std::string_view typeName, std::string_view names, std::initializer_list<E> values) {
    std::vector<int64_t> ints;
    for (E e : values) ints.push_back(static_cast<int64_t>(e));
    return FromNames(typeName, names, ints);
  }

  std::string_view TypeName() const { return typeName_; }
  const std::vector<EnumEntry>& Entries() const { return entries_; }
  const EnumEntry* FindName(std::string_view name) const;
  const EnumEntry* FindValue(int64_t value) const;
  std::string NameList() const;  // "A, B, C", for error messages

 private:
  static EnumTable FromNames(std::string_view typeName, std::string_view names, const std::vector<int64_t>& values);
  std::string typeName_;
  std::vector<EnumEntry> entries_;
};

// Specialise with `static const EnumTable& Table();`, usually through SKYRAIL_ENUM.
template <class E>
struct EnumInfo;

template <class E>
concept HasEnumInfo = std::is_enum_v<E> && requires { EnumInfo<E>::Table(); };

// Type-erased access to one enumeration field.
class EnumField {
 public:
  template <class E>
  explicit EnumField(E& value)
      : table_(TableOf<E>()),
        ptr_(&value),
        get_([](const void* p) { return static_cast<int64_t>(*static_cast<const E*>(p)); }),
        set_([](void* p, int64_t v) { *static_cast<E*>(p) = static_cast<E>(v); }) {}
  // With an explicit table, for enumerations named where the field is visited.
  template <class E>
  EnumField(E& value, const EnumTable& table) : EnumField(value) {
    table_ = &table;
  }

  const EnumTable& Table() const { return *table_; }
  int64_t Value() const { return get_(ptr_); }
  void SetValue(int64_t v) const { set_(ptr_, v); }
  std::string_view Name() const;  // empty when the value has no name

 private:
  template <class E>
  static const EnumTable* TableOf() {
    if constexpr (HasEnumInfo<E>) {
      return &EnumInfo<E>::Table();
    } else {
      return nullptr;
    }
  }
  const EnumTable* table_;
  void* ptr_;
  int64_t (*get_)(const void*);
  void (*set_)(void*, int64_t);
};

// ---- Lists and maps ---------------------------------------------------------------------------

class ListAccess {
 public:
  virtual size_t Size() const = 0;
  virtual void Resize(size_t size) = 0;
  // Visits element i as `v.Field("", element)`.
  virtual void VisitElement(FieldVisitor& v, size_t index) = 0;

 protected:
  ~ListAccess() = default;
};

// A map keyed by strings or enumerations, seen as a JSON object. Enumeration keys are written as
// names or integer text (as the visitor's EnumsAsNames() says) and read from either.
class MapAccess {
 public:
  virtual size_t Size() const = 0;
  virtual void Clear() = 0;
  // Visits every entry in the map's order as `v.Field(keyText, value)`.
  virtual void VisitEntries(FieldVisitor& v) = 0;
  // Finds or adds the entry for keyText and visits its value as `v.Field(keyText, value)`;
  // false (nothing added) when keyText names no key of this map's key type.
  virtual bool VisitEntry(FieldVisitor& v, std::string_view keyText) = 0;
  // The key type's enumeration table, or null for string keys (error messages, the inspector).
  virtual const EnumTable* KeyTable() const = 0;

 protected:
  ~MapAccess() = default;
};

// ---- Custom kinds -------------------------------------------------------------------------------

// Identity of a custom field kind; unique per C++ type across the program.
using FieldTypeId = const void*;
template <class T>
FieldTypeId FieldTypeIdOf() {
  static const char tag = 0;
  return &tag;
}

// A field of a kind the base visitor does not know (object, asset and template references, owned
// polymorphic objects, layer masks...). Visitors that know the kind recognise it by Type() and use
// As<T>(); the others fall back to VisitStructure, which lists the value through ordinary fields.
class CustomField {
 public:
  // Structure is `void Fn(FieldVisitor&, std::string_view name, T&)`.
  template <auto Structure, class T>
  static CustomField Of(T& value, std::string_view typeName) {
    return CustomField(FieldTypeIdOf<T>(), typeName, &value,
                       [](FieldVisitor& v, std::string_view name, void* p) { Structure(v, name, *static_cast<T*>(p)); });
  }

  FieldTypeId Type() const { return type_; }
  std::string_view TypeName() const { return typeName_; }
  template <class T>
  T* As() const {
    return type_ == FieldTypeIdOf<T>() ? static_cast<T*>(ptr_) : nullptr;
  }
  void VisitStructure(FieldVisitor& v, std::string_view name) const { structure_(v, name, ptr_); }

 private:
  using StructureFn = void (*)(FieldVisitor&, std::string_view, void*);
  CustomField(FieldTypeId type, std::string_view typeName, void* ptr, StructureFn structure)
      : type_(type), typeName_(typeName), ptr_(ptr), structure_(structure) {}
  FieldTypeId type_;
  std::string_view typeName_;
  void* ptr_;
  StructureFn structure_;
};

// Extension point for field kinds added by other modules: specialise with
// `static void Visit(FieldVisitor& v, std::string_view name, T& value);` which calls primitives,
// nested fields or `v.VisitCustom(name, CustomField::Of<&Structure>(value, "Kind"))`.
// Takes precedence over every built-in rule below.
template <class T>
struct FieldTraits {};

template <class T>
concept HasFieldTraits = requires(FieldVisitor& v, std::string_view name, T& value) {
  FieldTraits<T>::Visit(v, name, value);
};

template <class T>
concept VisitableFields = requires(T& t, FieldVisitor& v) { t.Visit(v); };

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class M>
concept MapLike = requires(M& m, typename M::key_type k) {
  typename M::mapped_type;
  m.try_emplace(k);
  m.clear();
} && (std::is_same_v<typename M::key_type, std::string> || HasEnumInfo<typename M::key_type>);

template <class T>
inline constexpr bool kAlwaysFalse = false;
}  // namespace detail

// ---- The visitor --------------------------------------------------------------------------------

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  // True when the visitor fills fields from data; false when it only looks at them (writes, inspects).
  virtual bool IsReading() const = 0;
  // Whether enumerations (values and map keys) are shown by name; records use integers.
  virtual bool EnumsAsNames() const { return false; }

  // Lists one field. `name` is the key inside the current object; inside a list it is empty.
  template <class T>
  void Field(std::string_view name, T& value);

  // Reports a problem with a field of the current object (empty name: the object itself). Readers
  // and validators record it with the full path; writers ignore it.
  virtual void ReportError(std::string_view name, std::string_view reason) {
    (void)name;
    (void)reason;
  }

  // Primitives. Reading visitors leave a value untouched when the data has no such field.
  virtual void VisitBool(std::string_view name, bool& value) = 0;
  virtual void VisitInt(std::string_view name, int& value) = 0;
  virtual void VisitInt64(std::string_view name, int64_t& value) = 0;
  virtual void VisitFloat(std::string_view name, float& value) = 0;
  virtual void VisitDouble(std::string_view name, double& value) = 0;
  virtual void VisitString(std::string_view name, std::string& value) = 0;
  virtual void VisitEnum(std::string_view name, const EnumField& value) = 0;
  // A fixed-size tuple of floats (vectors, quaternions, colours): a JSON list of `count` numbers.
  virtual void VisitFloats(std::string_view name, float* values, size_t count) = 0;
  virtual void VisitList(std::string_view name, ListAccess& list) = 0;
  virtual void VisitMap(std::string_view name, MapAccess& map) = 0;
  // A nested object. Returns false when the nested fields must not be visited (a reader found no such
  // object, or found something else and reported it); otherwise EndObject must follow.
  virtual bool BeginObject(std::string_view name) = 0;
  virtual void EndObject() = 0;

  // Engine value types. The defaults list them through the primitives above, so a visitor may
  // ignore them; a visitor may override them (an inspector shows a quaternion as Euler angles, the
  // asset reader also takes "#RRGGBB" colours).
  //   Vector2/3/4, Quaternion: [x, y(, z(, w))]       Color: [r, g, b, a]
  //   AnimationCurve: [{"time", "value", "inTangent", "outTangent"}, ...]
  //   Gradient: {"mode": Blend|Fixed, "colorKeys": [{"color", "time"}], "alphaKeys": [{"alpha", "time"}]}
  virtual void VisitVector2(std::string_view name, Vector2& value);
  virtual void VisitVector3(std::string_view name, Vector3& value);
  virtual void VisitVector4(std::string_view name, Vector4& value);
  virtual void VisitQuaternion(std::string_view name, Quaternion& value);
  virtual void VisitColor(std::string_view name, Color& value);
  virtual void VisitCurve(std::string_view name, AnimationCurve& value);
  virtual void VisitGradient(std::string_view name, Gradient& value);

  // Kinds defined outside the core. Default: the kind's own structure.
  virtual void VisitCustom(std::string_view name, const CustomField& field) { field.VisitStructure(*this, name); }
};

// ---- Adapters and dispatch ------------------------------------------------------------------------

// Integer text of an enumeration map key ("2", "-1"); *ok false for anything else.
int64_t ParseEnumKeyText(std::string_view text, bool* ok);

template <class T, class A>
class VectorListAccess final : public ListAccess {
 public:
  explicit VectorListAccess(std::vector<T, A>& items) : items_(items) {}
  size_t Size() const override { return items_.size(); }
  void Resize(size_t size) override { items_.resize(size); }
  void VisitElement(FieldVisitor& v, size_t index) override {
    if constexpr (std::is_same_v<T, bool>) {
      bool b = items_[index];
      v.Field({}, b);
      items_[index] = b;
    } else {
      v.Field({}, items_[index]);
    }
  }

 private:
  std::vector<T, A>& items_;
};

template <class M>
class MapLikeAccess final : public MapAccess {
  using Key = typename M::key_type;

 public:
  explicit MapLikeAccess(M& map) : map_(map) {}
  size_t Size() const override { return map_.size(); }
  void Clear() override { map_.clear(); }
  void VisitEntries(FieldVisitor& v) override {
    for (auto& [key, value] : map_) {
      if constexpr (std::is_same_v<Key, std::string>) {
        v.Field(key, value);
      } else {
        int64_t n = static_cast<int64_t>(key);
        const EnumEntry* entry = v.EnumsAsNames() ? EnumInfo<Key>::Table().FindValue(n) : nullptr;
        std::string text = entry ? entry->name : std::to_string(n);
        v.Field(text, value);
      }
    }
  }
  bool VisitEntry(FieldVisitor& v, std::string_view keyText) override {
    if constexpr (std::is_same_v<Key, std::string>) {
      v.Field(keyText, map_.try_emplace(std::string(keyText)).first->second);
      return true;
    } else {
      const EnumTable& table = EnumInfo<Key>::Table();
      const EnumEntry* entry = table.FindName(keyText);
      bool isInt = false;
      int64_t n = entry ? 0 : ParseEnumKeyText(keyText, &isInt);
      if (!entry && isInt) entry = table.FindValue(n);
      if (!entry) return false;
      v.Field(keyText, map_.try_emplace(static_cast<Key>(entry->value)).first->second);
      return true;
    }
  }
  const EnumTable* KeyTable() const override {
    if constexpr (std::is_same_v<Key, std::string>) {
      return nullptr;
    } else {
      return &EnumInfo<Key>::Table();
    }
  }

 private:
  M& map_;
};

template <class T>
void FieldVisitor::Field(std::string_view name, T& value) {
  if constexpr (HasFieldTraits<T>) {
    FieldTraits<T>::Visit(*this, name, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    VisitBool(name, value);
  } else if constexpr (std::is_same_v<T, int>) {
    VisitInt(name, value);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    VisitInt64(name, value);
  } else if constexpr (std::is_same_v<T, float>) {
    VisitFloat(name, value);
  } else if constexpr (std::is_same_v<T, double>) {
    VisitDouble(name, value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    VisitString(name, value);
  } else if constexpr (std::is_same_v<T, Vector2>) {
    VisitVector2(name, value);
  } else if constexpr (std::is_same_v<T, Vector3>) {
    VisitVector3(name, value);
  } else if constexpr (std::is_same_v<T, Vector4>) {
    VisitVector4(name, value);
  } else if constexpr (std::is_same_v<T, Quaternion>) {
    VisitQuaternion(name, value);
  } else if constexpr (std::is_same_v<T, Color>) {
    VisitColor(name, value);
  } else if constexpr (std::is_same_v<T, AnimationCurve>) {
    VisitCurve(name, value);
  } else if constexpr (std::is_same_v<T, Gradient>) {
    VisitGradient(name, value);
  } else if constexpr (std::is_enum_v<T>) {
    static_assert(HasEnumInfo<T>, "enumeration without names: add SKYRAIL_ENUM(Type, ...) at global scope");
    VisitEnum(name, EnumField(value));
  } else if constexpr (detail::IsVector<T>::value) {
    VectorListAccess list(value);
    VisitList(name, list);
  } else if constexpr (detail::MapLike<T>) {
    MapLikeAccess<T> map(value);
    VisitMap(name, map);
  } else if constexpr (VisitableFields<T>) {
    if (BeginObject(name)) {
      value.Visit(*this);
      EndObject();
    }
  } else {
    static_assert(detail::kAlwaysFalse<T>, "field type not supported: give it a Visit member or a FieldTraits");
  }
}

}  // namespace engine

// Names an enumeration's values for the field visitor; write it at global scope after the type:
//   SKYRAIL_ENUM(Skyrail::Gameplay::Lane, Left, Middle, Right)
#define SKYRAIL_ENUM(Type, ...)                                                                         \
  template <>                                                                                            \
  struct engine::EnumInfo<Type> {                                                                        \
    static const ::engine::EnumTable& Table() {                                                          \
      static const ::engine::EnumTable table = [] {                                                      \
        using enum Type;                                                                                 \
        return ::engine::EnumTable::FromList<Type>(#Type, #__VA_ARGS__, {__VA_ARGS__});                   \
      }();                                                                                               \
      return table;                                                                                      \
    }                                                                                                    \
  }
