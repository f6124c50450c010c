/*
 * Reads the mail settings from a JSON file and takes them whole or not at all. Load fetches the
 * text and checks the file's mode, then Parse checks syntax, shape, key names, types and ranges;
 * the first failure fills error and returns false. Parse collects the values in a local struct and
 * moves it out at the end, so a failed load leaves the caller's settings as they were.
 */
#include "game/devtools/MailSettings.h"

#include <sys/stat.h>

#include "engine/data/DataFile.h"
#include "engine/data/DataFolder.h"
#include "engine/data/JsonText.h"

namespace devtools {

namespace {

// An absent key counts as success and leaves out at its default, so Parse tests separately for the
// keys that have to be there.
bool Text(const engine::Json& json, const char* key, std::string& out, std::string_view file, std::string* error) {
  auto it = json.find(key);
  if (it == json.end()) return true;
  if (!it->is_string()) {
    *error = std::string(file) + ": /" + key + ": expected a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool Number(const engine::Json& json, const char* key, int& out, int min, int max, std::string_view file,
            std::string* error) {
  auto it = json.find(key);
  if (it == json.end()) return true;
  // The range is tested as long long, before the cast to int, so a large value is refused instead
  // of wrapping: port 70000 is above 65535 and fails.
  if (!it->is_number_integer() || it->get<long long>() < min || it->get<long long>() > max) {
    *error = std::string(file) + ": /" + key + ": must be a whole number from " + std::to_string(min) + " to " +
             std::to_string(max);
    return false;
  }
  out = static_cast<int>(it->get<long long>());
  return true;
}

}  // namespace

std::string MailSettings::DefaultPath() { return engine::DataFolder::Path() + "/mail.json"; }

bool MailSettings::Load(const std::string& path, MailSettings& out, std::string* error) {
  std::string text, why;
  switch (engine::ReadDataFile(path, text, &why)) {
    case engine::DataFileRead::Missing:
      *error = path + ": no mail settings (host, from, password, to)";
      return false;
    case engine::DataFileRead::Refused:
      *error = why;
      return false;
    case engine::DataFileRead::Ok:
      break;
  }
  struct stat st {};
  // The mask covers every group and other bit, not just read: mode 0600 passes, while 0640 and
  // 0601 are refused.
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    *error = path + ": other users may read it and it holds a password; make it private (chmod 600)";
    return false;
  }
  return Parse(text, path, out, error);
}

bool MailSettings::Parse(std::string_view text, std::string_view fileName, MailSettings& out, std::string* error) {
  engine::Json json;
  std::string why;
  if (!engine::ParseJson(text, json, &why, true)) {
    *error = std::string(fileName) + ": " + why;
    return false;
  }
  if (!json.is_object()) {
    *error = std::string(fileName) + ": expected an object";
    return false;
  }
  MailSettings s;
  for (auto it = json.begin(); it != json.end(); ++it) {
    // A misspelt key is refused instead of quietly leaving its default in force. A new setting
    // needs its name here as well as a Text or Number call below.
    static const char* const known[] = {"host", "port", "from", "password", "to", "ca_file", "timeout"};
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) {
      *error = std::string(fileName) + ": /" + it.key() + ": unknown key";
      return false;
    }
  }
  if (!Text(json, "host", s.host, fileName, error) || !Text(json, "from", s.from, fileName, error) ||
      !Text(json, "password", s.password, fileName, error) || !Text(json, "to", s.to, fileName, error) ||
      !Text(json, "ca_file", s.caFile, fileName, error) ||
      !Number(json, "port", s.port, kMinPort, kMaxPort, fileName, error) ||
      !Number(json, "timeout", s.timeout, kMinTimeout, kMaxTimeout, fileName, error))
    return false;
  // Text has already refused values that are not strings, so only an absent or empty one is left
  // to catch. An absent password or to is accepted and stays empty.
  for (const char* key : {"host", "from"}) {
    if (json.value(key, std::string()).empty()) {
      *error = std::string(fileName) + ": /" + key + ": missing or empty";
      return false;
    }
  }
  out = std::move(s);
  return true;
}

}  // namespace devtools
