// Where the log mailer sends: mail.json in the data folder, never the source. The password is a
// secret: it is kept in memory only, never logged, traced or shown, and a mail.json that other
// users could read is refused, since the password sits in it.
#pragma once

#include <string>
#include <string_view>

namespace devtools {

struct MailSettings {
  static constexpr int kDefaultPort = 587;
  static constexpr int kMinPort = 1;
  static constexpr int kMaxPort = 65535;
  // Seconds a whole send may take, connecting included.
  static constexpr int kDefaultTimeout = 30;
  static constexpr int kMinTimeout = 1;
  static constexpr int kMaxTimeout = 600;

  std::string host;
  int port = kDefaultPort;
  std::string from;  // the sender, also the account signed in with
  std::string password;
  std::string to;  // where the cheat scene's log button sends
  std::string caFile;  // authorities to trust (PEM) in place of the system's
  int timeout = kDefaultTimeout;

  // False with one line naming the file and the place ("mail.json: /port: ...").
  static bool Load(const std::string& path, MailSettings& out, std::string* error);
  static bool Parse(std::string_view text, std::string_view fileName, MailSettings& out, std::string* error);
  // <data folder>/mail.json
  static std::string DefaultPath();
};

}  // namespace devtools
