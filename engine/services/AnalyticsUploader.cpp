/*
 * Runs one background thread that posts the queued events to a collector in batches and polls a
 * configuration URL. Each turn of Run does one thing that is due: a configuration fetch first,
 * then a batch, and otherwise it considers a rewrite of the queue file and waits on wake_. A batch
 * passes through TakeBatch, Sync, Gzip and Request, and Classify then decides between Remove and
 * Return. Callers steer the thread through flags under mutex_ and collect its results with
 * TakeMessages. The retry, fill and poll times belong to the running thread and are used without a
 * lock.
 */
#include "engine/services/AnalyticsUploader.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include <nlohmann/json.hpp>

namespace engine::services {
namespace {

using Clock = std::chrono::steady_clock;

// An answer's text is kept only this far: it is for a log line, or the configuration.
constexpr size_t kMaxErrorAnswer = 200;
// Doubles as the mark of a configuration request: OnBody compares the transfer's limit with it to
// choose between failing and carrying on.
constexpr size_t kMaxRemoteBytes = size_t{1} << 20;

// What the curl callbacks of one request share. It lives on Request's stack, which is long enough
// because curl_easy_perform returns only when the transfer is over.
struct Transfer {
  std::string* answer = nullptr;
  size_t limit = 0;
  bool tooLarge = false;
  std::string* etag = nullptr;
  const std::atomic<bool>* abort = nullptr;
};

// Returning fewer bytes than were handed in makes curl fail the transfer, so an oversized
// configuration is never taken up in part. Returning n without storing the chunk lets a POST run
// to its end, so its status still arrives.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->answer->size() + n > t->limit) {
    t->tooLarge = true;
    return t->limit == kMaxRemoteBytes ? 0 : n;  // a configuration too large fails; an error answer is cut
  }
  t->answer->append(data, n);
  return n;
}

// Picks the ETag out of the header lines, which curl passes one at a time and without a
// terminating zero. The quotes stay part of the value, as If-None-Match needs them. An unusable
// tag becomes empty, and FetchRemote then asks without a condition.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (!t->etag) return n;
  std::string_view line(data, n);
  // The size check comes first so that the comparison stays inside the buffer; header names
  // compare without regard to case.
  if (line.size() > 5 && strncasecmp(line.data(), "etag:", 5) == 0) {
    std::string_view v = line.substr(5);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ')) v.remove_suffix(1);
    // Sent back as a header: printable ASCII only, and short.
    bool printable = v.size() <= 256 &&
                     std::all_of(v.begin(), v.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    *t->etag = printable ? std::string(v) : std::string();
  }
  return n;
}

// A result other than zero makes curl abort the transfer. This is how Stop gets a request that is
// under way to end before its timeout.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->abort->load() ? 1 : 0;
}

// Makes text from outside fit on one log line: line breaks, control characters and bytes beyond
// ASCII each become a space, and spaces at the end go. "ok\r\n" becomes "ok".
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, kMaxErrorAnswer)) out += (c >= 0x20 && c < 0x7f) ? c : ' ';
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A single write may take only a part of the data, so it goes on from where the last one ended; an
// interrupted call is repeated.
bool WriteAll(int fd, std::string_view data) {
  for (size_t done = 0; done < data.size();) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The configuration cache, replaced whole: fresh temporary file, fsync, rename.
bool WriteCache(const std::string& path, const std::string& text, std::string& error) {
  const std::string temp = path + ".tmp";
  // A temporary file left by an interrupted run would make the O_EXCL open below fail, so it goes
  // first; that there is none is the normal case.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  // Kept before close, which may overwrite errno.
  int e = errno;
  ok = (::close(fd) == 0) && ok;
  // The rename happens only after a complete, synced write, so a failure before it leaves the
  // previous cache in place.
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    if (ok) e = errno;
    ::unlink(temp.c_str());
    error = "cannot write " + path + ": " + std::strerror(e);
    return false;
  }
  return true;
}

}  // namespace

// The queue is held by reference and must outlive the uploader.
AnalyticsUploader::AnalyticsUploader(AnalyticsQueue& queue, UploadConfig config)
    : queue_(queue), config_(std::move(config)) {}

// Destroying a std::thread that is still joinable ends the program, so the thread is joined here,
// without any grace.
AnalyticsUploader::~AnalyticsUploader() { Stop(0); }

// Doubles the wait with each attempt up to retryMax, then scales it to between half and all of
// that by `unit`, so that many clients do not return at the same moment. With retryBase 2,
// retryMax 60, attempt 3 and unit 0.5: 2 * 4 = 8, times 0.75 gives 6 seconds. The exponent is
// clamped so that a long row of failures stays a finite number.
double AnalyticsUploader::RetryDelay(const UploadConfig& config, int attempt, double unit) {
  double full = config.retryBase * std::pow(2.0, std::clamp(attempt - 1, 0, 60));
  return std::min(config.retryMax, full) * (0.5 + 0.5 * std::clamp(unit, 0.0, 1.0));
}

// Decides what becomes of a batch: Delivered and Refused both strike it off, Retry puts it back.
// 204 is Delivered, 413 is Refused, 503 is Retry, and so is a redirect such as 302, because
// Request does not follow it.
AnalyticsUploader::Outcome AnalyticsUploader::Classify(long status) {
  if (status >= 200 && status < 300) return Outcome::Delivered;
  // A timeout or a rate limit asks to be tried again later; any other 4xx never succeeds.
  if (status == 408 || status == 429) return Outcome::Retry;
  // Keeping a refused batch would block the queue, since the same events would lead every later
  // batch.
  if (status >= 400 && status < 500) return Outcome::Refused;
  return Outcome::Retry;
}

// Judges the text of the host alone and asks no resolver, so a name other than localhost is not
// loopback even if it resolves to this machine.
bool AnalyticsUploader::IsLoopbackHost(const std::string& hostIn) {
  std::string host = hostIn;
  // curl's URL parser returns an IPv6 host in brackets, which inet_pton does not accept.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::string lower = host;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // libcurl answers "localhost" itself with a loopback address, whatever the resolver says.
  if (lower == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

// Accepts https to any host and http only to this machine, so events do not cross a network in
// plain text. `error` may be null.
bool AnalyticsUploader::CheckUrl(const std::string& url, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  CURLU* u = curl_url();
  if (!u) return fail("cannot be read (out of memory)");
  struct Free {
    CURLU* u;
    ~Free() { curl_url_cleanup(u); }
  } freeIt{u};
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return fail("'" + url + "' is no URL (scheme://host/path)");
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(u, CURLUPART_HOST, &host, 0);
  std::string s = scheme ? scheme : "", h = host ? host : "";
  curl_free(scheme);
  curl_free(host);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  if (s != "http" && s != "https") return fail("'" + url + "' uses the scheme '" + s + "'; only https (or http to this machine) is sent to");
  if (h.empty()) return fail("'" + url + "' names no host");
  if (s == "http" && !IsLoopbackHost(h))
    return fail("'" + url + "' is plain http to another machine; use https (plain http is only for 127.0.0.1, ::1 or localhost)");
  return true;
}

// Compresses in one call. `out` is usable only when this returns true; UploadOnce sends the plain
// body otherwise.
bool AnalyticsUploader::Gzip(const std::string& data, std::string& out) {
  z_stream zs{};
  // 15 is the largest window, and adding 16 asks zlib for a gzip header and trailer in place of
  // its own format, to match the Content-Encoding header.
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // Sized for the worst case, so that a single deflate with Z_FINISH can reach the end of the
  // stream.
  out.resize(deflateBound(&zs, data.size()) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int r = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return r == Z_STREAM_END;
}

// Does nothing while a thread exists; after Stop has joined it, a new one may start. noteMaker and
// the configuration are read by the thread without a lock, so they must be in place before this
// call.
void AnalyticsUploader::Start(std::string etag) {
  if (thread_.joinable()) return;
  static std::once_flag global;
  // Once for the process, however many uploaders there are, and before the thread makes its curl
  // handle.
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  {
    std::lock_guard lock(mutex_);
    etag_ = std::move(etag);
    stop_ = false;
    finished_ = false;
    // What an earlier run left goes at once.
    flush_ = queue_.Pending() > 0;
  }
  // Cleared before the thread exists: an abort left from an earlier Stop would end every transfer
  // of the new run.
  abort_ = false;
  std::random_device seed;
  jitterState_ = (uint64_t{seed()} << 32) ^ seed();
  thread_ = std::thread([this] { Run(); });
}

// Ends the thread in two steps. For up to `grace` seconds it may go on uploading, and the wait
// ends early once Run reports finished_. Then abort_ cuts off whatever is still running, and the
// join follows. The caller is blocked throughout.
void AnalyticsUploader::Stop(double grace) {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    stop_ = true;
    flush_ = true;
    woken_ = true;
    stopBy_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(grace));
    wake_.notify_all();
    // The wait gives up mutex_, which the thread needs to read its flags and post messages.
    if (grace > 0) {
      wake_.wait_for(lock, std::chrono::duration<double>(grace), [this] { return finished_; });
    }
    abort_ = true;
    // Set again because the thread may have used up the first wake-up and now be waiting for a
    // retry.
    woken_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void AnalyticsUploader::SetOnline(bool online) {
  std::lock_guard lock(mutex_);
  if (online_ == online) return;
  online_ = online;
  woken_ = true;
  wake_.notify_all();
}

void AnalyticsUploader::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

void AnalyticsUploader::FlushNow() {
  {
    std::lock_guard lock(mutex_);
    flush_ = true;
    woken_ = true;
  }
  wake_.notify_all();
}

// Swaps the list out, so each message is handed over once and the lock is held only briefly.
std::vector<UploadMessage> AnalyticsUploader::TakeMessages() {
  std::lock_guard lock(mutex_);
  std::vector<UploadMessage> out;
  out.swap(messages_);
  return out;
}

// Takes mutex_ itself, so it must be called without it.
void AnalyticsUploader::Post(UploadMessage m) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(m));
}

// A batch is due when it is full, when a flush or a stop was asked for, or when the fill time has
// run out. With batchSize 100 and flushInterval 30, five events go 30 seconds after the thread
// first saw one of them waiting.
bool AnalyticsUploader::Due(Clock::time_point now) {
  const size_t waiting = queue_.Waiting();
  bool flush;
  {
    std::lock_guard lock(mutex_);
    // A flush request holds until the queue has nothing waiting, so it sends batch after batch and
    // not just one.
    if (waiting == 0) flush_ = false;
    flush = flush_ || stop_;
  }
  if (waiting == 0) {
    filling_ = false;
    return false;
  }
  if (waiting >= config_.batchSize || flush) return true;
  if (!filling_) {
    filling_ = true;
    fillBy_ = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(config_.flushInterval));
  }
  return now >= fillBy_;
}

// Sends one request and blocks until it ends. A `body` makes it a POST whose answer is kept for a
// log line; null makes it a GET with room for a configuration. Returns the HTTP status, whatever
// it is, or 0 with `error` set when no complete answer came.
long AnalyticsUploader::Request(const std::string& url, const std::string* body, std::string& answer, std::string& error,
                                std::vector<std::string> headers, std::string* etag) {
  CURL* curl = static_cast<CURL*>(curl_);
  // The same handle serves POST and GET, so the options of the last request must not carry over.
  curl_easy_reset(curl);  // keeps the open connections
  char errors[CURL_ERROR_SIZE] = {0};
  Transfer t{&answer, body ? kMaxErrorAnswer : kMaxRemoteBytes, false, etag, &abort_};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps curl from using signals for its timeouts, which does not go together with threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back as its own status, so events are not carried on to a host other than the
  // configured one.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!config_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, config_.caFile.c_str());
  const long ms = static_cast<long>(config_.timeout * 1000);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "skyrail-analytics");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  // curl calls the progress function only when this is off; without it abort_ would have no effect
  // on a running transfer.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  // A proxy from the environment never stands between the game and this machine.
  CURLU* u = curl_url();
  char* host = nullptr;
  if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK && curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      IsLoopbackHost(host)) {
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  }
  curl_free(host);
  curl_url_cleanup(u);
  if (body) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // curl keeps this pointer and makes no copy, so the caller's body must stay unchanged until
    // the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
    // The length is given because gzip data may contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    headers.push_back("Expect:");  // no 100-continue round trip
  }
  curl_slist* list = nullptr;
  for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  CURLcode code = curl_easy_perform(curl);
  // Freed only after the transfer, since curl uses the list without copying it.
  curl_slist_free_all(list);
  long status = 0;
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }
  if (t.tooLarge) {
    error = "the answer is larger than 1 MiB";
  } else {
    error = curl_easy_strerror(code);
    if (errors[0]) error += std::string(" (") + Printable(errors) + ")";
  }
  return 0;
}

// Sends one batch and settles it before returning: it is either struck off or put back, so none
// stays in flight to block the next TakeBatch.
void AnalyticsUploader::UploadOnce() {
  AnalyticsQueue::Batch batch;
  // The queue calls noteMaker while it holds its own mutex, so noteMaker must not call the queue.
  if (!queue_.TakeBatch(config_.batchSize, noteMaker, batch)) return;
  int syncError = 0;
  // Synced after TakeBatch, which may itself have written a note about dropped events. A failure
  // is reported, and the batch is sent all the same.
  if (!queue_.Sync(&syncError)) {
    Post({UploadMessage::Kind::QueueProblem, 0, 0, 0, 0, 0,
          queue_.Path() + ": cannot be synced to the disk (" + std::strerror(syncError) + ")", ""});
  }
  std::string gz;
  const std::string* body = &batch.body;
  std::vector<std::string> headers = {"Content-Type: application/x-ndjson"};
  if (config_.gzip && Gzip(batch.body, gz)) {
    body = &gz;
    headers.push_back("Content-Encoding: gzip");
  }
  std::string answer, error;
  long status = Request(config_.url, body, answer, error, headers, nullptr);
  // Status 0 means that no complete answer came. The collector may still have taken the batch, so
  // a retry can deliver the same event ids twice.
  Outcome outcome = status == 0 ? Outcome::Retry : Classify(status);
  UploadMessage m;
  m.count = batch.ids.size();
  m.status = status;
  switch (outcome) {
    case Outcome::Delivered:
    case Outcome::Refused:
      if (!queue_.Remove(batch)) {
        Post({UploadMessage::Kind::QueueProblem, 0, 0, 0, 0, 0,
              queue_.Path() + ": cannot be written; a delivered batch may be sent again", ""});
      }
      failures_ = 0;
      // The events that remain get a fill time of their own.
      filling_ = false;
      m.kind = outcome == Outcome::Delivered ? UploadMessage::Kind::Uploaded : UploadMessage::Kind::Refused;
      m.text = Printable(answer);
      break;
    case Outcome::Retry: {
      // Before the wait is worked out, the events go back to the head of the queue in their old
      // order, ready for the next attempt.
      queue_.Return(batch);
      ++failures_;
      // One step of the SplitMix64 generator, used only to spread the retries.
      jitterState_ += 0x9e3779b97f4a7c15ull;
      uint64_t z = jitterState_;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      z ^= z >> 31;
      // The top 53 bits divided by 2 to the 53rd give a double from 0 up to, but not including, 1.
      const double unit = static_cast<double>(z >> 11) / 9007199254740992.0;
      m.kind = UploadMessage::Kind::Retry;
      m.attempt = failures_;
      m.delay = RetryDelay(config_, failures_, unit);
      m.text = status == 0 ? error : Printable(answer);
      retryAt_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m.delay));
      break;
    }
  }
  m.pending = queue_.Pending();
  Post(std::move(m));
}

// Asks for the configuration, with the last tag if there is one, and sets the time of the next ask
// on every path. Anything but a 304 or a 200 with a JSON object counts as a failure and leaves the
// tag as it was.
void AnalyticsUploader::FetchRemote() {
  std::vector<std::string> headers;
  std::string etag;
  {
    std::lock_guard lock(mutex_);
    if (!etag_.empty()) headers.push_back("If-None-Match: " + etag_);
  }
  std::string body, error, fetchedTag;
  long status = Request(config_.remoteUrl, nullptr, body, error, headers, &fetchedTag);
  auto later = [&](double seconds) {
    nextRemote_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  };
  if (status == 304) {
    remoteFailures_ = 0;
    later(config_.remotePoll);
    Post({UploadMessage::Kind::RemoteSame, 0, status, 0, 0, 0, "", ""});
    return;
  }
  if (status == 200) {
    // Parses without exceptions: bad text yields a value that is no object and falls through to
    // the failure below.
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_object()) {
      // Tag and body share one file, so a cached tag always belongs to the values stored beside
      // it.
      nlohmann::json cache = {{"etag", fetchedTag}, {"body", body}};
      std::string cacheError;
      if (!config_.cacheFile.empty() &&
          !WriteCache(config_.cacheFile, cache.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), cacheError)) {
        // The new values are still handed on; only the copy for a later run is lost.
        Post({UploadMessage::Kind::QueueProblem, 0, 0, 0, 0, 0, cacheError, ""});
      }
      {
        std::lock_guard lock(mutex_);
        etag_ = fetchedTag;
      }
      remoteFailures_ = 0;
      later(config_.remotePoll);
      Post({UploadMessage::Kind::Remote, 0, status, 0, 0, 0, body, fetchedTag});
      return;
    }
    error = "the answer is no JSON object of key to text";
  } else if (status != 0) {
    error = "answered " + std::to_string(status);
  }
  ++remoteFailures_;
  // Backs off without randomness and never beyond the normal poll. With retryBase 2, the first two
  // failures wait 1.5 and 3 seconds, unless retryMax or remotePoll is shorter.
  later(std::min(config_.remotePoll, RetryDelay(config_, remoteFailures_, 0.5)));
  Post({UploadMessage::Kind::RemoteFailed, 0, status, remoteFailures_, 0, 0, error, ""});
}

// The thread's body. It does at most one request per turn and then starts over, so a stop or a
// change of online_ is seen between requests.
void AnalyticsUploader::Run() {
  curl_ = curl_easy_init();
  const bool remote = !config_.remoteUrl.empty();
  nextRemote_ = Clock::now();
  bool toldCompaction = false;
  // -1 until the first turn that sees the stop; then the failure count at that moment, to tell a
  // new failure from an old one.
  int failuresAtStop = -1;
  for (;;) {
    bool online, stopping;
    Clock::time_point stopBy;
    {
      std::lock_guard lock(mutex_);
      online = online_;
      stopping = stop_;
      stopBy = stopBy_;
    }
    const Clock::time_point now = Clock::now();
    if (stopping) {
      // At the end: on only while something waits, uploads go through and a retry due within the
      // grace has not failed again.
      if (failuresAtStop < 0) failuresAtStop = failures_;
      if (abort_ || !online || config_.url.empty() || queue_.Pending() == 0 || !curl_) break;
      // One failed upload during the grace ends the thread, as does a retry that falls after its
      // end. With 2 failures at the stop, a third one breaks out here; the events stay in the
      // queue.
      if (failures_ > failuresAtStop || (failures_ > 0 && retryAt_ > stopBy)) break;
    }
    if (!curl_) {
      Post({UploadMessage::Kind::QueueProblem, 0, 0, 0, 0, 0, "libcurl cannot start; nothing is uploaded", ""});
      break;
    }
    if (remote && online && !stopping && now >= nextRemote_) {
      FetchRemote();
      continue;
    }
    if (!config_.url.empty() && online && now >= retryAt_ && Due(now)) {
      UploadOnce();
      continue;
    }
    std::string compactError;
    // Reached only when no request is due. It has to run on this thread, because the queue's Sync
    // reads the file descriptor without a lock. A failure is told once per run.
    if (!queue_.CompactIfWorthIt(&compactError) && !toldCompaction) {
      toldCompaction = true;
      Post({UploadMessage::Kind::QueueProblem, 0, 0, 0, 0, 0, compactError, ""});
    }
    // Sleep until the next thing that is due, or a wake-up.
    Clock::time_point until = now + std::chrono::hours(24);
    if (remote && online) until = std::min(until, nextRemote_);
    if (failures_ > 0 && queue_.Pending() > 0) until = std::min(until, retryAt_);
    if (filling_) until = std::min(until, fillBy_);
    // The condition is checked under the lock before sleeping, so a wake-up that came since the
    // flags were read is not lost.
    std::unique_lock lock(mutex_);
    // Stopping, only a retry is waited for: a wake-up then is no news.
    wake_.wait_until(lock, until, [this, stopping] { return woken_ || (stop_ && !stopping); });
    woken_ = false;
  }
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
  curl_ = nullptr;
  std::lock_guard lock(mutex_);
  // Set on every way out of the loop, so Stop does not sit out its whole grace.
  finished_ = true;
  wake_.notify_all();
}

}  // namespace engine::services
