#pragma once
// Archive dates without a time zone (MS-DOS date and time, Amiga calendar fields) read as the
// local time of this machine, as is usual for such dates, and turned into FILETIME values.
#include <cstdint>

namespace velmor::adapters {

// 0 when the fields do not make a date (month 0, day 0, ...).
int64_t LocalCalendarToFileTime(int year, int month, int day, int hour, int minute, int second);

// MS-DOS packed date (high 16 bits) and time (low 16 bits); 0 when it holds no valid date.
int64_t DosTimeToFileTime(uint32_t dosTime);

}  // namespace velmor::adapters
