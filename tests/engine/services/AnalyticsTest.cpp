// The analytics client's queue file and upload thread: what a reopened queue holds after strikes,
// drops, a cut-off line, garbage and a rewrite; the retry rules; the endpoint rules; and the thread
// delivering to a small HTTP server in this process while the main thread appends (run it under
// ThreadSanitizer too: the queue and the thread share state).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/Analytics.h"
#include "engine/services/AnalyticsQueue.h"
#include "engine/services/AnalyticsUploader.h"

namespace {
using engine::services::Analytics;
using engine::services::AnalyticsQueue;
using engine::services::AnalyticsUploader;
using engine::services::UploadConfig;
namespace fs = std::filesystem;

// Drives the queue through its file, and the uploader through its rules and its thread. The queue
// tests append lines built here, take a batch, then remove or return it. Reopen reads the same
// path with a second queue, so the ids it gives are those that reached the file. Line and Append
// are given the same id, so that what is read back can be compared with what went in. The last two
// tests hand a queue to an uploader, wake it while appending and collect its messages.
std::string Line(const std::string& id, uint64_t seq = 1) {
  return Analytics::EventLine(id, "s", seq, 0, "design", "e", "", {}, {{"k", "v"}});
}

class QueueTest : public ::testing::Test {
 protected:
  QueueTest() {
    dir = fs::path(::testing::TempDir()) / ("skyrail-queue-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so a directory left by a run that died is cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "q.jsonl").string();
  }
  ~QueueTest() override { fs::remove_all(dir); }

  // Takes up to 100000 waiting events at once and gives their ids in order. Warnings are cleared
  // first, so afterwards they are those of this opening alone. With nothing to take the list is
  // empty, and the null note function keeps a drop note out of the ids.
  std::vector<std::string> Reopen(AnalyticsQueue::Limits limits = {}) {
    AnalyticsQueue q;
    warnings.clear();
    q.Open(path, limits, warnings);
    AnalyticsQueue::Batch b;
    std::vector<std::string> ids;
    if (q.TakeBatch(100000, nullptr, b)) ids = b.ids;
    return ids;
  }

  fs::path dir;
  std::string path;
  std::vector<std::string> warnings;
};

// With room for 3, appending e1 to e5 drops the two oldest. The note takes one of the two places
// in the batch, so only e3 goes with it, and removing both leaves e4 and e5 for the reopened
// queue.
TEST_F(QueueTest, StruckDroppedAndNotedLinesSurviveAReopen) {
  {
    AnalyticsQueue q;
    ASSERT_TRUE(q.Open(path, {3, 1 << 20}, warnings));
    for (int i = 1; i <= 5; ++i) q.Append("e" + std::to_string(i), Line("e" + std::to_string(i)));
    EXPECT_EQ(q.Pending(), 3u);  // e1 and e2 went over the cap
    EXPECT_EQ(q.DroppedUnnoted(), 2u);
    AnalyticsQueue::Batch b;
    // The queue calls this with the number of drops not yet noted and puts the line it fills in at
    // the head of the batch.
    auto note = [](size_t n, std::string& id, std::string& line) {
      id = "note";
      line = Line("note");
      EXPECT_EQ(n, 2u);
    };
    ASSERT_TRUE(q.TakeBatch(2, note, b));
    EXPECT_EQ(b.ids, (std::vector<std::string>{"note", "e3"}));
    EXPECT_TRUE(q.Remove(b));
  }
  EXPECT_EQ(Reopen(), (std::vector<std::string>{"e4", "e5"}));
  EXPECT_TRUE(warnings.empty());
  AnalyticsQueue q;
  q.Open(path, {}, warnings);
  EXPECT_EQ(q.DroppedUnnoted(), 0u) << "the note was made: the drops are counted once";
}

// A batch in flight still counts towards the cap: with a taken and b waiting, c makes three
// against a limit of two. The oldest event not in flight goes, and Return puts a back ahead of c.
TEST_F(QueueTest, ABatchNotDeliveredWaitsFirstAndIsNotDroppedInFlight) {
  AnalyticsQueue q;
  q.Open(path, {2, 1 << 20}, warnings);
  q.Append("a", Line("a"));
  q.Append("b", Line("b"));
  AnalyticsQueue::Batch b;
  ASSERT_TRUE(q.TakeBatch(1, nullptr, b));
  q.Append("c", Line("c"));  // over the cap: b goes, a is in flight and stays
  q.Return(b);
  ASSERT_TRUE(q.TakeBatch(10, nullptr, b));
  EXPECT_EQ(b.ids, (std::vector<std::string>{"a", "c"}));
}

// The file holds a's whole line and the first 30 characters of b's, with no newline. If that tail
// stayed, c would be joined to it and lost at the next opening.
TEST_F(QueueTest, ACutOffLastLineIsDroppedAndTheNextEventStartsItsOwnLine) {
  { std::ofstream(path) << Line("a") << "\n" << Line("b").substr(0, 30); }
  {
    AnalyticsQueue q;
    ASSERT_TRUE(q.Open(path, {}, warnings));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cut off"), std::string::npos) << warnings[0];
    q.Append("c", Line("c"));
  }
  EXPECT_EQ(Reopen(), (std::vector<std::string>{"a", "c"}));
  // warnings[0] is evaluated only if the check fails, when the list has an entry.
  EXPECT_TRUE(warnings.empty()) << warnings[0];
}

TEST_F(QueueTest, GarbageCostsOnlyItsLinesAndTheFileIsKeptAside) {
  {
    std::ofstream f(path);
    f << "junk\n" << Line("a") << "\n{\"id\":\"x\"}\n[1,2]\n" << std::string(9000, 'x') << "\n" << Line("b") << "\n"
      << Line("a") << "\n";
  }
  EXPECT_EQ(Reopen(), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("4 lines are no analytics event (line 1 first)"), std::string::npos) << warnings[0];
  int aside = 0;
  for (auto& e : fs::directory_iterator(dir)) aside += e.path().filename().string().starts_with("q.jsonl.corrupt-");
  EXPECT_EQ(aside, 1);
}

TEST_F(QueueTest, AFileThatIsNoFileIsSetAsideAndTheQueueStartsEmpty) {
  fs::create_directories(path);
  EXPECT_TRUE(Reopen().empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("kept as"), std::string::npos) << warnings[0];
  EXPECT_TRUE(fs::is_regular_file(path));
}

// Of e0 to e599 the first 590 are struck, leaving e590 to e599; the event appended after the
// rewrite makes 11.
TEST_F(QueueTest, ARewriteKeepsWhatWaitsAndLeavesTheStruckLinesBehind) {
  {
    AnalyticsQueue q;
    q.Open(path, {}, warnings);
    for (int i = 0; i < 600; ++i) q.Append("e" + std::to_string(i), Line("e" + std::to_string(i)));
    AnalyticsQueue::Batch b;
    ASSERT_TRUE(q.TakeBatch(590, nullptr, b));
    q.Remove(b);
    // Measured after Remove, so it includes whatever striking the lines did to the file. Ten lines
    // of 600 remain, about a sixtieth, well under the tenth allowed below.
    const uint64_t before = q.FileBytes();
    std::string error;
    ASSERT_TRUE(q.CompactIfWorthIt(&error)) << error;
    EXPECT_LT(q.FileBytes(), before / 10);
    q.Append("after", Line("after"));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
  }
  std::vector<std::string> ids = Reopen();
  ASSERT_EQ(ids.size(), 11u);
  EXPECT_EQ(ids.front(), "e590");
  EXPECT_EQ(ids.back(), "after");
}

TEST(Uploader, RetryDelaysGrowToTheCapWithJitter) {
  UploadConfig c;
  c.retryBase = 1;
  c.retryMax = 10;
  // Jitter takes the delay between half and all of min(max, base * 2^(n-1)).
  EXPECT_DOUBLE_EQ(AnalyticsUploader::RetryDelay(c, 1, 0), 0.5);
  EXPECT_DOUBLE_EQ(AnalyticsUploader::RetryDelay(c, 1, 0.999999), 0.9999995);
  EXPECT_DOUBLE_EQ(AnalyticsUploader::RetryDelay(c, 3, 0.5), 3);
  EXPECT_DOUBLE_EQ(AnalyticsUploader::RetryDelay(c, 5, 1), 10);
  EXPECT_DOUBLE_EQ(AnalyticsUploader::RetryDelay(c, 1000, 1), 10);
  // Below the cap the longest delay of one try stays under the shortest of the next: 4 * 0.9995 is
  // 3.998 against half of 8. The loop stops at 3 because the cap of 10 makes tries 4 and 5
  // overlap, 7.996 against 5.
  for (int n = 1; n < 4; ++n)
    EXPECT_LT(AnalyticsUploader::RetryDelay(c, n, 0.999), AnalyticsUploader::RetryDelay(c, n + 1, 0)) << n;
}

TEST(Uploader, StatusesDecideTheBatch) {
  using O = AnalyticsUploader::Outcome;
  // 408 and 429 are the 4xx codes retried here: a timeout or too many requests can pass, while the
  // others find fault with the request itself.
  const std::pair<long, O> table[] = {{200, O::Delivered}, {204, O::Delivered}, {301, O::Retry}, {400, O::Refused},
                                      {404, O::Refused},   {408, O::Retry},     {413, O::Refused}, {429, O::Retry},
                                      {500, O::Retry},     {503, O::Retry}};
  for (auto [status, outcome] : table) EXPECT_EQ(AnalyticsUploader::Classify(status), outcome) << status;
}

TEST(Uploader, EndpointRules) {
  // Plain http is accepted only for this machine, in upper or lower case; 127.0.0.1.example is a
  // name that merely starts like a loopback address.
  const std::pair<const char*, bool> table[] = {
      {"https://collector.example/events", true}, {"http://127.0.0.1:8765/events", true},
      {"http://127.8.9.10/", true},               {"http://localhost:1/x", true},
      {"http://[::1]:80/", true},                 {"HTTP://LOCALHOST/", true},
      {"http://10.0.0.1/events", false},          {"http://collector.example/", false},
      {"http://127.0.0.1.example/", false},       {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},              {"not a url", false},
      {"https://", false}};
  for (auto [url, ok] : table) {
    std::string why;
    EXPECT_EQ(AnalyticsUploader::CheckUrl(url, &why), ok) << url << ": " << why;
    if (!ok) {
      EXPECT_FALSE(why.empty());
    }
  }
}

// A one-thread HTTP server on a free loopback port: reads each request whole and answers 200.
class TinyServer {
 public:
  // Port 0 lets the system pick a free port, which getsockname reads back. The thread starts last,
  // once the socket it uses is listening.
  TinyServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 4);
    thread_ = std::thread([this] { Serve(); });
  }
  // Shutting down the listening socket wakes a blocked accept on Linux, so join can return. A
  // thread inside recv leaves only when its client closes, so the uploader must be stopped first.
  ~TinyServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  int Port() const { return port_; }
  int Requests() const { return requests_; }

 private:
  void Serve() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string in;
      char buf[65536];
      for (;;) {
        size_t head = in.find("\r\n\r\n");
        if (head != std::string::npos) {
          size_t at = in.find("Content-Length: ");
          size_t length = at == std::string::npos ? 0 : std::stoul(in.substr(at + 16));
          if (in.size() >= head + 4 + length) {
            // Takes away just this request: bytes of the next one may have come with it, and they
            // are looked at before recv could block.
            in.erase(0, head + 4 + length);
            ++requests_;
            const char ok[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
            // MSG_NOSIGNAL turns a closed connection into an error return, where SIGPIPE would end
            // the test process.
            if (::send(c, ok, sizeof ok - 1, MSG_NOSIGNAL) < 0) break;
            continue;
          }
        }
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<size_t>(n));
      }
      ::close(c);
    }
  }
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

TEST_F(QueueTest, TheThreadDeliversWhileTheMainThreadAppends) {
  // Declared first, so that it outlives the uploader that talks to it.
  TinyServer server;
  AnalyticsQueue q;
  q.Open(path, {}, warnings);
  UploadConfig c;
  c.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
  c.batchSize = 7;
  c.flushInterval = 0;
  AnalyticsUploader up(q, c);
  up.Start("");
  for (int i = 0; i < 700; ++i) {
    AnalyticsQueue::AppendResult r = q.Append("e" + std::to_string(i), Line("e" + std::to_string(i)));
    // Wakes the thread for the first event in an empty queue and for a full batch of 7.
    if (r.waiting == 1 || r.waiting == 7) up.Wake();
  }
  size_t delivered = 0;
  // Waits about 5 s at most, 500 rounds of 10 ms.
  for (int i = 0; i < 500 && delivered < 700; ++i) {
    for (const auto& m : up.TakeMessages())
      if (m.kind == engine::services::UploadMessage::Kind::Uploaded) delivered += m.count;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  up.Stop(1);
  EXPECT_EQ(delivered, 700u);
  EXPECT_EQ(q.Pending(), 0u);
  // 700 events at no more than 7 a batch need at least 100 requests.
  EXPECT_GE(server.Requests(), 100);
  EXPECT_TRUE(Reopen().empty());
}

TEST_F(QueueTest, NoNetworkKeepsEverythingAndStopsAtOnce) {
  AnalyticsQueue q;
  q.Open(path, {}, warnings);
  UploadConfig c;
  c.url = "http://127.0.0.1:1/";  // nothing listens there
  c.flushInterval = 0;
  // Delays of 10 to 50 ms let retries happen within the 100 ms or so that the loop below lasts.
  c.retryBase = 0.01;
  c.retryMax = 0.05;
  AnalyticsUploader up(q, c);
  up.Start("");
  for (int i = 0; i < 50; ++i) {
    q.Append("e" + std::to_string(i), Line("e" + std::to_string(i)));
    up.Wake();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto before = std::chrono::steady_clock::now();
  up.Stop(5);  // backing off: the end does not wait for the network
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  int retries = 0;
  for (const auto& m : up.TakeMessages()) retries += m.kind == engine::services::UploadMessage::Kind::Retry;
  EXPECT_GT(retries, 0);
  EXPECT_EQ(Reopen().size(), 50u);
}

}  // namespace
