// The settings file: where it lives, when it reaches the disk, and the keys it keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/settings/ini_file.h"
#include "app/settings/settings_store.h"
#include "support/test_support.h"

namespace velmor::settings {
namespace {

using test::MakeTempDir;

TEST(SettingsStore, LivesUnderTheConfigFolderWhichIsCreatedAtOnce) {
  const std::filesystem::path expected =
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Kestrune/Velmor/Velmor.ini";
  EXPECT_EQ(SettingsStore::DefaultPath(), expected);
  std::filesystem::remove_all(expected.parent_path().parent_path());
  {
    const SettingsStore settings;
    EXPECT_EQ(settings.FilePath(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected.parent_path()));
    EXPECT_EQ(settings.Language(), "");  // no file yet: the system's language
    EXPECT_EQ(settings.Update(), "");
  }
  EXPECT_TRUE(std::filesystem::exists(expected));  // written at destruction
}

TEST(SettingsStore, LanguageReachesTheDiskAtSaveOrDestructionOnly) {
  const auto file = MakeTempDir() / "Kestrune/Velmor/Velmor.ini";
  {
    SettingsStore settings(file);
    settings.SetLanguage("en-US");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(settings.Language(), "en-US");
  }
  EXPECT_EQ(IniFile(file).ReadString("config", "language"), "en-US");
  {
    SettingsStore settings(file);
    EXPECT_EQ(settings.Language(), "en-US");
    settings.SetLanguage("ko-KR");
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(IniFile(file).ReadString("config", "language"), "ko-KR");
  }
}

TEST(SettingsStore, UpdateIsWrittenImmediately) {
  const auto file = MakeTempDir() / "Velmor.ini";
  SettingsStore settings(file);
  settings.SetLanguage("en-US");
  ASSERT_TRUE(settings.SetUpdate("2024. 3. 1."));
  const IniFile onDisk(file);
  EXPECT_EQ(onDisk.ReadString("config", "update"), "2024. 3. 1.");
  EXPECT_EQ(onDisk.ReadString("config", "language"), "en-US");  // the whole file is written
  EXPECT_EQ(settings.Update(), "2024. 3. 1.");
}

TEST(SettingsStore, CodePageDefaultsToAutoAndAcceptsOnlyKnownPages) {
  const auto file = MakeTempDir() / "Velmor.ini";
  {
    SettingsStore settings(file);
    EXPECT_EQ(settings.CodePage(), "auto");
    EXPECT_TRUE(settings.SetCodePage("cp949"));
    EXPECT_EQ(settings.CodePage(), "CP949");
    EXPECT_TRUE(settings.SetCodePage("BIG5"));
    EXPECT_EQ(settings.CodePage(), "Big5");
    EXPECT_FALSE(settings.SetCodePage("KOI8-R"));
    EXPECT_EQ(settings.CodePage(), "Big5");
    EXPECT_EQ(SettingsStore::KnownCodePages().size(), 7u);
  }
  EXPECT_EQ(SettingsStore(file).CodePage(), "Big5");

  IniFile edited(file);
  edited.WriteString("config", "codepage", "EBCDIC");
  ASSERT_TRUE(edited.UpdateFile());
  EXPECT_EQ(SettingsStore(file).CodePage(), "auto");
}

}  // namespace
}  // namespace velmor::settings
