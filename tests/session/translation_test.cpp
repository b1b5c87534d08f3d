// Translation through the catalogues that the build compiles into <program folder>/locale:
// the Korean source texts, the English catalogue with its plural forms, the list of
// languages and the display names of codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/language_names.h"
#include "app/settings/translation.h"
#include "support/test_support.h"

namespace velmor::settings {
namespace {

// The catalogues the build compiled into its locale folder.
const std::filesystem::path kBuiltCatalogues = std::filesystem::path(VELMOR_BIN_DIR) / "locale";

// A source text with a %d placeholder, passed as both singular and plural for the plural lookups.
constexpr const char* kSelected = "%d개 선택되었습니다.";

// Runs with no translator installed. _T returns its source text, and _TEXT picks the first text
// when n is 1 and the second otherwise.
TEST(Translation, WithoutATranslatorEveryTextIsItself) {
  ASSERT_EQ(CurrentTranslator(), nullptr);
  EXPECT_EQ(_T("압축풀기"), "압축풀기");
  EXPECT_EQ(_TEXT("파일 하나", "파일 여럿", 1), "파일 하나");
  EXPECT_EQ(_TEXT("파일 하나", "파일 여럿", 5), "파일 여럿");
}

TEST(Translation, KoreanNeedsNoCatalogue) {
  // Korean is the source language, so UseLanguage accepts it with no ko_KR catalogue and
  // HasTranslation is false.
  Translator translator(kBuiltCatalogues);
  EXPECT_EQ(translator.UseLanguage("ko-KR"), "ko-KR");
  const CurrentTranslatorScope scope(translator);
  EXPECT_FALSE(translator.HasTranslation("Velmor"));
  EXPECT_EQ(_T("압축풀기(&X)"), "압축풀기(&X)");
  EXPECT_EQ(_TEXT(kSelected, kSelected, 3), kSelected);
}

TEST(Translation, EnglishCatalogueTranslatesTextsAndPluralForms) {
  Translator translator(kBuiltCatalogues);
  EXPECT_EQ(translator.UseLanguage("en_US"), "en-US");
  const CurrentTranslatorScope scope(translator);
  EXPECT_TRUE(translator.HasTranslation("Velmor"));
  EXPECT_EQ(_T("Velmor"), "Velmor");
  EXPECT_EQ(_T("압축풀기"), "Extract");
  EXPECT_EQ(_T("압축풀기(&X)"), "E&xtract...");
  EXPECT_EQ(_T("정말로 종료하시겠습니까?"), "Are you sure you want to quit?");
  // A text missing from the catalogue comes back as its source.
  EXPECT_EQ(_T("사전에 없는 문장"), "사전에 없는 문장");

  // The catalogue's plural rule picks the singular for 1 and the plural form for 2 and 0.
  EXPECT_EQ(_TEXT(kSelected, kSelected, 1), "%d item selected");
  EXPECT_EQ(_TEXT(kSelected, kSelected, 2), "%d items selected");
  EXPECT_EQ(_TEXT(kSelected, kSelected, 0), "%d items selected");
  // A catalogue entry may give one text for every count.
  EXPECT_EQ(_TEXT("총파일 : %d 개", "총파일 : %d 개", 7), "Total files: %d");
  EXPECT_EQ(_TEXT("폴더 : %d", "폴더 : %d", 1), "Folders: %d");
}

TEST(Translation, SwitchingLanguageTakesEffectAtOnceAndScopesNest) {
  Translator english(kBuiltCatalogues);
  english.UseLanguage("en-US");
  {
    const CurrentTranslatorScope outer(english);
    EXPECT_EQ(_T("취소"), "Cancel");
    Translator korean(kBuiltCatalogues);
    korean.UseLanguage("ko-KR");
    {
      // The inner scope overrides the outer one; when it ends, the English translator is current
      // again.
      const CurrentTranslatorScope inner(korean);
      EXPECT_EQ(_T("취소"), "취소");
    }
    EXPECT_EQ(_T("취소"), "Cancel");
    // Changing the current translator's language affects the very next _T, with no new scope
    // needed.
    english.UseLanguage("ko-KR");
    EXPECT_EQ(_T("취소"), "취소");
    EXPECT_EQ(english.Language(), "ko-KR");
  }
  // Once every scope has ended, no translator is current.
  EXPECT_EQ(CurrentTranslator(), nullptr);
}

TEST(Translation, AWorkerReadsWholeTranslationsWhileTheLanguageSwitches) {
  Translator translator(kBuiltCatalogues);
  translator.UseLanguage("en-US");
  const CurrentTranslatorScope scope(translator);
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  // The worker reads the same text again and again while the main thread switches languages. Every
  // read must be a whole string in one of the two languages, never a mix.
  std::thread worker([&] {
    while (!stop.load()) {
      const std::string text = _T("취소");
      if (text != "Cancel" && text != "취소") ++wrong;
    }
  });
  // Odd i selects en-US and even i selects ko-KR, so the last switch, at i = 39, leaves English.
  for (int i = 0; i < 40; ++i) translator.UseLanguage(i % 2 ? "en-US" : "ko-KR");
  stop = true;
  worker.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(Translation, ListOfLanguagesNamesEachFolderWithACatalogue) {
  // The built folder holds only the English catalogue. Korean needs none, so it is not listed.
  EXPECT_EQ(Translator(kBuiltCatalogues).ListOfLanguages(), std::vector<std::string>{"en-US"});

  const auto folder = test::MakeTempDir("locale");
  const auto mo = kBuiltCatalogues / "en_US/LC_MESSAGES/velmor.mo";
  for (const char* lang : {"ja_JP", "de_DE"}) {
    std::filesystem::create_directories(folder / lang / "LC_MESSAGES");
    std::filesystem::copy_file(mo, folder / lang / "LC_MESSAGES/velmor.mo");
  }
  std::filesystem::create_directories(folder / "fr_FR/LC_MESSAGES");           // no catalogue
  test::WriteFile(folder / "it_IT/LC_MESSAGES/other.mo", "");                   // another domain
  test::WriteFile(folder / "README", "not a language");
  // Only folders holding LC_MESSAGES/velmor.mo are listed, sorted and in hyphen form. fr_FR
  // (empty), it_IT (another domain) and the README file are left out.
  EXPECT_EQ(Translator(folder).ListOfLanguages(), (std::vector<std::string>{"de-DE", "ja-JP"}));
  // A missing folder gives an empty list.
  EXPECT_TRUE(Translator(folder / "missing").ListOfLanguages().empty());
}

TEST(Translation, ISO2LanguageGivesTheEnglishNameOrTheCodeItself) {
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"ko-KR", "Korean"}, {"en-US", "English"}, {"en_US", "English"}, {"ja-JP", "Japanese"},
      {"de", "German"},    {"xx-YY", "xx-YY"},   {"ko-QQ", "ko-QQ"},   {"Klingon", "Klingon"},
      {"", ""},            {"../ko", "../ko"},
  };
  for (const auto& c : cases) {
    // Known codes, whether written with "_", with "-" or as a bare language, give the English
    // name. An unknown language, or a known language with an unknown region such as ko-QQ, comes
    // back unchanged.
    EXPECT_EQ(ISO2Language(c.code), c.expected) << c.code;
  }
}

}  // namespace
}  // namespace velmor::settings
