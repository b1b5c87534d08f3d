// velmor-cli, and with it the file manager menu's preview (which runs `velmor-cli l --names`),
// only reads the settings file: no command writes, replaces or creates it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/archive_fixtures.h"
#include "support/file_stamp.h"
#include "support/test_support.h"

using namespace velmor::test;

namespace {

std::string Cli() { return ShellQuote(BinPath("velmor-cli").string()); }
std::string Q(const std::filesystem::path& p) { return ShellQuote(p.string()); }

std::filesystem::path SettingsFile() {
  return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Kestrune/Velmor/Velmor.ini";
}

}  // namespace

TEST(CliSettings, NoCommandWritesTheSettingsFile) {
  const auto dir = MakeTempDir("w");
  MakeTree(dir / "in", {{"a.txt", "alpha"}, {"docs/b.txt", "beta"}});
  const auto zip = dir / "t.zip";
  std::string out;
  ASSERT_EQ(RunCommand(Cli() + " a " + Q(zip) + " " + Q(dir / "in/a.txt") + " " + Q(dir / "in/docs"), &out), 0) << out;

  const struct {
    const char* name;
    std::string arguments;
  } commands[] = {
      {"list", "l " + Q(zip)},
      {"the menu's preview", "l --names 6 " + Q(zip)},
      {"test", "t " + Q(zip)},
      {"extract", "x " + Q(zip) + " " + Q(dir / "out")},
      {"add", "a " + Q(zip) + " " + Q(dir / "in/a.txt")},
      {"delete", "d " + Q(zip) + " a.txt"},
      {"create", "a " + Q(dir / "new.7z") + " " + Q(dir / "in/docs")},
  };
  // A language without a catalogue, which the program would rewrite as en-US, a comment and a
  // section of someone else's: all of it must stay.
  const std::string kept = "; mine\n[config]\nlanguage=ja-JP\ncodepage=CP949\n[elsewhere]\nx = 1\n";
  const auto file = SettingsFile();
  std::filesystem::create_directories(file.parent_path());
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    WriteFile(file, kept);
    AgeFile(file);
    const FileStamp before = StampOf(file);
    EXPECT_EQ(RunCommand(Cli() + " " + c.arguments + " 2>&1", &out), 0) << out;
    EXPECT_EQ(StampOf(file), before);
    EXPECT_EQ(ReadFile(file), kept);
  }

  // Without a settings file, none is made (nor its folder).
  std::filesystem::remove_all(file.parent_path().parent_path());
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    RunCommand(Cli() + " " + c.arguments + " 2>&1", &out);
    EXPECT_FALSE(std::filesystem::exists(file.parent_path().parent_path()));
  }
}
