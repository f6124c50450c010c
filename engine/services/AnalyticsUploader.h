// The analytics client's upload thread: takes batches from the queue, sends each as one POST of
// newline-delimited JSON (gzip) over libcurl, strikes delivered batches off the queue and retries
// the others with exponential back-off and jitter; fetches the remote configuration with ETag
// caching. It touches no game object, no engine state and neither the log nor the trace: what
// happened goes back to the main thread as messages (TakeMessages, read once per frame).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/AnalyticsQueue.h"

namespace engine::services {

struct UploadConfig {
  std::string url;          // the collector; empty: nothing is sent
  std::string remoteUrl;    // the remote configuration; empty: none is fetched
  std::string caFile;       // certificates to trust besides the system's; empty: the system's only
  std::string cacheFile;    // where the fetched configuration and its ETag are kept
  size_t batchSize = 50;
  double flushInterval = 2.0;  // seconds an event may wait for its batch to fill
  double retryBase = 1.0;      // the first retry's delay, doubled at each failure in a row
  double retryMax = 300.0;     // ... up to this
  double timeout = 10.0;       // seconds one request may take, connection included
  double remotePoll = 300.0;   // seconds between fetches of the remote configuration
  bool gzip = true;
};

struct UploadMessage {
  enum class Kind {
    Uploaded,     // count events delivered, status
    Retry,        // attempt, status (0: no answer, then `text` says why), delay
    Refused,      // count events refused for good (4xx), status, text: the answer's start
    QueueProblem, // text
    Remote,       // text: the fetched body; etag
    RemoteSame,   // 304: the cached configuration stands
    RemoteFailed, // status, text
  };
  Kind kind = Kind::Uploaded;
  size_t count = 0;
  long status = 0;
  int attempt = 0;
  double delay = 0;
  size_t pending = 0;  // events still queued after this
  std::string text;
  std::string etag;
};

class AnalyticsUploader {
 public:
  AnalyticsUploader(AnalyticsQueue& queue, UploadConfig config);
  ~AnalyticsUploader();  // Stop(0)
  AnalyticsUploader(const AnalyticsUploader&) = delete;
  AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

  // `etag`: the cached configuration's, sent with the first fetch.
  void Start(std::string etag);
  // Waits at most `grace` seconds for the queue to empty while uploads succeed, then ends the
  // thread; a request under way is cut off (its batch stays queued).
  void Stop(double grace);
  bool Running() const { return thread_.joinable(); }

  // Main thread, cheap: no lock is held across anything slow on the other side.
  void SetOnline(bool online);
  void Wake();       // an event joined an empty queue or filled a batch
  void FlushNow();   // send what waits without waiting for the batch to fill (pause, quit)
  // The engine clock's UTC ticks, for the drop notes the thread makes (it never reads the clock).
  void SetClock(int64_t utcTicks) { clock_.store(utcTicks, std::memory_order_relaxed); }
  int64_t ClockTicks() const { return clock_.load(std::memory_order_relaxed); }
  std::vector<UploadMessage> TakeMessages();

  // The delay before retry `attempt` (1 for the first), with `unit` in [0, 1) the jitter:
  // min(max, base * 2^(attempt-1)) * (0.5 + 0.5 * unit), so each delay is longer than the one
  // before until the cap.
  static double RetryDelay(const UploadConfig& config, int attempt, double unit);
  // What a request's outcome means for its batch.
  enum class Outcome { Delivered, Retry, Refused };
  static Outcome Classify(long status);
  // The endpoint rules: http or https with a host; plain http only to a loopback address
  // (127.0.0.0/8, ::1, localhost). False with the reason otherwise.
  static bool CheckUrl(const std::string& url, std::string* error);
  static bool IsLoopbackHost(const std::string& host);
  // gzip of `data`; false when zlib fails.
  static bool Gzip(const std::string& data, std::string& out);

  // How each drop note is made (the analytics client sets it before Start).
  AnalyticsQueue::NoteMaker noteMaker;

 private:
  void Run();
  void Post(UploadMessage m);
  bool Due(std::chrono::steady_clock::time_point now);
  void UploadOnce();
  void FetchRemote();
  long Request(const std::string& url, const std::string* body, std::string& answer, std::string& error,
               std::vector<std::string> headers, std::string* etag);

  AnalyticsQueue& queue_;
  UploadConfig config_;
  std::thread thread_;
  void* curl_ = nullptr;  // the thread's one handle, so connections are kept between requests

  std::mutex mutex_;  // guards the fields below and the wake-ups
  std::condition_variable wake_;
  bool stop_ = false;
  bool flush_ = false;
  bool woken_ = false;
  bool finished_ = false;  // the thread has ended
  std::chrono::steady_clock::time_point stopBy_{};  // the end of the grace
  bool online_ = true;
  std::vector<UploadMessage> messages_;
  std::string etag_;

  std::atomic<bool> abort_{false};  // cuts a request under way short
  std::atomic<int64_t> clock_{0};

  // The thread's own.
  int failures_ = 0;
  std::chrono::steady_clock::time_point retryAt_{};
  std::chrono::steady_clock::time_point fillBy_{};
  bool filling_ = false;
  std::chrono::steady_clock::time_point nextRemote_{};
  int remoteFailures_ = 0;
  uint64_t jitterState_ = 0;
};

}  // namespace engine::services
