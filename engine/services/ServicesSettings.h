// How the outside-service stand-ins behave: delays, latencies, fill rates, failures and how long an
// ad lasts. Read from services.json in the data folder, then `--services KEY=VALUE,...`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

struct ServicesSettings {
  double initDelay = 0.5;  // seconds until the ad SDK reports it started
  bool initSuccess = true;
  double interstitialLatency = 1.0;  // seconds from a load request to its answer
  double interstitialFill = 1.0;     // share of loads that succeed, 0..1
  // The answers of the first loads in order, 'S' (success) or 'F' (failure), e.g. "FFFSF"; the
  // fill rate decides the loads after them.
  std::string interstitialOutcomes;
  double interstitialDuration = 5.0;  // seconds an interstitial stays on screen
  double rewardedLatency = 1.0;
  double rewardedFill = 1.0;
  std::string rewardedOutcomes;
  double rewardedDuration = 10.0;  // seconds to watch to earn the reward
  double bannerLatency = 0.5;
  double bannerFill = 1.0;
  std::string loadError = "NoFill";  // the error code of a load the fill rate refuses
  bool displayFail = false;          // every show fails to display
  double remoteValuesPoll = 0.5;     // seconds between checks of remote_values.json

  // The analytics client (a real one: these name and tune the collector it uploads to).
  std::string analyticsUrl;          // where batches go; empty: events are only queued
  std::string remoteConfigUrl;       // the remote configuration; empty: remote_values.json alone
  std::string analyticsCaFile;       // certificates to trust (PEM) in place of the system's
  int analyticsBatchSize = 50;       // events per upload
  int analyticsQueueCap = 10000;     // events kept at most; the oldest go beyond
  double analyticsFlushInterval = 2.0;  // seconds an event waits for its batch to fill
  double analyticsRetryBase = 1.0;   // the first retry's delay, doubled per failure in a row
  double analyticsRetryMax = 300.0;  // the longest delay between tries
  double analyticsTimeout = 10.0;    // seconds one request may take
  double analyticsQuitWait = 2.0;    // seconds the end of the run waits for uploads under way
  bool analyticsGzip = true;         // gzip the batches (a receiver that cannot take it: false)
  double remoteConfigPoll = 300.0;   // seconds between fetches of the remote configuration

  // One "key=value" (the key as in services.json). False with the reason otherwise.
  bool Set(std::string_view key, std::string_view value, std::string* error);
  // "k=v,k=v" from the command line; nothing changes when any pair is bad.
  bool ApplyOverrides(std::string_view list, std::string* error);
  // A services.json: every key that is known and good is taken; each problem is one line of
  // `errors` naming the file and the place ("services.json: /rewarded_fill: ..."). A file that
  // does not parse changes nothing.
  void ApplyFile(const std::string& path, std::vector<std::string>& errors);
  // A services.json text (fileName labels the messages).
  void ApplyText(std::string_view text, std::string_view fileName, std::vector<std::string>& errors);

  static std::vector<std::string_view> Keys();
};

}  // namespace engine::services
