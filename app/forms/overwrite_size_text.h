#pragma once
// The size texts of the duplicate-file dialog: "1.5 KB", "3 GB", "1024 bytes".
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::forms {

// value with at most two decimals, rounded, trailing zeros dropped, decimalSeparator between
// the whole and the fraction, and no digit at all for a zero whole part ("#.##": 0 gives "",
// 0.5 gives ".5").
std::string FormatUpToTwoDecimals(double value, std::string_view decimalSeparator);

// Above 1073741824 bytes in GB, else above 1048576 in MB, else above 1024 in KB, else in
// bytes; the number by FormatUpToTwoDecimals, then a space and the unit. So 1024 bytes read
// "1024 bytes", 1536 "1.5 KB", and an empty file " bytes".
std::string OverwriteSizeText(uint64_t bytes, std::string_view decimalSeparator);

}  // namespace velmor::forms
