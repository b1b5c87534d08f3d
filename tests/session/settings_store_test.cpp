// The settings file: where it lives, when it reaches the disk, and the keys it keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/ini_file.h"
#include "app/settings/settings_store.h"
#include "support/test_support.h"

namespace velmor::settings {
namespace {

using test::MakeTempDir;

// XDG_CONFIG_HOME must be set for the test run. The default path is that folder plus
// Kestrune/Velmor/Velmor.ini.
TEST(SettingsStore, LivesUnderTheConfigFolderWhichIsCreatedAtOnce) {
  const std::filesystem::path expected =
      std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Kestrune/Velmor/Velmor.ini";
  EXPECT_EQ(SettingsStore::DefaultPath(), expected);
  // Removes the Kestrune folder, so the store below has to create both folders itself.
  std::filesystem::remove_all(expected.parent_path().parent_path());
  {
    // The default store creates the folder at construction, before any value is set. The file
    // itself appears only at destruction.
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
    // Setting a value alone writes nothing, not even the missing folders.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(settings.Language(), "en-US");
  }
  // Destruction wrote the value, creating the missing folders on the way.
  EXPECT_EQ(IniFile(file).ReadString("config", "language"), "en-US");
  {
    SettingsStore settings(file);
    EXPECT_EQ(settings.Language(), "en-US");
    settings.SetLanguage("ko-KR");
    ASSERT_TRUE(settings.Save());
    // Save writes while the store is still alive.
    EXPECT_EQ(IniFile(file).ReadString("config", "language"), "ko-KR");
  }
}

TEST(SettingsStore, UpdateIsWrittenImmediately) {
  const auto file = MakeTempDir() / "Velmor.ini";
  SettingsStore settings(file);
  settings.SetLanguage("en-US");
  // The value is kept as plain text; nothing parses it as a date.
  ASSERT_TRUE(settings.SetUpdate("2024. 3. 1."));
  const IniFile onDisk(file);
  EXPECT_EQ(onDisk.ReadString("config", "update"), "2024. 3. 1.");
  EXPECT_EQ(onDisk.ReadString("config", "language"), "en-US");  // the whole file is written
  EXPECT_EQ(settings.Update(), "2024. 3. 1.");
}

TEST(SettingsStore, RecentDestinationsKeepTheLastTenLatestFirstAndReachTheDiskAtOnce) {
  const auto file = MakeTempDir() / "Velmor.ini";
  {
    SettingsStore settings(file);
    EXPECT_TRUE(settings.RecentDestinations().empty());
    settings.AddRecentDestination("");
    EXPECT_TRUE(settings.RecentDestinations().empty()) << "an empty path is not kept";
    // Adding /d/0 to /d/11 keeps only the ten latest, /d/11 down to /d/2. Adding /d/5 again moves
    // it to the front without growing the list, which gives the order expected below.
    for (int i = 0; i < 12; ++i) settings.AddRecentDestination("/d/" + std::to_string(i));
    settings.AddRecentDestination("/d/5");  // again: moves to the front, not kept twice
    const std::vector<std::string> expected{"/d/5", "/d/11", "/d/10", "/d/9", "/d/8",
                                            "/d/7", "/d/6", "/d/4", "/d/3", "/d/2"};
    EXPECT_EQ(settings.RecentDestinations(), expected);
    // On disk before the store ends, with paths that hold spaces and Hangul as they are.
    settings.AddRecentDestination("/home/u/바탕 화면/out");
    const IniFile onDisk(file);
    // Keys run from dest0, the latest, to dest9. The new front entry pushes /d/2 out, so dest9 is
    // /d/3 and dest10 is never written.
    EXPECT_EQ(onDisk.ReadString("recent", "dest0"), "/home/u/바탕 화면/out");
    EXPECT_EQ(onDisk.ReadString("recent", "dest9"), "/d/3");
    EXPECT_EQ(onDisk.ReadString("recent", "dest10"), "");
  }
  SettingsStore again(file);
  // A new store reads the same list back, still capped at ten.
  EXPECT_EQ(again.RecentDestinations().front(), "/home/u/바탕 화면/out");
  EXPECT_EQ(again.RecentDestinations().size(), 10u);
}

TEST(SettingsStore, CodePageDefaultsToAutoAndAcceptsOnlyKnownPages) {
  const auto file = MakeTempDir() / "Velmor.ini";
  {
    SettingsStore settings(file);
    EXPECT_EQ(settings.CodePage(), "auto");
    EXPECT_TRUE(settings.SetCodePage("cp949"));
    // The input matches without regard to case and is stored in its canonical spelling: "cp949"
    // becomes "CP949" and "BIG5" becomes "Big5".
    EXPECT_EQ(settings.CodePage(), "CP949");
    EXPECT_TRUE(settings.SetCodePage("BIG5"));
    EXPECT_EQ(settings.CodePage(), "Big5");
    // An unknown page is refused, and the previous value stays.
    EXPECT_FALSE(settings.SetCodePage("KOI8-R"));
    EXPECT_EQ(settings.CodePage(), "Big5");
    EXPECT_EQ(SettingsStore::KnownCodePages().size(), 7u);
  }
  // The accepted value was written at destruction.
  EXPECT_EQ(SettingsStore(file).CodePage(), "Big5");

  IniFile edited(file);
  // A hand-edited unknown page is read back as "auto", not kept.
  edited.WriteString("config", "codepage", "EBCDIC");
  ASSERT_TRUE(edited.UpdateFile());
  EXPECT_EQ(SettingsStore(file).CodePage(), "auto");
}

}  // namespace
}  // namespace velmor::settings
