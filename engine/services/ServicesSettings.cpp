/*
 * Turns text from two sources into typed settings through one table, which pairs a key with a
 * member pointer and, for numbers, a range. A JSON file and a KEY=VALUE list both look up the row
 * by key and end in the same check, which writes the member only once the value has passed, so a
 * refused value leaves the old one standing. The sources differ in what a bad entry costs: the
 * list is taken whole or not at all, while the file keeps its good keys and reports the others.
 */
#include "engine/services/ServicesSettings.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>

#include "engine/data/DataFile.h"
#include "engine/data/JsonText.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/AnalyticsUploader.h"

namespace engine::services {
namespace {

// The member pointer's type is also the setting's kind: Store picks its checks by which
// alternative the variant holds. The bounds are inclusive.
struct Field {
  std::string_view key;
  std::variant<double ServicesSettings::*, bool ServicesSettings::*, int ServicesSettings::*,
               std::string ServicesSettings::*>
      member;
  double min = 0, max = 1e9;  // numbers only
};

// A setting is reachable by key only through its row here, and the row order is the order of
// Keys() and of the list in error messages. The key's spelling matters too: Store gives
// "load_error" and keys ending in "_outcomes" or "_url" extra checks.
const std::vector<Field>& Fields() {
  using S = ServicesSettings;
  // Built on the first call and kept, so the pointers FindField returns into it stay valid.
  static const std::vector<Field> fields = {
      {"init_delay", &S::initDelay, 0, 3600},
      {"init_success", &S::initSuccess},
      {"interstitial_latency", &S::interstitialLatency, 0, 3600},
      {"interstitial_fill", &S::interstitialFill, 0, 1},
      {"interstitial_outcomes", &S::interstitialOutcomes},
      {"interstitial_duration", &S::interstitialDuration, 0, 3600},
      {"rewarded_latency", &S::rewardedLatency, 0, 3600},
      {"rewarded_fill", &S::rewardedFill, 0, 1},
      {"rewarded_outcomes", &S::rewardedOutcomes},
      {"rewarded_duration", &S::rewardedDuration, 0, 3600},
      {"banner_latency", &S::bannerLatency, 0, 3600},
      {"banner_fill", &S::bannerFill, 0, 1},
      {"load_error", &S::loadError},
      {"display_fail", &S::displayFail},
      {"remote_values_poll", &S::remoteValuesPoll, 0.01, 3600},
      {"analytics_url", &S::analyticsUrl},
      {"remote_config_url", &S::remoteConfigUrl},
      {"analytics_ca_file", &S::analyticsCaFile},
      {"analytics_batch_size", &S::analyticsBatchSize, 1, 1000},
      {"analytics_queue_cap", &S::analyticsQueueCap, 1, 100000},
      {"analytics_flush_interval", &S::analyticsFlushInterval, 0, 3600},
      {"analytics_retry_base", &S::analyticsRetryBase, 0.01, 3600},
      {"analytics_retry_max", &S::analyticsRetryMax, 0.01, 86400},
      {"analytics_timeout", &S::analyticsTimeout, 0.1, 600},
      {"analytics_quit_wait", &S::analyticsQuitWait, 0, 60},
      {"analytics_gzip", &S::analyticsGzip},
      {"remote_config_poll", &S::remoteConfigPoll, 1, 86400},
  };
  return fields;
}

// Exact, case-sensitive match; null when no row has the key.
const Field* FindField(std::string_view key) {
  for (const Field& f : Fields())
    if (f.key == key) return &f;
  return nullptr;
}

std::string KnownKeys() {
  std::string out;
  for (const Field& f : Fields()) out += (out.empty() ? "" : ", ") + std::string(f.key);
  return out;
}

std::string Range(const Field& f) {
  // A stream drops trailing zeros, so analytics_retry_base reads "from 0.01 to 3600".
  auto text = [](double v) {
    std::ostringstream s;
    s << v;
    return s.str();
  };
  return "from " + text(f.min) + " to " + text(f.max);
}

// A value given as text (command line) or as JSON converted to text with its kind.
bool Store(ServicesSettings& s, const Field& f, std::string_view text, bool isNumber, bool isBool, bool isString,
           std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (auto m = std::get_if<double ServicesSettings::*>(&f.member)) {
    double v = 0;
    // from_chars ignores the locale and accepts no leading space or plus sign. Comparing end with
    // the end of the text refuses a partly read value such as "5s". It does read "inf" and "nan",
    // hence isfinite: a NaN would slip through both range comparisons below.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!isNumber || text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
      return fail("must be a number " + Range(f) + ", not '" + std::string(text) + "'");
    if (v < f.min || v > f.max) return fail("must be " + Range(f) + ", not " + std::string(text));
    s.*(*m) = v;
    return true;
  }
  if (auto m = std::get_if<int ServicesSettings::*>(&f.member)) {
    int v = 0;
    // Parsing stops at a decimal point or exponent, so "50.0" is refused even though its value is
    // whole. A number too large for int sets ec and gets the same message as one out of range.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!isNumber || text.empty() || ec != std::errc() || end != text.data() + text.size() || v < f.min || v > f.max)
      return fail("must be a whole number " + Range(f) + ", not '" + std::string(text) + "'");
    s.*(*m) = v;
    return true;
  }
  if (auto m = std::get_if<bool ServicesSettings::*>(&f.member)) {
    if (!isBool || (text != "true" && text != "false"))
      return fail("must be true or false, not '" + std::string(text) + "'");
    s.*(*m) = text == "true";
    return true;
  }
  // The other three kinds have returned by now, so this get cannot throw.
  auto m = std::get<std::string ServicesSettings::*>(f.member);
  if (!isString) return fail("must be a string, not " + std::string(text));
  if (f.key == "load_error" && !AdErrorCodeFromName(text))
    return fail("unknown error code '" + std::string(text) + "' (" + AdErrorCodeNames() + ")");
  // An empty row passes, as it holds no other letter.
  if (f.key.ends_with("_outcomes") && text.find_first_not_of("SF") != std::string_view::npos)
    return fail("is a row of S (success) and F (failure), such as FFFS, not '" + std::string(text) + "'");
  // An empty URL skips the check because it is a valid setting that means none.
  if (f.key.ends_with("_url") && !text.empty()) {
    std::string why;
    if (!AnalyticsUploader::CheckUrl(std::string(text), &why)) return fail(why);
  }
  s.*m = std::string(text);
  return true;
}

}  // namespace

std::vector<std::string_view> ServicesSettings::Keys() {
  std::vector<std::string_view> keys;
  for (const Field& f : Fields()) keys.push_back(f.key);
  return keys;
}

// The reason is prefixed with the key, as in "rewarded_fill must be from 0 to 1, not 2". error may
// be null.
bool ServicesSettings::Set(std::string_view key, std::string_view value, std::string* error) {
  const Field* f = FindField(key);
  if (!f) {
    if (error) *error = "unknown setting '" + std::string(key) + "' (" + KnownKeys() + ")";
    return false;
  }
  std::string why;
  // From the command line every kind is text: accept each kind's spelling.
  if (!Store(*this, *f, value, true, true, true, &why)) {
    if (error) *error = std::string(key) + " " + why;
    return false;
  }
  return true;
}

bool ServicesSettings::ApplyOverrides(std::string_view list, std::string* error) {
  // Pairs go into a copy that replaces the settings only after the last one passed. When a key is
  // repeated, the later pair wins.
  ServicesSettings copy = *this;
  size_t pos = 0;
  // The <= lets an empty last pair through to be refused: in "init_delay=1," the comma is at 12,
  // so pos becomes 13, the size, and the empty rest has no '='. An empty list fails the same way,
  // so callers skip the call for it.
  while (pos <= list.size()) {
    size_t comma = list.find(',', pos);
    std::string_view pair = list.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    // The first '=' splits the pair, so a value may contain more of them, but never a comma.
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos || eq == 0) {
      if (error) *error = "--services takes KEY=VALUE pairs separated by commas, not '" + std::string(pair) + "'";
      return false;
    }
    if (!copy.Set(pair.substr(0, eq), pair.substr(eq + 1), error)) {
      if (error) *error = "--services: " + *error;
      return false;
    }
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  *this = copy;
  return true;
}

void ServicesSettings::ApplyText(std::string_view text, std::string_view fileName, std::vector<std::string>& errors) {
  std::string file(fileName);
  Json root;
  std::string parseError;
  if (!ParseJson(text, root, &parseError, /*allowComments=*/true)) {
    errors.push_back(file + ": " + parseError + " (the stand-in services keep their defaults)");
    return;
  }
  if (!root.is_object()) {
    errors.push_back(file + ": must be a JSON object of settings, not " + std::string(root.type_name()) +
                     " (the stand-in services keep their defaults)");
    return;
  }
  for (auto it = root.begin(); it != root.end(); ++it) {
    std::string where = file + ": " + JsonPointerSegment(it.key()) + ": ";
    const Field* f = FindField(it.key());
    if (!f) {
      errors.push_back(where + "unknown setting (" + KnownKeys() + ")");
      continue;
    }
    const Json& v = it.value();
    // Strings are taken bare because dump would add quotes. The kind flags passed below still tell
    // "5" from 5, so a quoted number is refused for a number setting; a null has no accepted kind
    // and fails for every setting.
    std::string shown = v.is_string() ? v.get<std::string>() : v.dump();
    std::string why;
    if (!Store(*this, *f, shown, v.is_number(), v.is_boolean(), v.is_string(), &why)) errors.push_back(where + why);
  }
}

void ServicesSettings::ApplyFile(const std::string& path, std::vector<std::string>& errors) {
  // Only a regular file, opened without blocking: a FIFO here would hang the start for ever.
  std::string text, why;
  switch (ReadDataFile(path, text, &why)) {
    // Having no file is normal and leaves the settings as they are, without an error.
    case DataFileRead::Missing: return;
    case DataFileRead::Refused:
      // The message already begins with the path, so that many characters and one more are cut
      // from the reason; min keeps substr from throwing when the reason is shorter.
      errors.push_back(path + ": " + why.substr(std::min(why.size(), path.size() + 1)) +
                       " (the stand-in services keep their defaults)");
      return;
    case DataFileRead::Ok: break;
  }
  ApplyText(text, path, errors);
}

}  // namespace engine::services
