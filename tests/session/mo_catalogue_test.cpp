// Reading gettext catalogues without a library: the plural rules languages use, catalogues of
// either byte order, and damaged catalogues refused rather than read past their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/mo_catalogue.h"
#include "app/settings/plural_rule.h"
#include "app/settings/translation.h"
#include "support/test_support.h"

namespace velmor::settings {
namespace {

// The expected vectors match numbers by position. In the rule with n%100!=11, 11 ends in 1 but
// fails that test and is not 2 to 4, so it gets form 2, while 21 and 101 pass it and get form 0.
TEST(PluralRule, PicksTheFormsLanguagesUse) {
  const struct {
    const char* header;
    std::vector<unsigned long> formsFor0To5And11And21And101;
  } cases[] = {
      {"nplurals=2; plural=(n != 1);", {1, 0, 1, 1, 1, 1, 1, 1, 1}},
      {"nplurals=1; plural=0;", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"nplurals=2; plural=n>1;", {0, 0, 1, 1, 1, 1, 1, 1, 1}},
      // Russian, Polish, Czech, Irish, Arabic.
      {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       {2, 0, 1, 1, 1, 2, 2, 0, 0}},
      {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       {2, 0, 1, 1, 1, 2, 2, 2, 2}},
      {"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", {2, 0, 1, 1, 1, 2, 2, 2, 2}},
      {"nplurals=5; plural=n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 :(n>6 && n<11) ? 3 : 4;",
       {4, 0, 1, 2, 2, 2, 4, 4, 4}},
      {"nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;",
       {0, 1, 2, 3, 3, 3, 4, 4, 5}},
      {"nplurals=2; plural=!(n/2*2 == n) + 0*n - 0;", {0, 1, 0, 1, 0, 1, 1, 1, 1}},
  };
  const unsigned long numbers[] = {0, 1, 2, 3, 4, 5, 11, 21, 101};
  for (const auto& c : cases) {
    const auto rule = PluralRule::FromHeader(c.header);
    ASSERT_TRUE(rule) << c.header;
    for (size_t i = 0; i < std::size(numbers); ++i) {
      EXPECT_EQ(rule->FormFor(numbers[i]), c.formsFor0To5And11And21And101[i]) << c.header << " n=" << numbers[i];
    }
  }
  EXPECT_EQ(PluralRule::FromExpression("n % 0")->FormFor(5), 0u) << "a division by zero counts as 0";
  // The strings are empty, end in an operator, leave a parenthesis open or close one never opened,
  // give ? without :, name something other than n, use a lone =, shift, or carry an oversized
  // constant.
  for (const char* bad : {"", "n !", "(n != 1", "n != 1)", "n ? 1", "x", "n = 1", "n << 1", "99999999999 * n"}) {
    EXPECT_FALSE(PluralRule::FromExpression(bad)) << bad;
  }
  EXPECT_FALSE(PluralRule::FromExpression(std::string(5000, '(') + "n" + std::string(5000, ')')))
      << "nesting deeper than any rule is refused, not followed down the stack";
}

// A catalogue's bytes: the header entry and the given entries (msgid, msgstr; NULs separate
// a plural's parts), in the given byte order.
std::string MakeMo(std::vector<std::pair<std::string, std::string>> entries, bool bigEndian) {
  std::string out;
  // The shifts run 24, 16, 8, 0 for big-endian and 0, 8, 16, 24 otherwise, and the char cast keeps
  // each low byte, so 0x950412de is written de 12 04 95 in little-endian order.
  auto word = [&](uint32_t w) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(bigEndian ? w >> (24 - 8 * i) : w >> (8 * i));
  };
  const auto count = static_cast<uint32_t>(entries.size());
  // Seven header words make 28 bytes, and each table row is a length and an offset, 8 bytes; for
  // four entries the tables start at 28 and 60 and the strings at 92.
  const uint32_t originals = 28, translations = originals + 8 * count;
  uint32_t data = translations + 8 * count;
  word(0x950412de), word(0), word(count), word(originals), word(translations), word(0), word(0);
  std::string strings;
  // Strings grows in the same order as the rows, so each offset points at its own text; lengths
  // leave out the appended NUL but count the NULs inside a plural.
  for (int table = 0; table < 2; ++table) {
    for (const auto& e : entries) {
      const std::string& s = table == 0 ? e.first : e.second;
      word(static_cast<uint32_t>(s.size())), word(data + static_cast<uint32_t>(strings.size()));
      strings += s + '\0';
    }
  }
  return out + strings;
}

TEST(MoCatalogue, ReadsEitherByteOrderAndRefusesDamage) {
  using namespace std::string_literals;
  // The empty msgid is the header entry, and its rule picks form 0 for 1, form 1 for 2 and form 2
  // for 7; the s suffix keeps the NULs inside the plural strings.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;\n"},
      {"열기", "Open"},
      {"빈 번역", ""},
      {"파일 %d개\0파일들"s, "%d file\0%d files (two)\0%d files"s},
  };
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const auto catalogue = MoCatalogue::Parse(MakeMo(entries, bigEndian));
    ASSERT_TRUE(catalogue);
    ASSERT_NE(catalogue->Find("열기"), nullptr);
    EXPECT_EQ(*catalogue->Find("열기"), "Open");
    EXPECT_EQ(catalogue->Find("빈 번역"), nullptr) << "an empty translation is none";
    EXPECT_EQ(catalogue->Find("없는 말"), nullptr);
    EXPECT_EQ(*catalogue->FindPlural("파일 %d개", 1), "%d file");
    EXPECT_EQ(*catalogue->FindPlural("파일 %d개", 2), "%d files (two)");
    EXPECT_EQ(*catalogue->FindPlural("파일 %d개", 7), "%d files");
  }

  const std::string good = MakeMo(entries, false);
  std::string pastTheEnd = good;
  // The second original's offset word sits at 40, and byte 43 is its top byte in little-endian
  // order, so the offset becomes at least 0x7f000000.
  pastTheEnd[28 + 8 + 4 + 3] = '\x7f';  // the second original's offset far past the file
  std::string hugeCount = good;
  hugeCount[8 + 3] = '\x7f';
  // 20 bytes end inside the 28-byte header, and the text is 28 bytes long but holds no magic in
  // either order.
  for (const std::string& bad : {pastTheEnd, hugeCount, good.substr(0, 20), std::string("not a catalogue at all......")}) {
    EXPECT_FALSE(MoCatalogue::Parse(bad));
  }
}

// Only de/LC_MESSAGES/velmor.mo exists: de-AT falls back to it, while fr-FR finds no catalogue, so
// the msgid comes back as given.
TEST(MoCatalogue, ALanguageWithoutItsRegionsCatalogueTakesTheLanguagesOwn) {
  const auto folder = test::MakeTempDir("locale");
  std::filesystem::create_directories(folder / "de/LC_MESSAGES");
  test::WriteFile(folder / "de/LC_MESSAGES/velmor.mo", MakeMo({{"열기", "Öffnen"}}, false));
  Translator translator(folder);
  translator.UseLanguage("de-AT");
  EXPECT_EQ(translator.Translate("열기"), "Öffnen");
  translator.UseLanguage("fr-FR");
  EXPECT_EQ(translator.Translate("열기"), "열기");
}

}  // namespace
}  // namespace velmor::settings
