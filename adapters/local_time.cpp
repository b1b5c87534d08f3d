/*
 * Converts calendar fields, read as this machine's local time, into FILETIME counts of 100 ns
 * ticks. std::mktime resolves the time zone and daylight saving. The MS-DOS form unpacks its bit
 * fields and goes through the same conversion.
 */
#include "adapters/local_time.h"

#include <ctime>

namespace velmor::adapters {

namespace {
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 in 100 ns units
constexpr int64_t kFileTimePerSecond = 10000000LL;
}  // namespace

int64_t LocalCalendarToFileTime(int year, int month, int day, int hour, int minute, int second) {
  // Fields out of range give 0 before mktime can normalise them into another date. For example,
  // month 13 would otherwise roll into the next year. Second 60 passes the check.
  if (year < 1601 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return 0;
  }
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // -1 lets mktime decide whether daylight saving applies on that date, so a summer date is not
  // shifted by an hour.
  parts.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&parts);
  // mktime returns -1 when the local time cannot be represented; that becomes the same 0 as an
  // invalid field.
  if (seconds == static_cast<std::time_t>(-1)) return 0;
  // One second after the Unix epoch gives kFileTimeUnixEpoch + 10,000,000.
  return kFileTimeUnixEpoch + static_cast<int64_t>(seconds) * kFileTimePerSecond;
}

int64_t DosTimeToFileTime(uint32_t dosTime) {
  const uint32_t date = dosTime >> 16;
  const uint32_t time = dosTime & 0xFFFFu;
  // The date packs the year since 1980 in bits 9-15, the month in bits 5-8 and the day in bits
  // 0-4. The time packs the hour in bits 11-15, the minute in bits 5-10 and two-second units in
  // bits 0-4, so 17 there means 34 seconds. An all-zero date has month 0 and gives 0.
  return LocalCalendarToFileTime(static_cast<int>(1980 + (date >> 9)), static_cast<int>((date >> 5) & 15),
                                 static_cast<int>(date & 31), static_cast<int>(time >> 11),
                                 static_cast<int>((time >> 5) & 63), static_cast<int>((time & 31) * 2));
}

}  // namespace velmor::adapters
