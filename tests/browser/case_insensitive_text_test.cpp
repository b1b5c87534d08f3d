#include "app/browser/case_insensitive_text.h"

#include <gtest/gtest.h>

namespace velmor::browser {
namespace {

TEST(CaseInsensitiveText, ComparesLettersOfSeveralScriptsWithoutCase) {
  struct Case {
    std::string_view a;
    std::string_view b;
    int expected;
  };
  const Case cases[] = {
      {"README.txt", "readme.TXT", 0},
      {"a", "B", -1},
      {"B", "a", 1},
      {"abc", "ab", 1},           // a longer text after its prefix
      {"", "", 0},
      {"", "a", -1},
      {"_x", "ax", -1},           // signs between Z and a come before letters
      {"Z1", "z2", -1},
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", 0},          // Été / éTÉ
      {"\xC5\x81" "\xC3\xB3" "d\xC5\xBA", "\xC5\x82\xC3\x93" "D\xC5\xB9", 0},  // Łódź / łÓDŹ
      {"\xCE\x91\xCE\xB2", "\xCE\xB1\xCE\x92", 0},            // Αβ / αΒ
      {"\xD0\x81\xD0\xB6", "\xD1\x91\xD0\x96", 0},            // Ёж / ёЖ
      {"\xEF\xBC\xA1", "\xEF\xBD\x81", 0},                    // full-width A / a
      {"\xEC\x82\xAC\xEC\xA7\x84", "\xEC\x82\xAC\xEC\xA7\x84", 0},  // 사진
      {"\xEA\xB0\x80", "\xEB\x82\x98", -1},                   // 가 before 나
      {"z", "\xEA\xB0\x80", -1},                              // ASCII before Hangul
      {"\xFF", "\xEA\xB0\x80", 1},                            // a malformed byte after every character
      // Long shared beginnings, and a difference inside a multi-byte character after them.
      {"Source_File_000123.cpp", "source_file_000124.CPP", -1},
      {"Source_File_000123.cpp", "Source_File_000123.cpp", 0},
      {"common_prefix_\xC3\x89", "common_prefix_\xC3\xA9", 0},   // É / é
      {"common_prefix_\xC3\x89", "common_prefix_\xC3\x8A", -1},  // É / Ê
      {"common_prefix_\xC3", "common_prefix_\xC3\xA9", 1},        // cut-off character is malformed
      {"\xD0\x90\xD0\x91\xD0\x92\xD0\x93x", "\xD0\x90\xD0\x91\xD0\x92\xD0\xB3X", 0},  // АБВГx / АБВгX
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareIgnoringCase(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareIgnoringCase(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
  EXPECT_TRUE(SameIgnoringCase("Docs", "DOCS"));
  EXPECT_FALSE(SameIgnoringCase("Docs", "Doc"));
}

}  // namespace
}  // namespace velmor::browser
