/*
 * OverwriteSizeText picks a unit by strict comparisons, divides in floating point and hands the
 * quotient to FormatUpToTwoDecimals. That function rounds once to whole hundredths and writes the
 * whole part and up to two fraction digits from them.
 */
#include "app/forms/overwrite_size_text.h"

#include <cmath>

namespace velmor::forms {

std::string FormatUpToTwoDecimals(double value, std::string_view decimalSeparator) {
  // Rounding to hundredths first lets a carry reach the whole part: 1.999 gives 200 hundredths, so
  // "2" and not "1.100".
  const auto hundredths = static_cast<uint64_t>(std::llround(std::fabs(value) * 100.0));
  const uint64_t whole = hundredths / 100;
  const uint64_t fraction = hundredths % 100;
  // The sign is written only when something nonzero remains: -0.001 rounds to 0 hundredths and
  // gives "".
  std::string text = value < 0 && hundredths != 0 ? "-" : "";
  if (whole != 0) text += std::to_string(whole);
  if (fraction != 0) {
    // A fraction of 5 becomes "05" (0.05); 50 becomes "50" and then "5" after the trailing zero is
    // dropped (0.5).
    std::string digits = (fraction < 10 ? "0" : "") + std::to_string(fraction);
    if (digits.back() == '0') digits.pop_back();
    text += decimalSeparator;
    text += digits;
  }
  return text;
}

std::string OverwriteSizeText(uint64_t bytes, std::string_view decimalSeparator) {
  constexpr uint64_t kKB = 1024;
  constexpr uint64_t kMB = 1048576;
  constexpr uint64_t kGB = 1073741824;
  const auto in = [&](uint64_t unit, const char* name) {
    return FormatUpToTwoDecimals(static_cast<double>(bytes) / static_cast<double>(unit), decimalSeparator) + " " + name;
  };
  if (bytes > kGB) return in(kGB, "GB");
  if (bytes > kMB) return in(kMB, "MB");
  if (bytes > kKB) return in(kKB, "KB");
  return in(1, "bytes");
}

}  // namespace velmor::forms
