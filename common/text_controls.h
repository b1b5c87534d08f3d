#pragma once
// Characters in entry names that a person cannot see but that change how text is shown: the
// C0 and C1 controls and DEL (a newline or tab in a name would forge lines and columns), the
// line and paragraph separators, and the bidirectional marks, embeddings, overrides and
// isolates (which can make "txt.exe" read as "exe.txt").
#include <string>
#include <string_view>

namespace velmor::common {

bool IsHiddenControl(char32_t c);

// The name for one field of a line-oriented output: "\" becomes "\\", tab "\t", line feed
// "\n", carriage return "\r", and every other hidden control "\xHH" for each of its UTF-8
// bytes. Everything else is unchanged, so the text stays on one line, holds no tab, and the
// original is recovered exactly by reading the escapes back.
std::string EscapeControls(std::string_view utf8);

}  // namespace velmor::common
