#pragma once
// Comparison of UTF-8 texts without regard to letter case, as the list uses it for captions
// and text cells. Letters are folded to lower case (ASCII, Latin-1, Latin Extended-A, Greek,
// Cyrillic, full-width Latin) and the texts are then ordered by code point, so the order does
// not depend on the user's locale. Folding to lower case puts "_" and the other ASCII signs
// between "Z" and "a" before the letters, as file managers list them. Malformed bytes compare
// by their value after every valid character.
#include <string>
#include <string_view>

namespace velmor::browser {

// The text's characters folded as the comparison folds them, appended to out after clearing
// it; a malformed byte becomes a value above every code point, as in the comparison.
void FoldedCharacters(std::string_view text, std::u32string& out);

// -1, 0 or 1.
int CompareIgnoringCase(std::string_view a, std::string_view b);

inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return CompareIgnoringCase(a, b) == 0;
}

}  // namespace velmor::browser
