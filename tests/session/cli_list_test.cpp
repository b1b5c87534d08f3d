// velmor-cli l: the listing format, the exit statuses, the password from standard input; --version.
#include <gtest/gtest.h>

#include <regex>

#include "common/program_version.h"
#include "engine/archive_fixtures.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor::test;

namespace {

std::string Cli() { return ShellQuote(BinPath("velmor-cli").string()); }

}  // namespace

TEST(CliList, PrintsOneTabSeparatedLinePerEntryInSortedOrder) {
  const auto out = MakeTempDir("out");
  WriteFile(out / "t.zip", BuildZip({{"b.txt", "hello"}, {"a/", ""}, {"a/c.txt", ""}}));
  std::string text;
  ASSERT_EQ(RunCommand(Cli() + " l " + ShellQuote((out / "t.zip").string()) + " 2>/dev/null", &text), 0);
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", Crc32("hello"));
  EXPECT_EQ(text, "D\t0\t0\t\t0\ta\n"
                  "F\t0\t0\t00000000\t0\ta/c.txt\n"
                  "F\t5\t5\t" + std::string(crc) + "\t0\tb.txt\n");
}

TEST(CliList, CodePageOptionDecodesLegacyNames) {
  const auto out = MakeTempDir("out");
  WriteFile(out / "k.zip", BuildZip({{"\xB0\xA1.txt", "x"}}));
  std::string text;
  ASSERT_EQ(RunCommand(Cli() + " l --cp CP949 " + ShellQuote((out / "k.zip").string()) + " | cut -f6", &text), 0);
  EXPECT_EQ(text, "가.txt\n");
  ASSERT_EQ(RunCommand(Cli() + " l --cp CP437 " + ShellQuote((out / "k.zip").string()) + " | cut -f6", &text), 0);
  EXPECT_NE(text, "가.txt\n");
}

TEST(CliList, EncryptedDirectoryTakesThePasswordFromStandardInput) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"s.txt", "secret"}});
  const auto archive = MakeTempDir("out") / "h.7z";
  Make7z(archive, src, "-pgood -mhe=on");
  std::string text;
  EXPECT_EQ(RunCommand("echo good | " + Cli() + " l --password-stdin " + ShellQuote(archive.string()), &text), 0)
      << text;
  EXPECT_NE(text.find("\ts.txt"), std::string::npos) << text;
  EXPECT_EQ(RunCommand("echo bad | " + Cli() + " l --password-stdin " + ShellQuote(archive.string()), &text), 2);
  EXPECT_NE(text.find("cannot open"), std::string::npos);
}

TEST(CliList, UnopenableFileExitsWithTwoAndAMessage) {
  const auto out = MakeTempDir("out");
  WriteFile(out / "junk.zip", std::string(100, 'j'));
  std::string text;
  EXPECT_EQ(RunCommand(Cli() + " l " + ShellQuote((out / "junk.zip").string()) + " </dev/null", &text), 2);
  EXPECT_NE(text.find("cannot open"), std::string::npos);
  EXPECT_EQ(RunCommand(Cli() + " </dev/null", &text), 64);
}

TEST(CliList, VersionOptionPrintsTheBuildsVersion) {
  std::string text;
  ASSERT_EQ(RunCommand(Cli() + " --version", &text), 0);
  EXPECT_EQ(text, std::string("velmor-cli ") + velmor::common::ProgramVersion() + "\n");
  // The version comes from the build's project(VERSION ...): three numbers.
  EXPECT_TRUE(std::regex_match(velmor::common::ProgramVersion(), std::regex(R"(\d+\.\d+\.\d+)")));
}
