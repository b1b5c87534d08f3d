#pragma once
// Putting a number into a translated pattern such as "총파일 : %d 개". The pattern comes from a
// catalogue, so it is never handed to printf: only the first "%d" is replaced.
#include <string>
#include <string_view>

namespace velmor::forms {

// The pattern with its first "%d" replaced by the decimal number; the pattern unchanged when
// it holds no "%d".
std::string FormatCount(std::string_view pattern, long long number);

}  // namespace velmor::forms
