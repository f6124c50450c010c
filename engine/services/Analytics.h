// The analytics client: every event goes to the queue file in the data folder before the call
// returns (one JSON line with a unique id: the session's id and a sequence number), and the upload
// thread sends the queue to `analytics_url` in batches, in the form a column store's HTTP insert
// takes (newline-delimited JSON objects, every event with the same keys). Remote configuration
// comes from `remote_config_url` with ETag caching (remote_config.json in the data folder), with
// remote_values.json as the fallback. --offline keeps everything queued; no `analytics_url` writes
// the queue only; a replay queues nothing and asks nothing (its remote values are recorded).
//
// Main thread only (the upload thread is the client's own): Configure once the services' settings
// are read, Start when the game initialises its analytics, Update every frame (the thread's
// messages become "Analytics.*" trace lines, log lines and remote values), Shutdown at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/services/ServicesSettings.h"

namespace engine::services {

struct AnalyticsSetup {
  std::string dataFolder;  // where the queue and the remote cache live; empty: memory only
  ServicesSettings settings;
  bool offline = false;
  bool replay = false;
};

class Analytics {
 public:
  static constexpr const char* kQueueFile = "analytics_queue.jsonl";
  static constexpr const char* kRemoteCacheFile = "remote_config.json";

  // Opens the queue (its problems are logged once each, and the game goes on) and, with a remote
  // configuration URL, takes the cached configuration's values.
  static void Configure(const AnalyticsSetup& setup);
  // The SDK's start: the upload thread begins (again: nothing). Events sent before it queue.
  static void Start();
  static bool IsStarted();

  // A custom field: its name and its value as text, in the order they were added.
  using Fields = std::vector<std::pair<std::string, std::string>>;
  // Queues a progression event (status "start", "complete" or "fail"; three progression names)
  // or a design event. The event's id, or empty when it could not be made (a line too long).
  static std::string Progression(std::string_view status, std::string_view name1, std::string_view name2,
                                 std::string_view name3, const Fields& fields);
  static std::string Design(std::string_view name, const Fields& fields);

  static void Update();
  // Upload what waits now, without waiting for the batch to fill (the game went to the background).
  static void FlushSoon();
  // Waits up to `analytics_quit_wait` while uploads go through, then ends the thread.
  static void Shutdown();

  static size_t Pending();
  // The session's id: random, made at the first ask; a replay takes the recorded run's.
  static const std::string& SessionId();
  static void UseSession(std::string session);
  // "upload", "offline", "queue only" or "memory", as the run's settings make it (a replay's is the
  // recorded run's, though it sends nothing).
  static const std::string& Mode();
  // Tests: no queue, no thread, a fresh session.
  static void Reset();

  // One event line, as the queue keeps it and the collector receives it.
  static std::string EventLine(std::string_view id, std::string_view session, uint64_t seq, int64_t utcTicks,
                               std::string_view kind, std::string_view name, std::string_view status,
                               const std::vector<std::string_view>& progression, const Fields& fields);
};

}  // namespace engine::services
