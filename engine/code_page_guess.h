#pragma once
// Guessing the code page of ZIP names stored without the UTF-8 flag from the names themselves.
#include <string>
#include <string_view>
#include <vector>

namespace velmor::engine {

// True when every name is well-formed UTF-8 that decodes to no C1 control character (those
// never appear in real names, but CP949 and GBK byte pairs can look like them).
bool NamesAreUtf8(const std::vector<std::string>& rawNames);

// The candidate code page (CP949, CP932, GBK, BIG5, CP866) that decodes every name without
// error and turns the most bytes into its own script; CP949 wins a tie. Empty when none
// decodes into its script at all.
std::string GuessCodePage(const std::vector<std::string>& rawNames);

}  // namespace velmor::engine
