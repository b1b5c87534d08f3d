#pragma once
// Turns the bytes of an ini file into UTF-8 text and back. Velmor writes UTF-16LE with a
// byte-order mark; on reading it accepts UTF-16LE/BE with a mark, UTF-8 with or without one,
// and makes the best of anything else. Decoding never fails: bytes that cannot be read
// become U+FFFD, a trailing odd byte of UTF-16 is dropped, NUL characters are removed.
#include <string>
#include <string_view>

namespace velmor::settings {

// The text of an ini file's bytes, as UTF-8.
std::string DecodeIniBytes(std::string_view bytes);

// UTF-8 text as the bytes Velmor writes: the UTF-16LE byte-order mark and UTF-16LE code units.
std::string EncodeIniText(std::string_view utf8);

}  // namespace velmor::settings
