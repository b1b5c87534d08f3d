/*
 * Converts DOS date-times and Unix seconds to FILETIME ticks, and FILETIME back to a timespec, by
 * shifting by kFileTimeUnixEpoch and scaling by ten million ticks per second.
 */
#include "file_time.h"

#include <cstdint>

namespace velmor::egg {

namespace {
constexpr int64_t kTicksPerSecond = 10000000;
}

int64_t DosTimeToFileTime(uint32_t dosTime) {
  std::tm parts{};
  // DOS stores seconds halved in 5 bits, so 0x1F gives 62, which is refused below.
  parts.tm_sec = static_cast<int>((dosTime & 0x1F) * 2);
  parts.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
  parts.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
  parts.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
  parts.tm_mon = static_cast<int>((dosTime >> 21) & 0x0F) - 1;
  // DOS years count from 1980, while tm_year counts from 1900.
  parts.tm_year = static_cast<int>((dosTime >> 25) & 0x7F) + 80;
  // Lets mktime decide daylight saving for the local time.
  parts.tm_isdst = -1;
  // A day of 0 or a month outside 1 to 12 answers 0 rather than letting mktime roll the date over.
  if (parts.tm_mday == 0 || parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_hour > 23 ||
      parts.tm_min > 59 || parts.tm_sec > 59) {
    return 0;
  }
  const std::time_t seconds = std::mktime(&parts);
  if (seconds == static_cast<std::time_t>(-1)) return 0;
  return UnixSecondsToFileTime(seconds);
}

int64_t UnixSecondsToFileTime(int64_t seconds) {
  // Seconds before 1601 or far in the future cannot be held; clamp to the FILETIME range.
  constexpr int64_t kMin = -kFileTimeUnixEpoch / kTicksPerSecond;
  constexpr int64_t kMax = (INT64_MAX - kFileTimeUnixEpoch) / kTicksPerSecond;
  // Times before 1601 answer 0 instead of a negative FILETIME; the upper cap keeps seconds times
  // ten million plus the epoch within INT64_MAX.
  if (seconds < kMin) return 0;
  if (seconds > kMax) seconds = kMax;
  return seconds * kTicksPerSecond + kFileTimeUnixEpoch;
}

struct timespec FileTimeToTimespec(int64_t fileTime) {
  if (fileTime < 0) fileTime = 0;
  const int64_t sinceUnix = fileTime - kFileTimeUnixEpoch;
  int64_t seconds = sinceUnix / kTicksPerSecond;
  int64_t ticks = sinceUnix % kTicksPerSecond;
  // Division truncates toward zero, so before 1970 the remainder is negative and is moved into the
  // seconds: -5 ticks becomes -1 s plus 9999995 ticks.
  if (ticks < 0) {
    ticks += kTicksPerSecond;
    --seconds;
  }
  struct timespec ts {};
  ts.tv_sec = static_cast<time_t>(seconds);
  // One tick is 100 ns.
  ts.tv_nsec = static_cast<long>(ticks * 100);
  return ts;
}

}  // namespace velmor::egg
