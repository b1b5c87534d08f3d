/*
 * Holds the progress window's arithmetic as three independent pure functions: scaling 64-bit
 * counts for a 24-bit bar, a percentage, and shortening a name by code points.
 */
#include "app/dialog_logic/progress_math.h"

#include "common/text_utf.h"

namespace velmor::app {

int ProgressShift(int64_t maxValue) {
  int s = 0;
  while (maxValue > 0 && (static_cast<uint64_t>(maxValue) >> s) > 16777215u) ++s;
  return s;
}

int ProgressPercent(int64_t position, int64_t minimum, int64_t maximum) {
  if (maximum <= 0 || maximum <= minimum) return 0;
  return static_cast<int>((position - minimum) * 100 / (maximum - minimum));
}

std::string NameLineText(const std::string& packedName) {
  const std::u32string name = [&] {
    std::u32string out;
    // Widening each character lets size() count characters rather than UTF-8 bytes.
    for (wchar_t c : common::Utf8ToWide(packedName)) out += static_cast<char32_t>(c);
    return out;
  }();
  if (name.size() <= 60) return packedName;
  const size_t slash = name.find_last_of(U'/');
  const std::u32string file = slash == std::u32string::npos ? name : name.substr(slash + 1);
  // Example: with a 20-character file name, 35 leading characters are kept, and 35 + 4 + 20 = 59.
  // A file name of 55 or more characters keeps no leading part.
  const size_t keep = file.size() < 55 ? 55 - file.size() : 0;
  std::u32string shown = name.substr(0, keep) + U".../" + file;
  std::wstring w(shown.begin(), shown.end());
  return common::WideToUtf8(w);
}

}  // namespace velmor::app
