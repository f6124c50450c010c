// Records every log line while enabled and, when disabled (at the latest as its scene goes), writes
// them as Level-<currentLevel - 1>.json in the data folder. Debug builds only: a release build
// removes the component, so players' data folders gain no log files. Also sends such a file by mail.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"

namespace devtools {
struct MailSettings;
}

class LogManager : public engine::Component {
 public:
  // The numbers the file stores for a line's kind.
  enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

  struct Logs {
    std::string condition;
    std::string stackTrace;
    int type = static_cast<int>(LogType::Log);
    std::string dateTime;
    void Visit(engine::FieldVisitor& v);
  };
  struct LogInfo {
    std::vector<Logs> logInfoList;
    void Visit(engine::FieldVisitor& v);
  };

  // Lines kept at most: a long debug session's file stays a size a mail can carry. Later lines
  // are counted and the count is logged with the write.
  static constexpr size_t kMaxLogs = 100000;

  bool enableSave = true;
  LogInfo logs;

  void LogCallback(const std::string& condition, const std::string& stackTrace, LogType type);

  // The file the recorder writes now: <data folder>/Level-<currentLevel - 1>.json.
  static std::string LogFilePath();
  // Local time as 2024-03-05T14:07:09+01:00.
  static std::string LocalTimeText();
  static LogType FromEngine(engine::LogType type);

  // Sends one mail over SMTP with STARTTLS required and the server's certificate and host name
  // verified; attachmentPath may be empty. True when the server took it; otherwise false, with the
  // reason in `error` (and the log), never the password.
  static bool sendMail(const devtools::MailSettings& settings, const std::string& toEmail,
                       const std::string& eMailSubject, const std::string& eMailBody,
                       const std::string& attachmentPath, std::string* error = nullptr);

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnMessage(engine::LogType type, const std::string& message);
  bool listening_ = false;
  long long dropped_ = 0;
};
