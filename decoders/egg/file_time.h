#pragma once
// Conversions between the formats' time stamps and FILETIME (100 ns since 1601-01-01 UTC).
#include <cstdint>
#include <ctime>

namespace velmor::egg {

inline constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 as FILETIME

// A DOS date-time (date in the high word, time in the low word), read as local time as
// Windows and 7-Zip do. An impossible date answers 0.
int64_t DosTimeToFileTime(uint32_t dosTime);

int64_t UnixSecondsToFileTime(int64_t seconds);

// For setting a file's time; values outside what timespec holds are clamped.
struct timespec FileTimeToTimespec(int64_t fileTime);

}  // namespace velmor::egg
