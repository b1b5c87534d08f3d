// The in-memory ini file: what it writes to disk, what it reads back, and that no input
// file, however damaged, makes it fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/settings/ini_file.h"
#include "support/test_support.h"

namespace velmor::settings {
namespace {

using test::MakeTempDir;
using test::ReadFile;
using test::WriteFile;

// UTF-16 of an ASCII text, little- or big-endian.
std::string Utf16Ascii(const std::string& ascii, bool bigEndian) {
  // Builds the bytes by hand so expectations never go through the converter under test: each
  // character c becomes the two bytes c, NUL for little-endian or NUL, c for big-endian. For
  // example, "[a" little-endian is "[", NUL, "a", NUL.
  std::string out;
  for (const char c : ascii) {
    out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}

// The writing IniFile is closed before the file is read, so the bytes checked are exactly what
// UpdateFile produced.
TEST(IniFile, RoundTripKeepsKoreanTextAndWritesUtf16LeWithMark) {
  const auto file = MakeTempDir() / "Velmor.ini";
  {
    IniFile ini(file);
    ini.WriteString("config", "language", "ko-KR");
    ini.WriteString("config", "update", "2024-03-01");
    ini.WriteString("기록", "마지막 폴더", "/home/사용자/압축 파일");
    // ASSERT rather than EXPECT, so the byte checks below never run on a file that was not
    // written.
    ASSERT_TRUE(ini.UpdateFile());
  }
  const std::string bytes = ReadFile(file);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The header follows the two mark bytes. "[config]" is 8 characters, so it takes 16 bytes of
  // UTF-16, starting at offset 2.
  EXPECT_EQ(bytes.substr(2, 16), Utf16Ascii("[config]", false));
  // An even size means no code unit was cut in half.
  EXPECT_EQ(bytes.size() % 2, 0u);

  const IniFile reread(file);
  EXPECT_EQ(reread.ReadString("config", "language"), "ko-KR");
  EXPECT_EQ(reread.ReadString("config", "update"), "2024-03-01");
  EXPECT_EQ(reread.ReadString("기록", "마지막 폴더"), "/home/사용자/압축 파일");
  // A missing key and a missing section both give back the default passed in.
  EXPECT_EQ(reread.ReadString("config", "missing", "default"), "default");
  EXPECT_EQ(reread.ReadString("absent", "language", "d"), "d");
}

// No file name is given, so everything stays in memory and Text() shows the serialized form
// directly.
TEST(IniFile, NamesIgnoreCaseAndKeysCanBeDeleted) {
  IniFile ini;
  ini.WriteString("Config", "Language", "en-US");
  ini.WriteString("CONFIG", "language", "ja-JP");  // the same key, replaced
  EXPECT_EQ(ini.ReadString("config", "LANGUAGE"), "ja-JP");
  // The first spelling of both the section and the key is kept; only the value is replaced. Each
  // line ends in CR LF.
  EXPECT_EQ(ini.Text(), "[Config]\r\nLanguage=ja-JP\r\n");

  ini.DeleteKey("config", "language");
  EXPECT_FALSE(ini.ValueExists("config", "language"));
  // Deleting a section's last key leaves the section itself in place.
  EXPECT_TRUE(ini.SectionExists("CONFIG"));
  EXPECT_FALSE(ini.SectionExists("other"));
  ini.DeleteKey("other", "language");  // nothing to delete: no effect
  // The emptied section still serializes as its header line.
  EXPECT_EQ(ini.Text(), "[Config]\r\n");
}

// One text mixes LF, CR LF and a lone CR as line ends.
TEST(IniFile, ParsesTheUsualIniConventions) {
  IniFile ini;
  // The parse rules exercised, in order: a key before any section is dropped; ";" lines are
  // skipped; spaces around the section name, the key and the value are trimmed; a repeated key
  // keeps its first value; a line with no "=" or an empty key is skipped; a value splits at its
  // first "="; a repeated header in any case merges into the first section.
  ini.SetText(
      "orphan=before any section\n"
      "; comment\r\n"
      "[ config ]\r\n"
      "  language =  en-US  \r\n"
      "language=second is ignored\r"
      "no equals sign\n"
      "=no key\n"
      "path=a=b\n"
      "[other]\n"
      "x=1\n"
      "[CONFIG]\n"
      "update=merged\n");
  EXPECT_FALSE(ini.ValueExists("config", "orphan"));
  EXPECT_EQ(ini.ReadString("config", "language"), "en-US");
  EXPECT_EQ(ini.ReadString("config", "path"), "a=b");
  EXPECT_EQ(ini.ReadString("config", "update"), "merged");
  EXPECT_EQ(ini.ReadString("other", "x"), "1");
}

// CR and LF inside a written value must not start new lines when the text is parsed again.
TEST(IniFile, LineBreaksInValuesCannotInjectKeys) {
  IniFile ini;
  ini.WriteString("config", "update", "x\r\n[evil]\r\nlanguage=xx");
  IniFile reread;
  reread.SetText(ini.Text());
  EXPECT_FALSE(reread.SectionExists("evil"));
  // Each CR and each LF becomes one space, so "\r\n" turns into two spaces and the would-be header
  // stays inside the value.
  EXPECT_EQ(reread.ReadString("config", "update"), "x  [evil]  language=xx");
}

TEST(IniFile, ReadsEveryEncodingItMayMeet) {
  const std::string text = "[config]\r\nlanguage=en-US\r\n";
  const std::string korean = "[config]\nlanguage=\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\n";  // 한국어
  const struct {
    const char* name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"utf16le with mark", "\xFF\xFE" + Utf16Ascii(text, false), "en-US"},
      {"utf16be with mark", "\xFE\xFF" + Utf16Ascii(text, true), "en-US"},
      {"utf16le without mark", Utf16Ascii(text, false), "en-US"},
      {"utf8 with mark", "\xEF\xBB\xBF" + korean, "한국어"},
      {"utf8 without mark", korean, "한국어"},
  };
  // Each case gets a fresh folder, so no case reads another case's file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = MakeTempDir() / "Velmor.ini";
    WriteFile(file, c.bytes);
    // A temporary IniFile reads the file in its constructor. The value must come out the same for
    // every encoding, including UTF-16LE with no mark.
    EXPECT_EQ(IniFile(file).ReadString("config", "language"), c.expected);
  }
}

TEST(IniFile, DamagedFilesReadAsFarAsReadable) {
  // "good" is a complete UTF-16LE file with a mark. In "utf16 cut inside a code unit", dropping
  // its last 7 bytes removes CR LF (4 bytes), "S" (2 bytes) and the high byte of "U". The lone
  // half unit is discarded, which leaves "en-". "nul bytes" shows that NUL characters are dropped,
  // so "e", NUL, "n" reads as "en". An unclosed "[config" starts no section.
  const std::string good = "\xFF\xFE" + Utf16Ascii("[config]\r\nlanguage=en-US\r\n", false);
  const struct {
    const char* name;
    std::string bytes;
    std::string expectedLanguage;  // empty: nothing readable
  } cases[] = {
      {"empty", "", ""},
      {"one byte", "\xFF", ""},
      {"mark only", "\xFF\xFE", ""},
      {"odd length utf16", good + "\x41", "en-US"},
      {"utf16 cut inside a code unit", good.substr(0, good.size() - 7), "en-"},
      {"unpaired surrogate", "\xFF\xFE" + Utf16Ascii("[config]\nlanguage=", false) + std::string("\x00\xD8", 2),
       "\xEF\xBF\xBD"},
      {"invalid utf8 in value", "[config]\nlanguage=en-US\xC3\n", "en-US\xEF\xBF\xBD"},
      {"garbage", std::string("\x00\x01\x9F\xFF[\x80\xFE\x00=\x01\n\xC0\xAF\xED\xA0\x80", 16), ""},
      {"nul bytes", std::string("[config]\0\nlanguage=e\0n\n", 23), "en"},
      {"section never closed", "[config\nlanguage=en-US\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = MakeTempDir() / "Velmor.ini";
    WriteFile(file, c.bytes);
    // Building the IniFile must cope with every one of these inputs; the value read is the only
    // check.
    const IniFile ini(file);
    EXPECT_EQ(ini.ReadString("config", "language"), c.expectedLanguage);
  }
}

// A missing path and a folder both read as an empty file with no sections.
TEST(IniFile, MissingOrUnreadableFilesReadAsEmpty) {
  const auto dir = MakeTempDir();
  EXPECT_FALSE(IniFile(dir / "missing.ini").SectionExists("config"));
  EXPECT_FALSE(IniFile(dir).SectionExists("config"));  // a folder, not a file
}

TEST(IniFile, WritingReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  const auto dir = MakeTempDir();
  const auto file = dir / "Velmor.ini";
  // A value longer than what is written next.
  WriteFile(file, "\xFF\xFE" + Utf16Ascii("[config]\r\nlanguage=" + std::string(4096, 'x') + "\r\n", false));
  IniFile ini(file);
  ini.WriteString("config", "language", "en-US");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadFile(file), "\xFF\xFE" + Utf16Ascii("[config]\r\nlanguage=en-US\r\n", false));
  // Only Velmor.ini may remain in the folder, so whatever was used on the way to it is gone.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(IniFile, AFailedWriteReportsFailureAndLeavesNoTemporaryFile) {
  const auto dir = MakeTempDir();
  const auto blocked = dir / "Velmor.ini";  // a folder where the file should be: rename fails
  // keep.txt lets the test check that the folder in the file's place and its content survive the
  // refused write.
  WriteFile(blocked / "keep.txt", "kept");
  IniFile ini(blocked);
  ini.WriteString("config", "language", "en-US");
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_EQ(ReadFile(blocked / "keep.txt"), "kept");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++entries;
  // The folder is the only entry, so nothing was left beside it.
  EXPECT_EQ(entries, 1u);

  // A parent folder that does not exist makes UpdateFile report false.
  EXPECT_FALSE(IniFile(dir / "no such folder" / "Velmor.ini").UpdateFile());
  EXPECT_FALSE(IniFile().UpdateFile());  // no file name
}

}  // namespace
}  // namespace velmor::settings
