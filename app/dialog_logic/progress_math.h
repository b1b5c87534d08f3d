#pragma once
// The arithmetic of the progress window: 64-bit byte counts scaled into a 24-bit bar, the
// painted percentage, and the 60-character name line.
#include <cstdint>
#include <string>

namespace velmor::app {

// The smallest shift s >= 0 for which maxValue >> s fits in 24 bits (16777215).
int ProgressShift(int64_t maxValue);

// (position - minimum) * 100 / (maximum - minimum), integer division; 0 when the range is empty.
int ProgressPercent(int64_t position, int64_t minimum, int64_t maximum);

// An entry name for the name line: unchanged up to 60 characters; longer, its first
// (55 - L) characters, ".../" and its file name of L characters (59 characters in all).
// Characters are counted as code points.
std::string NameLineText(const std::string& packedName);

}  // namespace velmor::app
