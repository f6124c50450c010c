#include "engine/data/JsonText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

// Escapes in a single pass, so the '~' of an escape is never escaped again: "a/b~c" becomes
// "/a~1b~0c".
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
  // NaN and infinity are handled first because to_chars would print them as bare words, which JSON
  // does not allow.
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
  // 2 prints as "2" and becomes "2.0", while "1e+20" already reads as a float and is left alone.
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
  // A sequence cut off by the end of the text is invalid, and the check keeps the loop below
  // within bounds.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Smallest code point for each length, indexed by n. It rejects overlong forms: C0 80 decodes to
  // 0, below the 0x80 that two bytes require.
  static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Builds the tree from the parser's events, keeping where the parser stopped: its number-overflow
// error carries no position of its own, and with exceptions off nothing escapes from the parse.
// Keys go straight to the end of their object (the library's own builder looks each one up first,
// which makes an object of n keys cost n^2); a key written twice keeps its first place and its last
// value, as the library does. Large objects find repeated keys through an index.
class TreeBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit TreeBuilder(Json& root) : root_(root) {}

  bool null() { return Put(Json(nullptr)); }
  bool boolean(bool v) { return Put(Json(v)); }
  bool number_integer(number_integer_t v) { return Put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return Put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return Put(Json(v)); }
  bool string(string_t& v) { return Put(Json(std::move(v))); }
  bool binary(binary_t& v) { return Put(Json::binary(std::move(v))); }
  bool start_object(size_t) { return Open(Json::object()); }
  bool key(string_t& k) {
    frames_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(size_t) { return Open(Json::array()); }
  bool end_array() { return Close(); }
  template <class Exception>
  bool parse_error(size_t position, const std::string& token, const Exception& ex) {
    failed = true;
    what = ex.what();
    stop = position;
    if constexpr (std::is_same_v<Exception, nlohmann::detail::parse_error>) {
      stop = ex.byte == 0 ? 0 : ex.byte - 1;  // byte counts from 1, at the character that stopped it
    } else {
      stop = position >= token.size() ? position - token.size() : 0;  // the start of the token
    }
    return false;
  }

  bool failed = false;
  size_t stop = 0;
  std::string what;
  int maxDepth = 0;

 private:
  using Members = Json::object_t::Container;
  // Objects this small are searched for a repeated key; larger ones keep an index.
  static constexpr size_t kIndexFrom = 16;
  struct Frame {
    Json* node;
    std::string key;
    std::unordered_map<std::string, size_t> index;
  };

  Json* Place(Json&& value) {
    if (frames_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& f = frames_.back();
    if (f.node->is_array()) {
      auto& items = f.node->get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    auto& members = static_cast<Members&>(f.node->get_ref<Json::object_t&>());
    if (members.size() >= kIndexFrom && f.index.empty())
      for (size_t i = 0; i < members.size(); ++i) f.index.emplace(members[i].first, i);
    size_t at = members.size();
    if (f.index.empty()) {
      for (size_t i = 0; i < members.size(); ++i)
        if (members[i].first == f.key) at = i;
    } else if (auto it = f.index.find(f.key); it != f.index.end()) {
      at = it->second;
    }
    if (at < members.size()) {
      members[at].second = std::move(value);
      return &members[at].second;
    }
    if (!f.index.empty()) f.index.emplace(f.key, members.size());
    members.emplace_back(std::move(f.key), std::move(value));
    return &members.back().second;
  }
  bool Put(Json&& value) {
    Place(std::move(value));
    return true;
  }
  bool Open(Json&& container) {
    Json* at = Place(std::move(container));
    frames_.push_back({at, {}, {}});
    maxDepth = std::max(maxDepth, static_cast<int>(frames_.size()));
    return true;
  }
  bool Close() {
    frames_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Frame> frames_;
};

// Printing and reading values recurse; no file the game reads comes near this.
constexpr int kMaxJsonDepth = 1024;

// Offset of the first bracket nested deeper than kMaxJsonDepth in text that parsed.
size_t TooDeepAt(std::string_view text) {
  // Since the text has already parsed, brackets need no matching here; only those inside strings
  // and comments must be skipped.
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      // Stepping over the character after a backslash keeps an escaped quote from ending the
      // string.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
      bool line = text[i + 1] == '/';
      i = text.find(line ? "\n" : "*/", i + 2);
      if (i == std::string_view::npos) break;
      // find stops at the '*', so this moves to the '/' and the loop's own step goes past it.
      if (!line) ++i;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

std::string Reason(const std::string& what) {
  // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." -> "syntax error ..."
  size_t at = what.find("parse error");
  if (at != std::string::npos) {
    size_t colon = what.find(": ", at);
    if (colon != std::string::npos) return what.substr(colon + 2);
  }
  size_t bracket = what.find("] ");
  std::string reason = bracket == std::string::npos ? what : what.substr(bracket + 2);
  // 24 is the length of the prefix tested here, so "number overflow parsing '1e999'" becomes
  // "number '1e999' is out of range".
  if (reason.starts_with("number overflow parsing ")) reason = "number " + reason.substr(24) + " is out of range";
  return reason;
}
}  // namespace

bool ParseJson(std::string_view text, Json& out, std::string* error, bool allowComments) {
  Json parsed;
  TreeBuilder builder(parsed);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true, allowComments);
  } catch (const Json::exception& e) {
    // Not expected with exceptions off; still the project's error, never an abort.
    builder.failed = true;
    builder.what = e.what();
  }
  if (ok && !builder.failed && builder.maxDepth > kMaxJsonDepth) {
    builder.failed = true;
    builder.stop = TooDeepAt(text);
    builder.what = "nested more than " + std::to_string(kMaxJsonDepth) + " deep";
  }
  if (ok && !builder.failed) {
    out = std::move(parsed);
    return true;
  }
  if (error) {
    size_t stop = std::min(builder.stop, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < stop; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    *error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + Reason(builder.what);
  }
  return false;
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
    // An invalid byte is replaced alone and the scan resumes at the next one, so a truncated E2 82
    // yields two replacement characters.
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
  // The largest float is written as 3.4028235e+38, which as a double lies slightly above FLT_MAX.
  // The clamp brings it back, so that value survives a write and a read. Infinities and NaN skip
  // the clamp and convert directly.
  out = std::isfinite(d) ? static_cast<float>(std::clamp(d, -double(FLT_MAX), double(FLT_MAX))) : static_cast<float>(d);
  return true;
}

// Matches the exact spelling, case included, and leaves out alone for other text.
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
