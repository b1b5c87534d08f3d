// Choosing the interface language: the fallback to English when a language has no usable
// catalogue, the start-up rule for command-line arguments, the system's language, and the
// "language" key that records the outcome.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/ini_file.h"
#include "app/settings/language.h"
#include "app/settings/language_code.h"
#include "support/test_support.h"

namespace velmor::settings {
namespace {

// VELMOR_BIN_DIR comes from the build; the catalogues it compiles sit in its locale folder.
const std::filesystem::path kBuiltCatalogues = std::filesystem::path(VELMOR_BIN_DIR) / "locale";

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnvironment {
 public:
  // For each of the four variables, the current value (or its absence) is saved before the
  // variable is set or unset, and a null argument means unset. The saved state lets the destructor
  // restore it exactly.
  LocaleEnvironment(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
    const char* values[] = {language, lcAll, lcMessages, lang};
    for (size_t i = 0; i < kNames.size(); ++i) {
      const char* old = std::getenv(kNames[i]);
      saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
      if (values[i]) setenv(kNames[i], values[i], 1);
      else unsetenv(kNames[i]);
    }
  }
  // A saved value is set back, and a variable that was absent is unset again, so later tests see
  // the environment unchanged.
  ~LocaleEnvironment() {
    for (size_t i = 0; i < kNames.size(); ++i) {
      if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
      else unsetenv(kNames[i]);
    }
  }
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

 private:
  // The order matches the constructor's parameters, which are paired with these names by index.
  static constexpr std::array<const char*, 4> kNames = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::array<std::optional<std::string>, 4> saved_;
};

// Writes a settings file holding only config/language, so each case starts from a known key.
// EXPECT is used because gtest's ASSERT macros need a void function.
std::filesystem::path SettingsFileWithLanguage(const std::string& language) {
  const auto file = test::MakeTempDir() / "Velmor.ini";
  IniFile ini(file);
  ini.WriteString("config", "language", language);
  EXPECT_TRUE(ini.UpdateFile());
  return file;
}

TEST(Language, StartupFollowsTheKeyOrALanguageArgument) {
  // Only LANG is set, to Korean, which decides the outcome when the key is empty.
  const LocaleEnvironment env(nullptr, nullptr, nullptr, "ko_KR.UTF-8");
  // Only an en-US catalogue is built, and Korean needs none, so a ja-JP key falls back to English.
  // A language argument counts only when there are at least two arguments; a single one leaves the
  // choice to the key. A malformed key also falls back to English.
  const struct {
    const char* name;
    const char* key;
    std::vector<std::string> arguments;
    const char* expected;
  } cases[] = {
      {"key without catalogue falls back to English", "ja-JP", {}, "en-US"},
      {"archive and language argument", "ko-KR", {"/home/u/a.zip", "en_US"}, "en-US"},
      {"language argument compared without case", "ko-KR", {"/home/u/a.zip", "EN_us"}, "en-US"},
      {"single language argument: the key decides", "ko-KR", {"en_US"}, "ko-KR"},
      {"arguments naming no catalogue: the key decides", "ko-KR", {"a.zip", "ja_JP"}, "ko-KR"},
      {"key with underscore and odd case", "KO_kr", {}, "ko-KR"},
      {"key in English", "en-US", {}, "en-US"},
      {"empty key: the system's language", "", {}, "ko-KR"},
      {"malformed key", "../../etc", {}, "en-US"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = SettingsFileWithLanguage(c.key);
    {
      SettingsStore settings(file);
      Translator translator(kBuiltCatalogues);
      // The returned code must also be the translator's language and the store's value.
      EXPECT_EQ(ApplyStartupLanguage(translator, settings, c.arguments), c.expected);
      EXPECT_EQ(translator.Language(), c.expected);
      EXPECT_EQ(settings.Language(), c.expected);
    }
    EXPECT_EQ(IniFile(file).ReadString("config", "language"), c.expected);  // written at the end
  }
}

TEST(Language, StartupInEnglishTranslatesAndJapaneseKeyIsRewritten) {
  const auto file = SettingsFileWithLanguage("ja-JP");
  SettingsStore settings(file);
  Translator translator(kBuiltCatalogues);
  // The scope makes this translator the current one, which _T uses.
  const CurrentTranslatorScope scope(translator);
  ApplyStartupLanguage(translator, settings, {});
  // After the fallback, the Korean source text maps to its English catalogue entry.
  EXPECT_EQ(_T("새로압축하기(&N)"), "&New Archive...");
  ASSERT_TRUE(settings.Save());
  EXPECT_EQ(IniFile(file).ReadString("config", "language"), "en-US");
}

TEST(Language, EmptyValueMeansTheSystemLanguage) {
  // LANGUAGE is consulted before LC_ALL, and both before LANG. A system language with no
  // catalogue, "C", or no variables at all all give English.
  const struct {
    const char* language;
    const char* lcAll;
    const char* lang;
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, "ko_KR.UTF-8", "ko-KR"},
      {nullptr, nullptr, "en_US.UTF-8", "en-US"},
      {"en_US:ko", nullptr, "ko_KR.UTF-8", "en-US"},  // LANGUAGE first, its first entry
      {"ko", nullptr, "en_US.UTF-8", "ko-KR"},        // a bare language gets its likely region
      {nullptr, "ko_KR.UTF-8", "en_US.UTF-8", "ko-KR"},
      {nullptr, nullptr, "de_DE.UTF-8", "en-US"},  // no German catalogue
      {nullptr, nullptr, "C", "en-US"},
      {nullptr, nullptr, nullptr, "en-US"},
  };
  for (const auto& c : cases) {
    // Each case is traced as three variables, with "-" for one that is unset.
    SCOPED_TRACE(std::string(c.language ? c.language : "-") + " " + (c.lcAll ? c.lcAll : "-") + " " +
                 (c.lang ? c.lang : "-"));
    const LocaleEnvironment env(c.language, c.lcAll, nullptr, c.lang);
    SettingsStore settings(test::MakeTempDir() / "Velmor.ini");
    Translator translator(kBuiltCatalogues);
    // An empty code asks for the system's language, and the result is also stored.
    EXPECT_EQ(SetLanguage(translator, settings, ""), c.expected);
    EXPECT_EQ(settings.Language(), c.expected);
  }
}

TEST(Language, AnyCatalogueThatTranslatesTheProgramNameIsKept) {
  const auto folder = test::MakeTempDir("locale");
  // Japanese: a catalogue with "Velmor" in it (the English one under another name).
  std::filesystem::create_directories(folder / "ja_JP/LC_MESSAGES");
  // The English catalogue copied under ja_JP counts as a usable Japanese one because it translates
  // "Velmor".
  std::filesystem::copy_file(kBuiltCatalogues / "en_US/LC_MESSAGES/velmor.mo", folder / "ja_JP/LC_MESSAGES/velmor.mo");
  std::filesystem::create_directories(folder / "en_US/LC_MESSAGES");
  std::filesystem::copy_file(kBuiltCatalogues / "en_US/LC_MESSAGES/velmor.mo", folder / "en_US/LC_MESSAGES/velmor.mo");
  // German: a catalogue that lacks "Velmor", so it counts as missing.
  const auto po = folder / "de.po";
  // This .po has only a header and one entry, with no "Velmor" entry.
  test::WriteFile(po,
                  "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                  "msgid \"취소\"\nmsgstr \"Abbrechen\"\n");
  std::filesystem::create_directories(folder / "de_DE/LC_MESSAGES");
  std::string output;
  // msgfmt must be on PATH. Its output is captured so a failure shows it.
  ASSERT_EQ(test::RunCommand("msgfmt -o " + test::ShellQuote((folder / "de_DE/LC_MESSAGES/velmor.mo").string()) + " " +
                                 test::ShellQuote(po.string()),
                             &output),
            0)
      << output;

  SettingsStore settings(test::MakeTempDir() / "Velmor.ini");
  Translator translator(folder);
  // The underscore form comes back normalized as ja-JP.
  EXPECT_EQ(SetLanguage(translator, settings, "ja_JP"), "ja-JP");
  // The German catalogue lacks "Velmor", so the choice falls back to en-US and the store records
  // en-US.
  EXPECT_EQ(SetLanguage(translator, settings, "de-DE"), "en-US");
  EXPECT_EQ(settings.Language(), "en-US");

  // At start-up the first argument that names a catalogue wins.
  const std::vector<std::string> arguments = {"a.zip", "fr_FR", "ja_JP", "en_US"};
  // a.zip and fr_FR name no catalogue, and ja_JP is the first that does, so the en_US after it is
  // not used.
  EXPECT_EQ(ApplyStartupLanguage(translator, settings, arguments), "ja-JP");
}

TEST(LanguageCode, NormalizesAsTheSettingsWriteIt) {
  // Normalization replaces "_" with "-", lowercases the language and uppercases the region, drops
  // anything after "." or "@", keeps a script such as "Hant" in title case, and trims spaces.
  EXPECT_EQ(NormalizeLanguageCode("en_us.UTF-8"), "en-US");
  EXPECT_EQ(NormalizeLanguageCode("KO-kr"), "ko-KR");
  EXPECT_EQ(NormalizeLanguageCode("de_DE@euro"), "de-DE");
  EXPECT_EQ(NormalizeLanguageCode("zh_Hant_TW"), "zh-Hant-TW");
  EXPECT_EQ(NormalizeLanguageCode(" ja "), "ja");
  EXPECT_TRUE(IsWellFormedLanguageCode("zh-Hant-TW"));
  // An empty code, a trailing "-" and path characters are not well formed.
  EXPECT_FALSE(IsWellFormedLanguageCode(""));
  EXPECT_FALSE(IsWellFormedLanguageCode("en-"));
  EXPECT_FALSE(IsWellFormedLanguageCode("/etc"));
}

}  // namespace
}  // namespace velmor::settings
