/*
 * Turns progression and design events into single JSON lines, puts them in a queue, and lets an
 * uploader send them from its own thread. Configure comes first: it opens the queue and applies
 * the cached remote configuration. Start then launches the uploader when there is something to
 * send to or fetch from. Update runs on the main thread, passing the clock and network state to
 * the uploader and acting on the messages it hands back, and Shutdown does this one last time. All
 * state sits in one unlocked struct for the main thread; the upload thread shares the atomic
 * sequence counter.
 */
#include "engine/services/Analytics.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/DataFile.h"
#include "engine/data/JsonText.h"
#include "engine/platform/Application.h"
#include "engine/services/AnalyticsQueue.h"
#include "engine/services/AnalyticsUploader.h"
#include "engine/services/RemoteValues.h"

namespace engine::services {
namespace {

// The remote configuration's cache is small; anything larger is no cache of ours.
constexpr size_t kMaxCacheBytes = size_t{2} << 20;

// One instance, replaced as a whole by Reset. It has no lock, so code running on the upload thread
// must not touch it.
struct State {
  AnalyticsSetup setup;
  bool configured = false;
  bool started = false;
  // A label for the trace and for Mode(); no branch in this code depends on it.
  std::string mode = "memory";
  std::unique_ptr<AnalyticsQueue> queue;
  std::unique_ptr<AnalyticsUploader> uploader;
  std::string session;
  // Set only from a cache whose body was accepted, then handed to the uploader in Start.
  std::string etag;
  size_t droppedThisRun = 0;
  // Each flag holds back a repeated warning. The two about retries and remote fetches are cleared
  // on success, so a new outage is told again; the other two last until Reset.
  bool toldUnwritten = false, toldFull = false, toldRetrying = false, toldRemoteFailing = false;
  std::set<std::string> toldProblems;
  // The away state seen by the previous Update, which lets it flush on the change and not on every
  // frame away.
  bool wasAway = false;
  // True only while Shutdown drains the last messages.
  bool quitting = false;
};

State& S() {
  static State s;
  return s;
}

// Sequence numbers: the drop notes are numbered on the upload thread, the events on the main one.
std::atomic<uint64_t>& Seq() {
  static std::atomic<uint64_t> seq{0};
  return seq;
}

// Joins two 32-bit draws into 64 bits and prints them as 16 hex digits, padded with zeros: 0x1f
// becomes 000000000000001f. The buffer's 17th byte is for the terminator.
std::string NewSession() {
  std::random_device device;
  const uint64_t bits = (uint64_t{device()} << 32) ^ device();
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits));
  return buf;
}

// Makes events usable before Configure: without a queue it opens one in memory, with default
// limits, and it draws a session id if none is set. Configure later discards such a queue with
// whatever it holds, but keeps the session id.
AnalyticsQueue& Queue() {
  State& s = S();
  if (!s.queue) {
    s.queue = std::make_unique<AnalyticsQueue>();
    s.queue->OpenInMemory({});
  }
  if (s.session.empty()) s.session = NewSession();
  return *s.queue;
}

void AppendArray(std::string& out, const std::vector<std::string_view>& items) {
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    AppendJsonString(out, items[i]);
  }
  out += ']';
}

// The insert succeeds only for a text not seen before, so each distinct problem is logged once
// until Reset.
void TellOnce(const std::string& problem) {
  if (S().toldProblems.insert(problem).second) LogWarning("analytics: " + problem);
}

// Takes the cached remote configuration, when there is one and it reads.
void ApplyCache(const std::string& path) {
  std::string text, why;
  DataFileRead r = ReadDataFile(path, text, &why, kMaxCacheBytes);
  // No cache yet is an ordinary first start, so nothing is logged.
  if (r == DataFileRead::Missing) return;
  if (r == DataFileRead::Refused) {
    LogWarning("analytics: " + why + " (the cached remote configuration is not used)");
    return;
  }
  Json cache;
  std::string error;
  // The order of the tests matters: the keys are looked up only once the text has parsed and is
  // known to be an object. If it parses but has the wrong shape, `error` stays empty and the log
  // uses the fixed wording.
  if (!ParseJson(text, cache, &error) || !cache.is_object() || !cache.contains("body") || !cache["body"].is_string() ||
      !cache.contains("etag") || !cache["etag"].is_string()) {
    LogWarning("analytics: " + path + ": " + (error.empty() ? "is no cached configuration" : error) +
               " (the cached remote configuration is not used)");
    return;
  }
  std::map<std::string, std::string, std::less<>> values;
  std::vector<std::string> errors;
  if (!RemoteValues::Parse(cache["body"].get<std::string>(), path, values, errors)) {
    for (const std::string& e : errors) LogWarning("analytics: " + e + " (the cached remote configuration is not used)");
    return;
  }
  // Taken only after the body has parsed. A "not modified" answer brings no values, so a tag kept
  // from an unusable body would leave the run without any.
  S().etag = cache["etag"].get<std::string>();
  // The size is read here because the next line moves the values away.
  trace::Write("service", "Analytics.RemoteConfig", trace::Args().Add("cached").Add(static_cast<int>(values.size())));
  RemoteValues::ApplyFromService(std::move(values), std::move(errors));
}

// Runs on the main thread, from DrainMessages, so it may change the state and apply remote values
// directly.
void Handle(const UploadMessage& m) {
  State& s = S();
  using K = UploadMessage::Kind;
  switch (m.kind) {
    case K::Uploaded:
      trace::Write("service", "Analytics.Uploaded",
                   trace::Args().Add(static_cast<long long>(m.count)).Add(m.status).Add(static_cast<long long>(m.pending)));
      if (s.toldRetrying) Log("analytics: uploads go through again");
      s.toldRetrying = false;
      break;
    case K::Retry:
      trace::Write("service", "Analytics.Retry",
                   trace::Args().Add(m.attempt).Add(m.status).Add(m.delay).Add(m.text));
      if (!s.toldRetrying) {
        // A status of 0 means there was no answer to quote, so the message's text is shown
        // instead; a status of 503 reads "answer 503".
        LogWarning("analytics: an upload failed (" + (m.status ? "answer " + std::to_string(m.status) : m.text) +
                   "); its " + std::to_string(m.count) + " events stay queued and are tried again with back-off");
      }
      s.toldRetrying = true;
      break;
    case K::Refused:
      trace::Write("service", "Analytics.Refused",
                   trace::Args().Add(static_cast<long long>(m.count)).Add(m.status).Add(m.text));
      LogError("analytics: the collector refused a batch of " + std::to_string(m.count) + " events (answer " +
               std::to_string(m.status) + (m.text.empty() ? "" : ": " + m.text) +
               "); it would never take it, so the batch is dropped");
      break;
    case K::QueueProblem:
      TellOnce(m.text);
      break;
    case K::Remote: {
      std::map<std::string, std::string, std::less<>> values;
      std::vector<std::string> errors;
      // Values are applied only if the whole text parses; otherwise the ones in force remain.
      // Errors that come with a successful parse are passed on with the values.
      if (!RemoteValues::Parse(m.text, "the remote configuration", values, errors)) {
        for (const std::string& e : errors) LogWarning("analytics: " + e + " (the values stay as they were)");
        break;
      }
      trace::Write("service", "Analytics.RemoteConfig", trace::Args().Add("fetched").Add(static_cast<int>(values.size())));
      s.toldRemoteFailing = false;
      // Values that land after the last frame change nothing in this run (and a replay, which ends
      // with that frame, could not repeat them); the cache holds them for the next start.
      if (!s.quitting) RemoteValues::ApplyFromService(std::move(values), std::move(errors));
      break;
    }
    case K::RemoteSame:
      trace::Write("service", "Analytics.RemoteConfig", trace::Args().Add("not modified"));
      s.toldRemoteFailing = false;
      break;
    case K::RemoteFailed:
      trace::Write("service", "Analytics.RemoteConfig", trace::Args().Add("failed").Add(m.status).Add(m.text));
      if (!s.toldRemoteFailing)
        LogWarning("analytics: the remote configuration cannot be fetched (" + m.text + "); the values stay as they were");
      s.toldRemoteFailing = true;
      break;
  }
}

void DrainMessages() {
  State& s = S();
  if (!s.uploader) return;
  for (const UploadMessage& m : s.uploader->TakeMessages()) Handle(m);
}

// Builds the event's line, appends it to the queue and returns the event's id, or an empty string
// if the line is too long. An event that could not be written to the file still gets its id, since
// it waits in memory.
std::string Queue(std::string_view kind, std::string_view name, std::string_view status,
                  const std::vector<std::string_view>& progression, const Analytics::Fields& fields) {
  State& s = S();
  AnalyticsQueue& queue = Queue();
  // The number is taken before the length is checked, so a rejected event leaves a gap: if 7 is
  // too long, the next event is 8.
  const uint64_t seq = ++Seq();
  std::string id = s.session + "-" + std::to_string(seq);
  std::string line = Analytics::EventLine(id, s.session, seq, Clock::UtcNow(), kind, name, status, progression, fields);
  if (line.size() > AnalyticsQueue::kMaxLineBytes) {
    LogError("analytics: event '" + std::string(name) + "' is " + std::to_string(line.size()) + " bytes, more than " +
             std::to_string(AnalyticsQueue::kMaxLineBytes) + "; it is not sent");
    return {};
  }
  AnalyticsQueue::AppendResult r = queue.Append(id, line);
  if (!r.written && !s.toldUnwritten) {
    s.toldUnwritten = true;
    LogWarning("analytics: " + queue.Path() + " cannot be written (" + std::strerror(r.error) +
               "); events are kept in memory until they are sent");
  }
  // A full queue makes room by dropping old events, so one append can both succeed and report
  // drops. The trace gets every drop with the running total, the log only the first.
  if (r.dropped > 0) {
    s.droppedThisRun += r.dropped;
    trace::Write("service", "Analytics.Dropped",
                 trace::Args().Add(static_cast<long long>(r.dropped)).Add(static_cast<long long>(s.droppedThisRun)));
    if (!s.toldFull) {
      s.toldFull = true;
      LogWarning("analytics: the queue is full (" + std::to_string(s.setup.settings.analyticsQueueCap) +
                 " events); the oldest are dropped, and the next batch says how many");
    }
  }
  // The thread sleeps while nothing waits and while a batch fills: wake it at those two moments.
  if (s.uploader && (r.waiting == 1 || r.waiting == static_cast<size_t>(s.setup.settings.analyticsBatchSize)))
    s.uploader->Wake();
  return id;
}

}  // namespace

// Writes the keys in a fixed order and adds no line break. Fields become two parallel arrays, so
// the pair count and 3 gives "field_names":["count"],"field_values":["3"]; the values are always
// strings. It reads no shared state, which lets the upload thread call it too.
std::string Analytics::EventLine(std::string_view id, std::string_view session, uint64_t seq, int64_t utcTicks,
                                 std::string_view kind, std::string_view name, std::string_view status,
                                 const std::vector<std::string_view>& progression, const Fields& fields) {
  std::string out;
  out.reserve(256);
  out += "{\"id\":";
  AppendJsonString(out, id);
  out += ",\"session\":";
  AppendJsonString(out, session);
  out += ",\"seq\":";
  out += std::to_string(seq);
  out += ",\"time\":";
  AppendJsonString(out, Clock::FormatIso8601(utcTicks));
  out += ",\"kind\":";
  AppendJsonString(out, kind);
  out += ",\"name\":";
  AppendJsonString(out, name);
  out += ",\"status\":";
  AppendJsonString(out, status);
  out += ",\"progression\":";
  AppendArray(out, progression);
  out += ",\"field_names\":[";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    AppendJsonString(out, fields[i].first);
  }
  out += "],\"field_values\":[";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    AppendJsonString(out, fields[i].second);
  }
  out += "]}";
  return out;
}

void Analytics::Configure(const AnalyticsSetup& setup) {
  // Copied before Reset wipes the state, so an id set by UseSession or already given out by
  // SessionId survives.
  std::string session = S().session;
  Reset();
  State& s = S();
  s.setup = setup;
  s.configured = true;
  s.session = session.empty() ? NewSession() : session;
  s.queue = std::make_unique<AnalyticsQueue>();
  AnalyticsQueue::Limits limits;
  limits.maxEvents = static_cast<size_t>(setup.settings.analyticsQueueCap);
  std::vector<std::string> warnings;
  if (setup.replay || setup.dataFolder.empty()) {
    // A replay re-enacts a run: its events were the recorded run's, and go nowhere again.
    s.queue->OpenInMemory(limits);
  } else {
    s.queue->Open(setup.dataFolder + "/" + kQueueFile, limits, warnings);
  }
  for (const std::string& w : warnings) LogWarning("analytics: " + w);
  if (!setup.replay && !setup.dataFolder.empty() && !setup.settings.remoteConfigUrl.empty())
    ApplyCache(setup.dataFolder + "/" + kRemoteCacheFile);
  // A replay's line is the recorded run's: its trace is compared line by line.
  s.mode = setup.dataFolder.empty()                ? "memory"
           : setup.offline                           ? "offline"
           : setup.settings.analyticsUrl.empty()     ? "queue only"
                                                     : "upload";
  // Comes after the cache is applied, so a cached configuration is traced before the queue line.
  trace::Write("service", "Analytics.Queue", trace::Args().Add(s.mode).Add(s.session));
}

// Works once until Reset; because Configure resets, it must be called after Configure. Without a
// configuration, in a replay or without a data folder, events are queued but no uploader is
// created.
void Analytics::Start() {
  State& s = S();
  if (s.started) return;
  s.started = true;
  Queue();
  trace::Write("service", "Analytics.Start", trace::Args().Add(s.mode));
  if (!s.configured || s.setup.replay || s.setup.dataFolder.empty()) return;
  const ServicesSettings& st = s.setup.settings;
  // Nothing to send to and nothing to fetch: the queue alone.
  if (st.analyticsUrl.empty() && st.remoteConfigUrl.empty()) return;
  UploadConfig c;
  c.url = st.analyticsUrl;
  c.remoteUrl = st.remoteConfigUrl;
  c.caFile = st.analyticsCaFile;
  c.cacheFile = s.setup.dataFolder + "/" + kRemoteCacheFile;
  c.batchSize = static_cast<size_t>(st.analyticsBatchSize);
  c.flushInterval = st.analyticsFlushInterval;
  c.retryBase = st.analyticsRetryBase;
  // Keeps the ceiling from falling below the first delay: a base of 30 with a maximum of 10 gives
  // 30.
  c.retryMax = std::max(st.analyticsRetryMax, st.analyticsRetryBase);
  c.timeout = st.analyticsTimeout;
  c.remotePoll = st.remoteConfigPoll;
  c.gzip = st.analyticsGzip;
  // The uploader works on the queue owned here, so the queue must outlive it.
  s.uploader = std::make_unique<AnalyticsUploader>(*s.queue, std::move(c));
  // The callback below runs on the upload thread, so it gets its own copy of the session id and
  // asks the uploader for the time.
  const std::string session = s.session;
  AnalyticsUploader* uploader = s.uploader.get();
  s.uploader->noteMaker = [session, uploader](size_t dropped, std::string& id, std::string& line) {
    // Shares the events' counter: if the last event was 12, the note becomes 13.
    const uint64_t seq = ++Seq();
    id = session + "-" + std::to_string(seq);
    line = Analytics::EventLine(id, session, seq, uploader->ClockTicks(), "design", "analytics_dropped", "", {},
                                {{"count", std::to_string(dropped)}});
  };
  // Clock, network state and note maker are all set before the thread starts, so it never runs
  // without them.
  s.uploader->SetClock(Clock::UtcNow());
  s.uploader->SetOnline(!s.setup.offline && Application::InternetReachable());
  s.uploader->Start(s.etag);
}

bool Analytics::IsStarted() { return S().started; }

// Joins the three names with colons and also sends them separately. Empty names keep their place:
// w1 with two empty names gives "w1::" and ["w1","",""].
std::string Analytics::Progression(std::string_view status, std::string_view name1, std::string_view name2,
                                   std::string_view name3, const Fields& fields) {
  std::string name;
  name.reserve(name1.size() + name2.size() + name3.size() + 2);
  name.append(name1).append(":").append(name2).append(":").append(name3);
  return Queue("progression", name, status, {name1, name2, name3}, fields);
}

std::string Analytics::Design(std::string_view name, const Fields& fields) {
  return Queue("design", name, "", {}, fields);
}

void Analytics::Update() {
  State& s = S();
  if (!s.uploader) return;
  s.uploader->SetClock(Clock::UtcNow());
  s.uploader->SetOnline(!s.setup.offline && Application::InternetReachable());
  // Going to the background may be the last the game sees of this run: send what waits.
  const bool away = !Application::IsFocused() || Application::IsPaused();
  // Flushes only on the frame the game goes away; staying away for 100 frames asks once.
  if (away && !s.wasAway) s.uploader->FlushNow();
  s.wasAway = away;
  DrainMessages();
}

void Analytics::FlushSoon() {
  if (S().uploader) S().uploader->FlushNow();
}

// Stops the uploader first and drains afterwards, so messages posted while it was stopping are
// still handled. The queue stays and still accepts events, but Start will not bring the uploader
// back until Reset.
void Analytics::Shutdown() {
  State& s = S();
  if (!s.uploader) return;
  s.uploader->SetOnline(!s.setup.offline && Application::InternetReachable());
  s.uploader->Stop(s.setup.settings.analyticsQuitWait);
  s.quitting = true;
  DrainMessages();
  s.quitting = false;
  s.uploader.reset();
}

// Does not create a queue just to count it; without one the answer is 0.
size_t Analytics::Pending() { return S().queue ? S().queue->Pending() : 0; }
const std::string& Analytics::SessionId() {
  // Draws the id on demand, so a caller asking before the first event gets the id that event will
  // carry.
  if (S().session.empty()) S().session = NewSession();
  return S().session;
}
const std::string& Analytics::Mode() { return S().mode; }
// An empty id is ignored. Call this before Start, which copies the id for the drop notes.
void Analytics::UseSession(std::string session) {
  if (!session.empty()) S().session = std::move(session);
}

// The uploader is stopped and destroyed before the queue it works on. The counter goes back to 0
// last, when no upload thread is left to take a number from it.
void Analytics::Reset() {
  State& s = S();
  if (s.uploader) s.uploader->Stop(0);
  s.uploader.reset();
  s.queue.reset();
  s = State{};
  Seq() = 0;
}

}  // namespace engine::services
