#pragma once
// Display names of language codes.
#include <string>
#include <string_view>

namespace velmor::settings {

// The English name of the code's language ("ko-KR" gives "Korean", "en_US" gives "English")
// when ICU's locale data knows the language (and the region, when one is given); otherwise
// the code itself, unchanged.
std::string ISO2Language(std::string_view code);

}  // namespace velmor::settings
