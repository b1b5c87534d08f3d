#pragma once
// Turns the bytes of an ini file into UTF-8 text and back. Velmor writes UTF-16LE with a
// byte-order mark; on reading it accepts UTF-16LE/BE with a mark, UTF-8 with or without one,
// and makes the best of anything else. Decoding never fails: bytes that cannot be read
// become U+FFFD, a trailing odd byte of UTF-16 is dropped, NUL characters are removed.
//
// A file is written back in the encoding it was read in (a UTF-8 file kept by hand stays
// UTF-8); encoding the decoded text again gives the same bytes exactly when nothing was lost
// in decoding.
#include <string>
#include <string_view>

namespace velmor::settings {

enum class IniEncoding {
  kUtf16LeWithMark,  // what Velmor writes, and what a new or empty file gets
  kUtf16BeWithMark,
  kUtf8WithMark,
  kUtf8,
  kUtf16Le,  // without a mark, as an editor that drops it writes
  kUtf16Be,
};

struct DecodedIni {
  std::string text;  // UTF-8
  IniEncoding encoding = IniEncoding::kUtf16LeWithMark;
};

// The text of an ini file's bytes, as UTF-8, and the encoding they were read in.
DecodedIni DecodeIniFile(std::string_view bytes);
// The text alone.
std::string DecodeIniBytes(std::string_view bytes);

// UTF-8 text as the bytes of the encoding (by default what Velmor writes: the UTF-16LE
// byte-order mark and UTF-16LE code units).
std::string EncodeIniText(std::string_view utf8, IniEncoding encoding = IniEncoding::kUtf16LeWithMark);

}  // namespace velmor::settings
