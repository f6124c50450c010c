// The analytics queue: the events waiting for the collector, kept in a file of the data folder as
// one JSON line each, appended as they come. Delivered and dropped events are struck off by lines of
// their own ({"ack":[ids]}, {"drop":[ids]}), so nothing is rewritten in place and a kill at any
// moment leaves every appended event in the file; a cut-off last line (a power cut in a write) is
// dropped with one warning when the file is read. The file is rewritten (a fresh temporary file,
// fsync, rename) only to leave the struck lines behind.
//
// Two threads share it: the main thread appends, the upload thread takes batches, strikes them
// off, syncs and rewrites. One mutex guards the state; it is held for one write at most, never
// across a sync, the rewrite of the whole file or the network (docs/ARCHITECTURE.md "Threads").
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

class AnalyticsQueue {
 public:
  struct Limits {
    size_t maxEvents = 10000;            // the oldest go beyond this
    size_t maxBytes = size_t{8} << 20;   // ... or beyond this many bytes of waiting lines
  };
  // One event line is at most this long; a longer one is refused.
  static constexpr size_t kMaxLineBytes = 8192;

  AnalyticsQueue() = default;
  ~AnalyticsQueue();
  AnalyticsQueue(const AnalyticsQueue&) = delete;
  AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

  // Reads the file (through the data-file reader, size-capped) and opens it for appending. Lines that
  // are no queue entries are skipped with one warning, and the file as it was is copied aside once
  // (<file>.corrupt-<time>); a cut-off last line is cut away with one warning. A file that cannot
  // be read at all is set aside the same way and the queue starts empty. Problems go to `warnings`;
  // false when the file cannot be written (the queue then keeps its events in memory only).
  bool Open(const std::string& path, Limits limits, std::vector<std::string>& warnings);
  // A queue in memory only (no file): a replay, or a folder that cannot be written.
  void OpenInMemory(Limits limits);

  struct AppendResult {
    size_t waiting = 0;    // events not yet in a batch, after this one
    size_t dropped = 0;    // the oldest events this append pushed out
    bool written = true;   // false: the file write failed (errno in `error`)
    int error = 0;
  };
  // `line` is one event's JSON object without its newline, its "id" unique.
  AppendResult Append(std::string id, std::string_view line);

  // The upload thread's side.
  struct Batch {
    std::vector<std::string> ids;
    std::string body;  // the lines, each ending in a newline
  };
  // The next batch of at most `max` waiting events, marked as in flight. When events were dropped
  // since the last note, a note of how many (made by `note` from the count) leads the batch: it is
  // queued like any event, so it is delivered once. False when nothing waits.
  using NoteMaker = std::function<void(size_t dropped, std::string& id, std::string& line)>;
  bool TakeBatch(size_t max, const NoteMaker& note, Batch& out);
  // The batch was delivered (or refused for good): strike it off. False when the strike line could
  // not be written (the batch is gone from memory all the same: at worst it is sent again).
  bool Remove(const Batch& batch);
  // The batch was not delivered: its events wait again, first in line.
  void Return(const Batch& batch);
  // fsync of the file; false with errno when it failed.
  bool Sync(int* error = nullptr);
  // Rewrites the file without its struck lines when they are many; false with the reason when the
  // rewrite failed (the old file then stays as it was).
  bool CompactIfWorthIt(std::string* error);
  bool Compact(std::string* error);

  size_t Waiting() const;    // not in a batch
  size_t Pending() const;    // waiting or in flight
  size_t DroppedUnnoted() const;
  uint64_t FileBytes() const;
  const std::string& Path() const { return path_; }

 private:
  struct Entry {
    std::string id;
    std::string line;  // with its newline
    bool inFlight = false;
  };
  bool WriteLocked(std::string_view text, int* error);
  void DropOldestLocked(size_t& dropped, int* error);

  mutable std::mutex mutex_;
  std::string path_;
  int fd_ = -1;
  Limits limits_;
  std::deque<Entry> entries_;  // the ones in flight lead
  size_t inFlight_ = 0;
  size_t waitingBytes_ = 0;  // bytes of the lines in entries_
  size_t droppedUnnoted_ = 0;
  size_t struckLines_ = 0;   // lines in the file that stand for nothing waiting
  uint64_t fileBytes_ = 0;
  bool journaling_ = false;  // a rewrite is under way: lines written meanwhile go to the journal too
  std::string journal_;
};

}  // namespace engine::services
