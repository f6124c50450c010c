/*
 * Serves "now" either from the system clock or from a virtual clock held in one static State, and
 * converts its ticks to and from ISO 8601 text. Virtual time is a base plus summed frame seconds:
 * StartVirtual sets the base, Jump raises it and AdvanceFrame adds to the sum. Both moves pass
 * through Forward first, so a bad amount is logged even while the system clock is in use. Parsing
 * and formatting share a pair of civil-date helpers that count days from 1970, which
 * kUnixEpochDays shifts to the year 1 origin of the ticks.
 */
#include "engine/core/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 719162;
constexpr int64_t kTicksPerDay = 86400LL * Clock::TicksPerSecond;

struct State {
  bool virtualMode = false;
  int64_t baseTicks = 0;  // the start plus every jump
  // Frame deltas summed as seconds and rounded once to a tick, so 1800 frames of 1/60 s are
  // exactly 30 s, not a tick short.
  double frameSeconds = 0.0;
  int refusedJumps = 0;
  int64_t Ticks() const {
    // Frames alone would take millennia to reach the end; still never past it.
    const double frames = std::min(frameSeconds * Clock::TicksPerSecond, static_cast<double>(Clock::MaxTicks));
    const int64_t ticks = std::llround(frames);
    // The double nearest MaxTicks is MaxTicks + 1, so ticks can come out one too high; MaxTicks -
    // ticks is then -1 and a base of 0 or more still yields MaxTicks.
    return baseTicks > Clock::MaxTicks - ticks ? Clock::MaxTicks : baseTicks + ticks;
  }
};
State& S() {
  static State s;
  return s;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969, era
  // 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Five months from March hold 153 days, and the integer division reproduces their 31/30 pattern:
  // April 1 gives (153 + 2) / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil, with the same March-based years and 400-year eras of 146097 days.
void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. On the era's last day, 146096, this is 146096
  // - 100 + 4 - 1 = 145999, giving year 399; without the last term it would be 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

// The month indexes the table, so the caller must have checked that it is 1 to 12.
bool DaysInMonthOk(int64_t y, unsigned m, unsigned d) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  unsigned max = days[m - 1] + (m == 2 && leap ? 1 : 0);
  return d >= 1 && d <= max;
}

// Reads exactly n digits at pos.
bool Digits(std::string_view t, size_t& pos, int n, int* out) {
  if (pos + n > t.size()) return false;
  int v = 0;
  for (int i = 0; i < n; ++i) {
    char c = t[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // Reached only on success: after a failure pos and out are unchanged.
  pos += n;
  *out = v;
  return true;
}

}  // namespace

int64_t Clock::SystemUtcNow() {
  using namespace std::chrono;
  auto since = duration_cast<duration<int64_t, std::ratio<1, TicksPerSecond>>>(
      system_clock::now().time_since_epoch());
  return since.count() + kUnixEpochDays * kTicksPerDay;
}

int64_t Clock::UtcNow() { return S().virtualMode ? S().Ticks() : SystemUtcNow(); }

int64_t Clock::LocalNow() {
  int64_t utc = UtcNow();
  // Whole seconds are enough to look up the offset; adding it to utc keeps the fraction.
  std::time_t secs = static_cast<std::time_t>((utc - kUnixEpochDays * kTicksPerDay) / TicksPerSecond);
  std::tm local{};
  if (!localtime_r(&secs, &local)) return utc;
  return utc + static_cast<int64_t>(local.tm_gmtoff) * TicksPerSecond;
}

void Clock::UseSystem() { S() = State{}; }

void Clock::StartVirtual(int64_t utcTicks) {
  // Clears frame time, jumps and the refusal count left by an earlier run.
  S() = State{};
  S().virtualMode = true;
  S().baseTicks = utcTicks;
}

bool Clock::IsVirtual() { return S().virtualMode; }

namespace {
bool Forward(double seconds) {
  if (std::isfinite(seconds) && seconds >= 0.0) return true;
  LogError("Clock: refused a move of " + std::to_string(seconds) + " s (only forward)");
  return false;
}
}  // namespace

void Clock::AdvanceFrame(double seconds) {
  if (!Forward(seconds) || !S().virtualMode) return;
  S().frameSeconds += seconds;
}

bool Clock::Jump(double seconds) {
  if (!Forward(seconds)) return false;
  if (!S().virtualMode) return true;
  const int64_t now = S().Ticks();
  // In doubles first: the ticks of a jump past the range do not fit an integer.
  if (seconds * TicksPerSecond > static_cast<double>(MaxTicks - now)) {
    ++S().refusedJumps;
    LogError("Clock: refused a jump of " + std::to_string(seconds) + " s from " + FormatIso8601(now) +
             ": it passes the end of the clock's range, " + FormatIso8601(MaxTicks));
    return false;
  }
  // The check above compares rounded doubles, so the tick count may still be slightly too large
  // near the end of the range; the min stops it at MaxTicks.
  S().baseTicks += std::min<int64_t>(std::llround(seconds * TicksPerSecond), MaxTicks - now);
  return true;
}

int Clock::RefusedJumps() { return S().refusedJumps; }

bool Clock::ParseIso8601(std::string_view t, int64_t* utcTicks, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "bad date \"" + std::string(t) + "\": " + why + " (expected e.g. 2026-12-23T12:00:00Z)";
    return false;
  };
  size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // Each bounds check must stay before its t[pos++], which reads and steps over the separator.
  if (!Digits(t, pos, 4, &y) || pos >= t.size() || t[pos++] != '-' || !Digits(t, pos, 2, &mo) ||
      pos >= t.size() || t[pos++] != '-' || !Digits(t, pos, 2, &d))
    return fail("no YYYY-MM-DD date");
  if (y < 1 || mo < 1 || mo > 12 || !DaysInMonthOk(y, mo, d)) return fail("no such day");
  int64_t fracTicks = 0;
  int64_t offsetSeconds = 0;
  if (pos < t.size()) {
    if (t[pos] != 'T' && t[pos] != 't' && t[pos] != ' ') return fail("time must follow 'T'");
    ++pos;
    if (!Digits(t, pos, 2, &h) || pos >= t.size() || t[pos++] != ':' || !Digits(t, pos, 2, &mi))
      return fail("no hh:mm time");
    if (pos < t.size() && t[pos] == ':') {
      ++pos;
      if (!Digits(t, pos, 2, &s)) return fail("no seconds after ':'");
      if (pos < t.size() && (t[pos] == '.' || t[pos] == ',')) {
        ++pos;
        // The first decimal is worth 1,000,000 ticks, so ".5" adds 5,000,000. After the seventh
        // digit scale is 0: further digits are accepted but add nothing.
        int64_t scale = TicksPerSecond / 10;
        size_t start = pos;
        while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
          fracTicks += (t[pos] - '0') * scale;
          scale /= 10;
          ++pos;
        }
        if (pos == start) return fail("no digits after the decimal point");
      }
    }
    if (h > 23 || mi > 59 || s > 59) return fail("no such time of day");
    if (pos < t.size()) {
      char z = t[pos];
      if (z == 'Z' || z == 'z') {
        ++pos;
      } else if (z == '+' || z == '-') {
        ++pos;
        int oh = 0, om = 0;
        if (!Digits(t, pos, 2, &oh)) return fail("bad zone offset");
        if (pos < t.size() && t[pos] == ':') ++pos;
        if (!Digits(t, pos, 2, &om) || oh > 23 || om > 59) return fail("bad zone offset");
        offsetSeconds = (oh * 3600 + om * 60) * (z == '-' ? -1 : 1);
      } else {
        return fail("unexpected text after the time");
      }
    }
    if (pos != t.size()) return fail("unexpected text after the zone");
  }
  int64_t days = DaysFromCivil(y, mo, d) + kUnixEpochDays;
  // The offset is subtracted to reach UTC: 12:00+02:00 becomes 10:00Z. An early date with a
  // positive offset can thus fall below zero, which the next line rejects.
  int64_t secs = days * 86400 + h * 3600 + mi * 60 + s - offsetSeconds;
  if (secs < 0) return fail("before the year 1");
  *utcTicks = secs * TicksPerSecond + fracTicks;
  return true;
}

bool Clock::ParseJump(std::string_view t, double* seconds, std::string* error) {
  auto fail = [&] {
    if (error) *error = "bad clock jump \"" + std::string(t) + "\" (expected e.g. \"+30s\", \"+2m\", \"+1h\", \"+1d\")";
    return false;
  };
  if (t.size() < 3 || t[0] != '+') return fail();
  char unit = t.back();
  double mult = unit == 's' ? 1 : unit == 'm' ? 60 : unit == 'h' ? 3600 : unit == 'd' ? 86400 : 0;
  if (mult == 0) return fail();
  std::string number(t.substr(1, t.size() - 2));
  // Limits the text to digits and dots because strtod would also take signs, exponents, hex and
  // "inf". A second dot passes here but stops strtod early, so the end check catches it.
  for (char c : number)
    if (!((c >= '0' && c <= '9') || c == '.')) return fail();
  char* end = nullptr;
  double v = std::strtod(number.c_str(), &end);
  if (number.empty() || *end != '\0' || !std::isfinite(v)) return fail();
  // Bounds the length alone: "+4000000d" fails here, while "+3000000d" parses and Jump then
  // decides from the current time.
  if (v * mult > MaxSeconds) {
    if (error)
      *error = "bad clock jump \"" + std::string(t) + "\": longer than the clock's whole range (year 1 to 9999, " +
               std::to_string(static_cast<long long>(MaxSeconds / 86400)) + " days)";
    return false;
  }
  *seconds = v * mult;
  return true;
}

std::string Clock::FormatIso8601(int64_t ticks) {
  int64_t days = ticks / kTicksPerDay;
  int64_t rest = ticks % kTicksPerDay;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days - kUnixEpochDays, &y, &m, &d);
  int64_t secs = rest / TicksPerSecond;
  int64_t frac = rest % TicksPerSecond;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                static_cast<long long>(secs % 60));
  std::string out = buf;
  if (frac) {
    // Padding to seven digits keeps leading zeros: 50,000 ticks print as .0050000 and trim to
    // .005. A non-zero frac guarantees that the trimming stops at a digit.
    std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(frac));
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  return out + "Z";
}

}  // namespace engine
