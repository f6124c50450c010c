// How values of any type appear as trace arguments: numbers, booleans, strings and enumerations
// as themselves, vectors as arrays, objects by name, anything else by a placeholder.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Trace.h"

namespace engine {

template <class T>
concept HasXYZ = requires(const T& v) {
  v.x;
  v.y;
  v.z;
};
template <class T>
concept HasXY = requires(const T& v) {
  v.x;
  v.y;
};
template <class T>
concept HasTraceJson = requires(const T& v) {
  { v.TraceJson() } -> std::convertible_to<std::string>;
};
template <class T>
concept HasName = requires(const T& v) {
  { v.Name() } -> std::convertible_to<std::string_view>;
};

template <class T>
void AddTraceValue(trace::Args& a, const T& v) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool> || std::is_arithmetic_v<U> || std::is_enum_v<U>) {
    a.Add(v);
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    a.Add(std::string_view(v));
  } else if constexpr (HasTraceJson<U>) {
    a.AddRaw(v.TraceJson());
  } else if constexpr (HasXYZ<U>) {
    trace::Args inner;
    inner.Add(v.x).Add(v.y).Add(v.z);
    a.AddRaw("[" + inner.Json() + "]");
  } else if constexpr (HasXY<U>) {
    trace::Args inner;
    inner.Add(v.x).Add(v.y);
    a.AddRaw("[" + inner.Json() + "]");
  } else if constexpr (std::is_pointer_v<U>) {
    if (!v) {
      a.AddRaw("null");
    } else {
      AddTraceValue(a, *v);
    }
  } else if constexpr (HasName<U>) {
    a.Add(std::string_view(v.Name()));
  } else {
    a.AddRaw("\"?\"");
  }
}

}  // namespace engine
