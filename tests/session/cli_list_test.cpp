// velmor-cli l: the listing format, the exit statuses, the password from standard input; --version.
#include <gtest/gtest.h>

#include <regex>

#include "common/program_version.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "common/text_controls.h"
#include "engine/archive_fixtures.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor::test;

namespace {

// Same quoting helper as in the extraction tests.
std::string Cli() { return ShellQuote(BinPath("velmor-cli").string()); }

}  // namespace

TEST(CliList, PrintsOneTabSeparatedLinePerEntryInSortedOrder) {
  const auto out = MakeTempDir("out");
  // Entries are given out of order, with a folder entry written with a trailing slash.
  WriteFile(out / "t.zip", BuildZip({{"b.txt", "hello"}, {"a/", ""}, {"a/c.txt", ""}}));
  std::string text;
  ASSERT_EQ(RunCommand(Cli() + " l " + ShellQuote((out / "t.zip").string()) + " 2>/dev/null", &text), 0);
  char crc[16];
  // The CRC column holds eight uppercase hex digits. The buffer of 16 leaves room for them and the
  // terminating zero.
  std::snprintf(crc, sizeof crc, "%08X", Crc32("hello"));
  // Output is sorted by name. The folder shows as kind D without its slash, and the empty file's
  // CRC is all zeros.
  EXPECT_EQ(text, "D\t0\t0\t\t0\ta\n"
                  "F\t0\t0\t00000000\t0\ta/c.txt\n"
                  "F\t5\t5\t" + std::string(crc) + "\t0\tb.txt\n");
}

TEST(CliList, CodePageOptionDecodesLegacyNames) {
  const auto out = MakeTempDir("out");
  WriteFile(out / "k.zip", BuildZip({{"\xB0\xA1.txt", "x"}}));
  std::string text;
  // cut -f6 keeps only the name column. The same bytes give a different name under CP437.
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
  // With the wrong password the names cannot be read, so opening fails with status 2 and says
  // "cannot open".
  EXPECT_EQ(RunCommand("echo bad | " + Cli() + " l --password-stdin " + ShellQuote(archive.string()), &text), 2);
  EXPECT_NE(text.find("cannot open"), std::string::npos);
}

TEST(CliList, UnopenableFileExitsWithTwoAndAMessage) {
  const auto out = MakeTempDir("out");
  WriteFile(out / "junk.zip", std::string(100, 'j'));
  // The link points to gone.zip, which is never written.
  std::filesystem::create_symlink(out / "gone.zip", out / "dangling.zip");
  // Each case names the text the error must contain and text it must not contain. A dangling link,
  // for example, must read as missing, not as a bad format.
  const struct {
    const char* name;
    const char* says;
    const char* neverSays;
  } cases[] = {
      {"junk.zip", "unknown format or damaged", "no such file"},
      {"missing.zip", ": no such file", "unknown format"},
      {"dangling.zip", ": no such file", "unknown format"},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(RunCommand(Cli() + " l " + ShellQuote((out / c.name).string()) + " </dev/null", &text), 2) << c.name;
    EXPECT_NE(text.find("cannot open"), std::string::npos) << c.name;
    EXPECT_NE(text.find(c.says), std::string::npos) << c.name << ": " << text;
    EXPECT_EQ(text.find(c.neverSays), std::string::npos) << c.name << ": " << text;
  }
  std::string text;
  // Running with no command at all gives status 64.
  EXPECT_EQ(RunCommand(Cli() + " </dev/null", &text), 64);
}

TEST(CliList, VersionOptionPrintsTheBuildsVersion) {
  std::string text;
  ASSERT_EQ(RunCommand(Cli() + " --version", &text), 0);
  EXPECT_EQ(text, std::string("velmor-cli ") + velmor::common::ProgramVersion() + "\n");
  // The version comes from the build's project(VERSION ...): three numbers.
  EXPECT_TRUE(std::regex_match(velmor::common::ProgramVersion(), std::regex(R"(\d+\.\d+\.\d+)")));
}

TEST(CliList, AutoCodePageReadsLegacyNamesInAnyLocale) {
  const auto out = MakeTempDir("out");
  // "가.txt" and "똠.txt" (a syllable outside EUC-KR) in CP949, without the UTF-8 flag.
  WriteFile(out / "k.zip", BuildZip({{"\xB0\xA1.txt", "x"}, {"\x8C\x63.txt", "y"}}));
  // An English interface: the names alone must say that they are Korean.
  const auto settings = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Kestrune/Velmor/Velmor.ini";
  // With the interface language set to English, neither the language nor the locale can point to
  // Korean.
  WriteFile(settings, "[config]\nlanguage=en-US\n");
  for (const char* lang : {"ko_KR.UTF-8", "C.UTF-8", "en_US.UTF-8", "C"}) {
    SCOPED_TRACE(lang);
    std::string text;
    // LC_ALL is cleared so that LANG alone sets the locale of each run.
    ASSERT_EQ(RunCommand(std::string("LANG=") + lang + " LC_ALL= " + Cli() + " l " +
                             ShellQuote((out / "k.zip").string()) + " | cut -f6",
                         &text),
              0);
    EXPECT_EQ(text, "가.txt\n똠.txt\n");
  }
  // Removes the settings file so later tests do not read this language setting.
  std::filesystem::remove(settings);
}

TEST(CliList, EscapingIsReversibleAndLeavesOtherTextAlone) {
  // Each pair is input, then expected output. The second case shows that doubling the backslash
  // keeps a literal backslash-n distinct from an escaped line feed. Control and direction bytes
  // become \xHH in uppercase, byte by byte, and the Hangul text passes through unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"plain 한글.txt", "plain 한글.txt"},
      {"back\\slash\\n", "back\\\\slash\\\\n"},  // a literal backslash-n stays tellable
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"\x01\x7F", "\\x01\\x7F"},
      {"c1\xC2\x85", "c1\\xC2\\x85"},
      {"\xE2\x80\xAE\xE2\x80\xA8", "\\xE2\\x80\\xAE\\xE2\\x80\\xA8"},  // U+202E, U+2028
  };
  for (const auto& [name, escaped] : cases) EXPECT_EQ(velmor::common::EscapeControls(name), escaped) << name;
}

// A name holding a line feed and tabs must not forge a second entry or shift the columns.
TEST(CliList, ControlCharactersInNamesAreEscapedAndEachEntryStaysOneLine) {
  // The name imitates a complete second listing line after a line feed.
  const std::string forged = "real.txt\nF\t999\t1\tDEADBEEF\t0\t/etc/passwd";
  const auto out = MakeTempDir("out");
  WriteFile(out / "c.zip", BuildZip({{forged, "a"},
                                     {"bell\x07.txt", "c"},
                                     {"gpj\xE2\x80\xAE.exe", "d", true}}));  // U+202E turns text around
  const std::string zip = ShellQuote((out / "c.zip").string());
  std::string text;
  ASSERT_EQ(RunCommand(Cli() + " l " + zip + " | cut -f6", &text), 0);
  // Sorted by name, each forged name stays on one line, with its line feed and tabs escaped.
  EXPECT_EQ(text, "bell\\x07.txt\n"
                  "gpj\\xE2\\x80\\xAE.exe\n"
                  "real.txt\\nF\\t999\\t1\\tDEADBEEF\\t0\\t/etc/passwd\n");
  // awk counts the fields of each line, and sort -u leaves one line per distinct count.
  ASSERT_EQ(RunCommand(Cli() + " l " + zip + " | awk -F'\\t' '{ print NF }' | sort -u", &text), 0);
  EXPECT_EQ(text, "6\n") << "every line has exactly six fields";

  // The test command also prints one line per entry: three entries, three lines.
  ASSERT_EQ(RunCommand(Cli() + " t " + zip + " | wc -l", &text), 0);
  EXPECT_EQ(std::stoi(text), 3);
  const auto dest = MakeTempDir("dest");
  // Its standard error is dropped and its status is not checked. Only the line count and the
  // escaped name on standard output matter here.
  RunCommand("(" + Cli() + " x --overwrite " + zip + " " + ShellQuote(dest.string()) + " 2>/dev/null)", &text);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
  EXPECT_NE(text.find("real.txt\\nF\\t999"), std::string::npos) << text;
}

TEST(CliList, NamesOptionPrintsTheFirstFilesInArchiveOrder) {
  const auto out = MakeTempDir("out");
  WriteFile(out / "n.zip", BuildZip({{"z/", ""}, {"z/b.txt", "1"}, {"a.txt", "2"}, {"line\nbreak.txt", "3"}, {"c.txt", "4"}}));
  const std::string zip = ShellQuote((out / "n.zip").string());
  // The same usage message and status 64 cover zero, a non-number and a count above 1000.
  const char* kUsage = "velmor-cli: --names takes a count from 1 to 1000\n";
  const struct {
    const char* options;
    int status;
    const char* text;
  } cases[] = {
      {"--names 2", 0, "z/b.txt\na.txt\n"},                              // folders skipped, not sorted
      {"--names 6", 0, "z/b.txt\na.txt\nline\\nbreak.txt\nc.txt\n"},     // escaped like the listing
      {"--names 1 --", 0, "z/b.txt\n"},
      {"--names 0", 64, kUsage},
      {"--names x", 64, kUsage},
      {"--names 1001", 64, kUsage},
  };
  for (const auto& c : cases) {
    std::string text;
    // "--" after the count ends the options, so the archive path that follows is still read as the
    // path.
    EXPECT_EQ(RunCommand(Cli() + " l " + c.options + " " + zip, &text), c.status) << c.options;
    EXPECT_EQ(text, c.text) << c.options;
  }
  std::string text;
  // A missing archive gives status 2 under --names as well.
  EXPECT_EQ(RunCommand(Cli() + " l --names 3 " + ShellQuote((out / "missing.zip").string()) + " 2>/dev/null", &text), 2);
}

// --names reads a ZIP's first names from its central directory; whatever the shape, the names
// are those the full listing gives, in archive order.
TEST(CliList, NamesOfZipShapesMatchTheFullOpen) {
  const auto out = MakeTempDir("out");
  const std::string plain = BuildZip({{"d/", ""}, {"d/one.txt", "1"}, {"two.txt", "2"}});
  std::string commented = plain;
  // The last two bytes of the end record hold the comment length. Setting the low byte to 5
  // matches the five bytes of "hello" appended next.
  commented[commented.size() - 2] = 5;  // the end record's comment length
  commented += "hello";
  const struct {
    const char* name;
    std::string bytes;
    int status;
    const char* text;
  } cases[] = {
      {"plain.zip", plain, 0, "d/one.txt\ntwo.txt\n"},
      {"comment.zip", commented, 0, "d/one.txt\ntwo.txt\n"},
      {"sfx.zip", "MZ stub in front " + plain, 0, "d/one.txt\ntwo.txt\n"},  // the library's open
      {"legacy.zip", BuildZip({{"\xB0\xA1\xB3\xAA.txt", "x"}}), 0, "\xEA\xB0\x80\xEB\x82\x98.txt\n"},
      {"flagged.zip", BuildZip({{"\xEA\xB0\x80.txt", "x", true}}), 0, "\xEA\xB0\x80.txt\n"},
      {"controls.zip", BuildZip({{"a\tb.txt", "x", true}}), 0, "a\\tb.txt\n"},
  };
  for (const auto& c : cases) {
    WriteFile(out / c.name, c.bytes);
    std::string text;
    EXPECT_EQ(RunCommand(Cli() + " l --names 6 " + ShellQuote((out / c.name).string()) + " 2>/dev/null", &text), c.status) << c.name;
    // Every case here expects status 0, so each output is compared.
    if (c.status == 0) EXPECT_EQ(text, c.text) << c.name;
  }
}
