/*
 * Records engine log messages in debug builds and can send a mail with an optional attachment.
 * Enabling starts listening, each message becomes a timestamped entry up to a fixed limit, and
 * disabling stops listening and writes the entire list as JSON. The listening flag pairs the two,
 * so a disable without a successful enable writes nothing. Mailing is separate: it takes its
 * settings and attachment path as arguments and blocks until the transfer ends.
 */
#include "game/devtools/LogManager.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/data/DataFolder.h"
#include "engine/data/JsonRecord.h"
#include "engine/platform/Application.h"
#include "game/core/GameManager.h"
#include "game/devtools/MailSettings.h"

void LogManager::Logs::Visit(engine::FieldVisitor& v) {
  v.Field("condition", condition);
  v.Field("stackTrace", stackTrace);
  v.Field("type", type);
  v.Field("dateTime", dateTime);
}

void LogManager::LogInfo::Visit(engine::FieldVisitor& v) { v.Field("logInfoList", logInfoList); }

void LogManager::Visit(engine::FieldVisitor& v) { v.Field("enableSave", enableSave); }

// Any engine type other than error or warning is recorded as a plain log line.
LogManager::LogType LogManager::FromEngine(engine::LogType type) {
  switch (type) {
    case engine::LogType::Error: return LogType::Error;
    case engine::LogType::Warning: return LogType::Warning;
    case engine::LogType::Log: break;
  }
  return LogType::Log;
}

std::string LogManager::LogFilePath() {
  // The number is one less than currentLevel at the time of the call: a value of 5 gives
  // "Level-4.json". The cast comes first, so the subtraction is done in a wide signed type.
  return engine::DataFolder::Path() + "/Level-" + std::to_string(static_cast<long long>(GameManager::currentLevel) - 1) +
         ".json";
}

std::string LogManager::LocalTimeText() {
  const int64_t utc = engine::Clock::UtcNow();
  const int64_t local = engine::Clock::LocalNow();
  // The double remainder below rounds down for negative times too. If a second had 10 ticks, 27
  // would become 20 and -3 would become -10.
  const int64_t second = engine::Clock::TicksPerSecond;
  // Whole seconds, as the format has no fraction; "…Z" of the shifted time, zone written instead.
  const int64_t shown = local - ((local % second) + second) % second;
  std::string text = engine::Clock::FormatIso8601(shown);
  if (!text.empty() && text.back() == 'Z') text.pop_back();
  long long offset = (local - utc) / second / 60;
  char zone[16];
  // The sign is written once and the parts come from the absolute value: -210 minutes gives
  // "-03:30".
  std::snprintf(zone, sizeof zone, "%c%02lld:%02lld", offset < 0 ? '-' : '+', (offset < 0 ? -offset : offset) / 60,
                (offset < 0 ? -offset : offset) % 60);
  return text + zone;
}

void LogManager::LogCallback(const std::string& condition, const std::string& stackTrace, LogType type) {
  // When the list is full the newest messages are dropped and counted; the oldest stay.
  if (logs.logInfoList.size() >= kMaxLogs) {
    ++dropped_;
    return;
  }
  logs.logInfoList.push_back({condition, stackTrace, static_cast<int>(type), LocalTimeText()});
}

void LogManager::OnMessage(engine::LogType type, const std::string& message) {
  // The engine's log carries no stack trace.
  LogCallback(message, std::string(), FromEngine(type));
}

void LogManager::OnCreate() {
  if (!engine::Application::IsDebugBuild()) {
    engine::trace::Write("event", "LogManager.Removed", engine::trace::Args().Add("release build"));
    // Destroys the whole scene object, with any other components on it.
    engine::Destroy(Object());
  }
}

void LogManager::OnEnable() {
  // The build check is repeated here so that a release build does not listen, whatever the timing
  // of the removal. The flag prevents a second registration, which would record each message
  // twice.
  if (!engine::Application::IsDebugBuild() || listening_) return;
  engine::logging::OnMessage().AddListener(this, &LogManager::OnMessage);
  listening_ = true;
}

namespace {

// Replaces the file whole: a fresh temporary beside it, every write checked, then a rename, so a
// full disk leaves the last complete log in place and says why.
bool WriteWhole(const std::string& path, const std::string& text, std::string* error) {
  const std::string temp = path + ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL insists on creating the file anew, which is why a leftover temporary is unlinked first.
  // Mode 0600 lets only the owner read the log.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  // write may take only part of the text, so the loop continues from the bytes already accepted
  // and retries after a signal.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = "cannot write " + temp + ": " + std::strerror(n < 0 ? errno : ENOSPC);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // close can still report a delayed write error, so it must succeed before the old log is
  // replaced.
  if (::close(fd) != 0) {
    *error = "cannot write " + temp + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // The temporary lies in the same folder, so the rename stays on one file system and swaps the
  // file in a single step.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

void LogManager::OnDisable() {
  if (!listening_) return;
  // Done before anything below logs, so the warning and error of this method do not end up in the
  // list being written.
  engine::logging::OnMessage().RemoveListener(this, &LogManager::OnMessage);
  listening_ = false;
  // The list stays: a later enable and disable writes everything recorded so far again.
  const std::string path = LogFilePath();
  if (dropped_ > 0)
    engine::LogWarning("LogManager: " + std::to_string(dropped_) + " lines past the " + std::to_string(kMaxLogs) +
                       " kept were not recorded");
  std::string error;
  // On failure the entries remain in memory, and the next enable and disable tries to write them
  // again.
  if (!WriteWhole(path, engine::ToJson(logs), &error)) {
    engine::LogError("LogManager: " + error);
    return;
  }
  // The name alone: a replay runs in a data folder of its own, and its trace must match.
  engine::trace::Write("event", "LogManager.Written",
                       engine::trace::Args()
                           .Add(path.substr(path.find_last_of('/') + 1))
                           .Add(static_cast<long long>(logs.logInfoList.size())));
}

// ---- mail ----

namespace {

// These deleters let unique_ptr release the libcurl objects on every early return of sendMail.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// A header value or address with a line break would let the text write headers or SMTP commands
// of its own.
bool SafeLine(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos && s.find('\0') == std::string::npos; }

// Never shows the password, whatever a library put into a message.
std::string Scrub(std::string text, const std::string& secret) {
  if (secret.empty()) return text;
  // The search resumes after the four asterisks just written; otherwise a secret made of asterisks
  // would be found again without end.
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 4))
    text.replace(at, secret.size(), "****");
  return text;
}

// Always returns false, so a caller can log, fill the optional `error` and leave in one statement.
bool Fail(const std::string& reason, const std::string& secret, std::string* error) {
  const std::string message = "LogManager.sendMail: " + Scrub(reason, secret);
  engine::LogError(message);
  if (error) *error = message;
  return false;
}

}  // namespace

// Checks all input before any network work, then configures one libcurl handle and sends. Each
// failure goes through Fail, which returns false with the reason; true means that the transfer
// completed without an error, not that the mail reached its reader.
bool LogManager::sendMail(const devtools::MailSettings& settings, const std::string& toEmail,
                          const std::string& eMailSubject, const std::string& eMailBody,
                          const std::string& attachmentPath, std::string* error) {
  const std::string& secret = settings.password;
  if (settings.host.empty() || settings.from.empty()) return Fail("no mail host or sender in the settings", secret, error);
  if (toEmail.empty()) return Fail("no recipient", secret, error);
  if (!SafeLine(settings.host) || !SafeLine(settings.from) || !SafeLine(toEmail) || !SafeLine(eMailSubject))
    return Fail("a line break in the host, an address or the subject", secret, error);
  // The host is pasted into a URL below, where these characters have a meaning: "a@b" would be
  // read as user a on host b.
  if (settings.host.find_first_of("/@?#") != std::string::npos || settings.host.find("..") != std::string::npos)
    return Fail("the mail host '" + settings.host + "' is not a host name", secret, error);
  if (settings.port < devtools::MailSettings::kMinPort || settings.port > devtools::MailSettings::kMaxPort)
    return Fail("port " + std::to_string(settings.port) + " is outside 1 to 65535", secret, error);
  // Checked early, so an unreadable file is reported with its system error before a connection is
  // opened.
  if (!attachmentPath.empty() && ::access(attachmentPath.c_str(), R_OK) != 0)
    return Fail("cannot read the attachment " + attachmentPath + ": " + std::strerror(errno), secret, error);

  static std::once_flag global;
  // Global setup is per process; call_once makes concurrent first callers wait until it is
  // finished.
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Declared before the lists and the mime tree, so it is destroyed after them: locals go in
  // reverse order.
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return Fail("cannot start the mail client", secret, error);
  CURL* c = curl.get();
  // Zeroed so that an empty buffer can be told from a message after the transfer.
  char curlError[CURL_ERROR_SIZE] = {};
  const std::string url = "smtp://" + settings.host + ":" + std::to_string(settings.port);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
  // TLS before anything else, or no mail: the password never goes over a plain connection.
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  // The first option checks the certificate's chain, the second that it was issued for this host
  // name. Encryption alone would not prove who is at the other end.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // Left unset, libcurl uses its default certificate authorities.
  if (!settings.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings.caFile.c_str());
  // The sender address doubles as the login name.
  curl_easy_setopt(c, CURLOPT_USERNAME, settings.from.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, settings.password.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, ("<" + settings.from + ">").c_str());
  // libcurl copies option strings, so temporaries are fine above, but it keeps only a pointer to a
  // list. This one and the headers must therefore live until the transfer is over.
  std::unique_ptr<curl_slist, ListDeleter> rcpt(curl_slist_append(nullptr, ("<" + toEmail + ">").c_str()));
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  // Keeps libcurl from using signals for its timeouts, which matters in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Ten seconds to connect; the next option limits the whole transfer, connecting included.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(settings.timeout));

  // These headers are what the reader sees. Delivery follows the envelope set above through
  // MAIL_FROM and MAIL_RCPT, so the two must be kept in step.
  curl_slist* h = nullptr;
  h = curl_slist_append(h, ("From: <" + settings.from + ">").c_str());
  h = curl_slist_append(h, ("To: <" + toEmail + ">").c_str());
  h = curl_slist_append(h, ("Subject: " + eMailSubject).c_str());
  std::unique_ptr<curl_slist, ListDeleter> headers(h);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
  curl_mimepart* body = curl_mime_addpart(mime.get());
  // Copies the body with an explicit length, so a zero byte does not cut it short.
  curl_mime_data(body, eMailBody.c_str(), eMailBody.size());
  curl_mime_type(body, "text/plain; charset=utf-8");
  if (!attachmentPath.empty()) {
    curl_mimepart* file = curl_mime_addpart(mime.get());
    // Only the name is stored here; the contents are read during the transfer, so the file must
    // stay in place until then.
    if (curl_mime_filedata(file, attachmentPath.c_str()) != CURLE_OK)
      return Fail("cannot attach " + attachmentPath, secret, error);
    // Base64 turns any bytes into short ASCII lines that mail servers pass on unchanged.
    curl_mime_encoder(file, "base64");
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    // The buffer holds the more detailed text; the general description of the code is used when it
    // is empty.
    std::string reason = curlError[0] ? std::string(curlError) : std::string(curl_easy_strerror(rc));
    return Fail("not sent to " + settings.host + ":" + std::to_string(settings.port) + ": " + reason, secret, error);
  }
  engine::Log("LogManager.sendMail: sent to " + toEmail + " through " + settings.host + ":" +
              std::to_string(settings.port));
  return true;
}
