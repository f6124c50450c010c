#include "engine/data/JsonText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

std::string JsonPointerSegment(std::string_view key) {
  std::string out;
  out.reserve(key.size() + 1);
  out += '/';
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}
namespace {
template <class F>
void AppendNumber(std::string& out, F value) {
  if (std::isnan(value)) {
    out += "\"NaN\"";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    return;
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;  // 64 bytes hold any shortest form
  std::string_view text(buf, static_cast<size_t>(end - buf));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}
}  // namespace

bool ParseJson(std::string_view text, Json& out, std::string* error, bool allowComments) {
  auto place = [&](size_t stop) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < stop; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
  };
  try {
    out = Json::parse(text.begin(), text.end(), nullptr, true, allowComments);
    return true;
  } catch (const Json::parse_error& e) {
    if (error) {
      // e.byte counts from 1 and points at the character that stopped the parser.
      size_t stop = e.byte == 0 ? 0 : std::min<size_t>(e.byte - 1, text.size());
      std::string reason = e.what();
      size_t colon = reason.find(": ", reason.find("parse error"));
      if (colon != std::string::npos) reason = reason.substr(colon + 2);
      *error = place(stop) + reason;
    }
    return false;
  } catch (const Json::exception& e) {
    // A number too large for a double ("1e999") is thrown as out_of_range, which names the number
    // but not its place.
    if (error) {
      std::string reason = e.what();
      size_t open = reason.find('\'');
      size_t close = open == std::string::npos ? open : reason.find('\'', open + 1);
      size_t at = close == std::string::npos ? 0 : text.find(reason.substr(open + 1, close - open - 1));
      size_t tag = reason.find("] ");
      if (tag != std::string::npos) reason = reason.substr(tag + 2);
      *error = place(at == std::string_view::npos ? 0 : at) + reason;
    }
    return false;
  }
}

void AppendFloat(std::string& out, float value) { AppendNumber(out, value); }
void AppendDouble(std::string& out, double value) { AppendNumber(out, value); }

void AppendJsonString(std::string& out, std::string_view value) {
  out += '"';
  for (size_t i = 0; i < value.size();) {
    unsigned char c = static_cast<unsigned char>(value[i]);
    switch (c) {
      case '"': out += "\\\""; ++i; continue;
      case '\\': out += "\\\\"; ++i; continue;
      case '\n': out += "\\n"; ++i; continue;
      case '\r': out += "\\r"; ++i; continue;
      case '\t': out += "\\t"; ++i; continue;
      default: break;
    }
    if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
      continue;
    }
    size_t n = Utf8Length(value, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(value.substr(i, n));
      i += n;
    }
  }
  out += '"';
}

bool DoubleToFloat(double d, float& out) {
  // Halfway between the largest float and 2^128: anything below rounds to a finite float.
  constexpr double kLimit = 3.4028235677973366e+38;
  if (std::isfinite(d) && std::fabs(d) >= kLimit) return false;
  out = std::isfinite(d) ? static_cast<float>(std::clamp(d, -double(FLT_MAX), double(FLT_MAX))) : static_cast<float>(d);
  return true;
}

bool NonFiniteFromString(std::string_view text, double& out) {
  if (text == "Infinity") {
    out = std::numeric_limits<double>::infinity();
  } else if (text == "-Infinity") {
    out = -std::numeric_limits<double>::infinity();
  } else if (text == "NaN") {
    out = std::numeric_limits<double>::quiet_NaN();
  } else {
    return false;
  }
  return true;
}

}  // namespace engine
