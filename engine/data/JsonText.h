// JSON text helpers shared by records, assets and the preference store: parsing with positioned
// errors, and the number and string forms the engine writes.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Keeps object keys in file order.
using Json = nlohmann::ordered_json;

// One key as a JSON pointer segment: "/name", with '~' and '/' escaped.
std::string JsonPointerSegment(std::string_view key);

// The one place JSON text is parsed (comments allowed when asked). Every library error, a number
// out of range such as 1e999 included, is false with `error` set to "line L, column C: reason";
// `out` then stays as it was.
bool ParseJson(std::string_view text, Json& out, std::string* error, bool allowComments = false);

// Numbers are written in the shortest form that reads back to the same float (or double); a
// whole number keeps ".0" so it stays a float (2.0), and very large or small ones use an exponent
// (1e+20). JSON has no infinities or NaN: they are written as the strings "Infinity", "-Infinity", "NaN".
void AppendFloat(std::string& out, float value);
void AppendDouble(std::string& out, double value);
// A quoted JSON string; bytes that are not UTF-8 become U+FFFD so the text always parses again.
void AppendJsonString(std::string& out, std::string_view value);

// The float nearest to d; false when d is finite but beyond the float range.
bool DoubleToFloat(double d, float& out);

// Reads the non-finite spellings above; false for any other string.
bool NonFiniteFromString(std::string_view text, double& out);

}  // namespace engine
