#pragma once
// Names and comments that archives store in a code page of the machine that made them (EGG,
// ALZ, ACE). A text is read in the first of the given code pages in which it is valid as a
// whole, and otherwise whole as CP437, the OEM page of Western DOS, which has a character for
// every byte. Undecodable bytes therefore never collapse into one replacement character: two
// stored names that differ stay different, and a name's bytes come back by writing it in
// CP437 again.
#include <initializer_list>
#include <string>
#include <string_view>

namespace velmor::common {

// codePages are iconv names ("UTF-8", "CP949", "CP932"...); one that iconv does not know is
// passed over. The result is always valid UTF-8.
std::string DecodeLegacyText(std::string_view bytes, std::initializer_list<std::string_view> codePages);

}  // namespace velmor::common
