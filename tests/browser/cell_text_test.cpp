#include "app/browser/cell_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmor::browser {
namespace {

TEST(CellText, NamesShowTheirControlCharactersVisibly) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"한글 \\ back\\slash.txt", "한글 \\ back\\slash.txt"},  // nothing hidden: unchanged
      {"real.txt\nF\t999", "real.txt<U+000A>F<U+0009>999"},
      {"a\rb\x01" "c\x7F", "a<U+000D>b<U+0001>c<U+007F>"},
      {"next\xC2\x85line", "next<U+0085>line"},               // C1
      {"gpj\xE2\x80\xAE.exe", "gpj<U+202E>.exe"},          // right-to-left override
      {"para\xE2\x80\xA9graph", "para<U+2029>graph"},      // paragraph separator
      {"\xC2\xA9 \xE2\x80\x94 ok", "\xC2\xA9 \xE2\x80\x94 ok"},  // (c) and an em dash stay
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(VisibleName(name), shown) << name;
}

TEST(CellText, SizesGroupThousandsWithTheGivenSeparator) {
  struct Case {
    int64_t value;
    std::string_view separator;
    std::string expected;
  };
  const Case cases[] = {
      {0, ",", "0"},
      {999, ",", "999"},
      {1000, ",", "1,000"},
      {1234567, ",", "1,234,567"},
      {-1234, ",", "-1,234"},
      {-999, ",", "-999"},
      {1234567, ".", "1.234.567"},
      {1234567, "\xE2\x80\xAF", "1\xE2\x80\xAF" "234\xE2\x80\xAF" "567"},  // narrow no-break space
      {std::numeric_limits<int64_t>::max(), ",", "9,223,372,036,854,775,807"},
      {std::numeric_limits<int64_t>::min(), ",", "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatThousands(c.value, c.separator), c.expected) << c.value;
  EXPECT_EQ(FormatThousands(1234567), "1,234,567");
}

TEST(CellText, RatioTruncatesTowardZeroAndIsZeroWhenASizeIsZero) {
  struct Case {
    int64_t size;
    int64_t packed;
    std::string expected;
  };
  const Case cases[] = {
      {1000, 1200, "-20%"},  // packed larger: negative
      {0, 0, "0%"},
      {0, 50, "0%"},
      {50, 0, "0%"},       // stored without packed size
      {1000, 1000, "0%"},
      {3, 1, "66%"},       // 66.6 truncated
      {3, 5, "-66%"},      // -66.6 truncated toward zero, not -67
      {1000, 1, "99%"},
      {7, 1000, "-14185%"},
  };
  for (const Case& c : cases) EXPECT_EQ(RatioText(c.size, c.packed), c.expected) << c.size << "/" << c.packed;
  // Sizes near the 64-bit limit wrap as machine arithmetic does (the sanitizer build stops on
  // signed overflow): (2^63 - 2) * 100 wraps to -200, and -200 / (2^63 - 1) is 0.
  EXPECT_EQ(RatioPercent(std::numeric_limits<int64_t>::max(), 1), 0);
  EXPECT_EQ(RatioPercent(-1, std::numeric_limits<int64_t>::max()), 0);
}

TEST(CellText, EncryptedFolderPartAndCrc) {
  EXPECT_EQ(EncryptedText(true), "True");
  EXPECT_EQ(EncryptedText(false), "False");

  EXPECT_EQ(FolderPartOf("docs/img/a.png"), "docs/img");
  EXPECT_EQ(FolderPartOf("a.txt"), "");
  EXPECT_EQ(FolderPartOf("docs/"), "docs");

  EXPECT_EQ(CrcText(true, 0x0000ABCDu), "0000ABCD");
  EXPECT_EQ(CrcText(true, 0xDEADBEEFu), "DEADBEEF");
  EXPECT_EQ(CrcText(true, 0), "00000000");
  EXPECT_EQ(CrcText(false, 0xDEADBEEFu), "");
}

TEST(CellText, SizeToTextUsesPowersOf1024AndTruncates) {
  struct Case {
    int64_t bytes;
    std::string expected;
  };
  const Case cases[] = {
      {0, "0B"},
      {1023, "1023B"},
      {1024, "1KB"},
      {1536, "1KB"},
      {1048575, "1023KB"},
      {1048576, "1MB"},
      {5000000, "4MB"},
      {1073741823, "1023MB"},
      {1073741824, "1GB"},
      {5368709120, "5GB"},
      {-5, "-5B"},
      {-5000000, "-5000000B"},  // every negative value stays in bytes
      {std::numeric_limits<int64_t>::max(), "8589934591GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(SizeToText(c.bytes), c.expected) << c.bytes;
  EXPECT_EQ(SizePanelText(1024), "1KB    ");
}

}  // namespace
}  // namespace velmor::browser
