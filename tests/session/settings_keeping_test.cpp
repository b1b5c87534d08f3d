// What reaching the disk does to a settings file that is already there: nothing when no value
// changed; only the changed value's bytes otherwise (comments, unknown sections, order, spacing,
// line ends and encoding stay); a symbolic link stays and its target is replaced in its own
// folder; and a file that could not be read whole is never written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app/settings/ini_file.h"
#include "app/settings/recent_archives.h"
#include "app/settings/settings_store.h"
#include "common/text_utf.h"
#include "support/file_stamp.h"
#include "support/test_support.h"

namespace velmor::settings {
namespace {

namespace fs = std::filesystem;
using test::AgeFile;
using test::MakeTempDir;
using test::ReadFile;
using test::StampOf;
using test::WriteFile;

// The on-disk encodings a settings file may have. kUtf16Le is little-endian UTF-16 with no mark.
enum class Bytes { kUtf16LeWithMark, kUtf16BeWithMark, kUtf8WithMark, kUtf8, kUtf16Le };

// The bytes of UTF-8 text in an encoding, made here without the code under test.
std::string Encoded(const std::string& utf8, Bytes encoding) {
  // The UTF-8 forms are the text itself, with or without the three-byte mark. The UTF-16 forms
  // split each code unit into low and high bytes, ordered by endianness: unit 0x1234 gives 34 12
  // little-endian and 12 34 big-endian.
  const bool utf16 = encoding != Bytes::kUtf8WithMark && encoding != Bytes::kUtf8;
  if (!utf16) return (encoding == Bytes::kUtf8WithMark ? "\xEF\xBB\xBF" : "") + utf8;
  const bool big = encoding == Bytes::kUtf16BeWithMark;
  std::string out = encoding == Bytes::kUtf16LeWithMark ? "\xFF\xFE" : big ? "\xFE\xFF" : "";
  for (const char16_t unit : common::Utf8ToUtf16(utf8)) {
    const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
    out += big ? hi : lo;
    out += big ? lo : hi;
  }
  return out;
}

// Every name in a folder.
std::vector<std::string> Names(const fs::path& folder) {
  // The names are sorted, so comparisons with expected vectors do not depend on directory
  // iteration order.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file kept by hand: comments, blank lines, a key before any section, odd spacing, an
// unknown section with a key of its own, a repeated section and a repeated key.
const std::string kHandKept =
    "; Velmor, from my dotfiles\n"
    "stray=before any section\n"
    "\n"
    "[config]\n"
    "  language =  en-US   \n"
    "# keep me\n"
    "[Tools]\n"
    "Editor Command = vim -p  =  \n"
    "no equals sign here\n"
    "[CONFIG]\n"
    "codepage=CP949\n"
    "language=ignored repeat\n"
    "\n"
    "[recent]\n"
    "file1=/home/u/압축 파일.zip\n"
    "file2=/home/u/b.7z\n";

// Replaces only the first occurrence. A `from` that is not found fails the current test and
// returns the text unchanged, so a mistyped expectation cannot pass unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Turns every LF into CR LF. It is applied only to LF-only text such as kHandKept; text already in
// CR LF would end up with CR CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Each case writes kHandKept in one encoding, makes one change through SettingsStore and saves.
// The file must then equal `after` in the same encoding, byte for byte. A case whose `before`
// lacks its final LF expects that LF added before the new section. Writing back a recent list with
// one path removes only the file2 line.
TEST(SettingsFileKeeping, AChangeRewritesOnlyItsValueInTheFilesOwnEncoding) {
  const struct {
    const char* name;
    std::string before;  // UTF-8 text
    Bytes encoding;
    std::function<void(SettingsStore&)> change;
    std::string after;
  } cases[] = {
      {"a changed value keeps the blanks around it (UTF-16LE, CR LF)", WithCrLf(kHandKept), Bytes::kUtf16LeWithMark,
       [](SettingsStore& s) { s.SetLanguage("ko-KR"); },
       WithCrLf(Replaced(kHandKept, "  language =  en-US   \n", "  language =  ko-KR   \n"))},
      {"a new key goes after the section's last key (UTF-8 without mark, LF)", kHandKept, Bytes::kUtf8,
       [](SettingsStore& s) { s.SetPickerFolder("/home/u/새 폴더"); },
       Replaced(kHandKept, "language=ignored repeat\n", "language=ignored repeat\npickerfolder=/home/u/새 폴더\n")},
      {"a removed key takes only its own line (UTF-8 with mark)", kHandKept, Bytes::kUtf8WithMark,
       [](SettingsStore& s) { WriteRecentArchives(s, {"/home/u/압축 파일.zip"}); },
       Replaced(kHandKept, "file2=/home/u/b.7z\n", "")},
      {"a new section goes at the end; the last line gets its line end (UTF-16BE)",
       kHandKept.substr(0, kHandKept.size() - 1), Bytes::kUtf16BeWithMark,
       [](SettingsStore& s) { s.SetValue("window", "width", "800"); }, kHandKept + "\n[window]\nwidth=800\n"},
      {"UTF-16LE without a mark stays so", WithCrLf(kHandKept), Bytes::kUtf16Le,
       [](SettingsStore& s) { s.SetCodePage("cp932"); }, WithCrLf(Replaced(kHandKept, "=CP949", "=CP932"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = MakeTempDir() / "Velmor.ini";
    // Both sides of the comparison are built with Encoded, so the check never relies on the reader
    // under test to decode.
    WriteFile(file, Encoded(c.before, c.encoding));
    {
      SettingsStore settings(file);
      EXPECT_EQ(settings.Language(), "en-US") << "the first of a repeated key";
      // Section and key match without regard to case ("tools" against "[Tools]"). The value is
      // trimmed at both ends but keeps its inner "=" and its double space.
      EXPECT_EQ(settings.Value("tools", "editor command"), "vim -p  =");
      c.change(settings);
      EXPECT_TRUE(settings.Save());
    }
    // The comparison runs after the store has been destroyed, so anything destruction wrote is
    // included.
    EXPECT_EQ(ReadFile(file), Encoded(c.after, c.encoding));
  }
}

TEST(SettingsFileKeeping, NothingIsWrittenWhenNoValueChanged) {
  const fs::path file = MakeTempDir() / "Velmor.ini";
  WriteFile(file, Encoded(WithCrLf(kHandKept), Bytes::kUtf16LeWithMark));
  AgeFile(file);
  // `before` is the stamp of the untouched file. Every later equality with it means no write
  // reached the file, not even one that would leave the same bytes.
  const test::FileStamp before = StampOf(file);
  {
    SettingsStore settings(file);
    // The values it already has, set again as the program does at every start and opening.
    settings.SetLanguage("en-US");
    // "cp949" is accepted and stored as "CP949", which is already in the file, so it counts as no
    // change despite the different spelling.
    EXPECT_TRUE(settings.SetCodePage("cp949"));
    // Writing back exactly the list just read is not a change.
    WriteRecentArchives(settings, ReadRecentArchives(settings));
    // Removing a key that does not exist is not a change.
    settings.RemoveValue("config", "no such key");
    // Save reports success even when there was nothing to write.
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(StampOf(file), before) << "same inode, same time: not written";
  }
  EXPECT_EQ(StampOf(file), before) << "nor at the end";

  // A value that does change is written once; setting it again writes nothing more.
  {
    SettingsStore settings(file);
    // SetUpdate writes at once, and this value is new, so the stamp differs once the block ends.
    EXPECT_TRUE(settings.SetUpdate("2030-01-01"));
  }
  EXPECT_NE(StampOf(file), before);
  AgeFile(file);
  const test::FileStamp written = StampOf(file);
  {
    SettingsStore settings(file);
    EXPECT_TRUE(settings.SetUpdate("2030-01-01"));
    // The same update value again and an empty destination, which is never kept, both leave the
    // file unwritten.
    settings.AddRecentDestination("");
  }
  EXPECT_EQ(StampOf(file), written);
}

TEST(SettingsFileKeeping, ASymbolicLinkStaysAndItsTargetIsReplacedInItsOwnFolder) {
  const struct {
    const char* name;
    bool relative;
    bool chain;  // a link to a link to the file
  } cases[] = {{"relative link", true, false}, {"absolute link", false, false}, {"link to a link", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path home = MakeTempDir("home");
    const fs::path dotfiles = home / "dotfiles" / "velmor";
    // The link sits in the config folder and its target in a separate dotfiles folder.
    const fs::path config = home / ".config" / "Kestrune" / "Velmor";
    fs::create_directories(dotfiles);
    fs::create_directories(config);
    const fs::path target = dotfiles / "Velmor.ini";
    WriteFile(target, kHandKept);
    // Mode 0640 is set so the test can check that the replacement file carries it over.
    fs::permissions(target, fs::perms(0640));
    // A relative link resolves from its own folder. home/.config/Kestrune/Velmor/../../.. is home,
    // so the link reaches home/dotfiles/velmor/Velmor.ini.
    fs::path pointsTo = c.relative ? fs::path("../../../dotfiles/velmor/Velmor.ini") : target;
    if (c.chain) {
      // In the chain case, current.ini is a relative link beside the file, and the config link
      // points at current.ini instead.
      fs::create_symlink("Velmor.ini", dotfiles / "current.ini");
      pointsTo = "../../../dotfiles/velmor/current.ini";
    }
    const fs::path link = config / "Velmor.ini";
    fs::create_symlink(pointsTo, link);
    // The inode is recorded to tell a replacement file from a rewrite in place.
    const uint64_t targetInode = StampOf(target).inode;
    {
      SettingsStore settings(link);
      EXPECT_EQ(settings.Language(), "en-US");
      // There is no Save call, so the change reaches the disk only when the store is destroyed at
      // the end of the block.
      settings.SetLanguage("ko-KR");
    }
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    // The link's own text is unchanged, so the link itself was neither replaced nor rewritten.
    EXPECT_EQ(fs::read_symlink(link), pointsTo);
    EXPECT_EQ(ReadFile(target), Replaced(kHandKept, "=  en-US   \n", "=  ko-KR   \n"));
    EXPECT_NE(StampOf(target).inode, targetInode) << "a new file renamed over the old one";
    // The replacement file keeps the target's permission bits.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(Names(config), std::vector<std::string>{"Velmor.ini"});
    // Both folders hold only the expected names. In the chain case, current.ini is still there.
    EXPECT_EQ(Names(dotfiles), c.chain ? (std::vector<std::string>{"Velmor.ini", "current.ini"})
                                       : std::vector<std::string>{"Velmor.ini"})
        << "no temporary file left, and none beside the link";
  }
}

// Each case is a file that cannot be read whole. The store must report ReadWhole false and a
// Problem naming the path, still give what it could read, keep a change for this run, and write
// nothing, even when it is destroyed. In the first case the file is larger than kMaxFileBytes, yet
// the leading language key is still read.
TEST(SettingsFileKeeping, AFileNotReadWholeIsLeftAsItIsWithTheReason) {
  const std::string good = "[config]\r\nlanguage=en-US\r\n";
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string language;  // what is still read
  } cases[] = {
      {"longer than 16 MiB",
       [&](const fs::path& f) { WriteFile(f, good + ";" + std::string(IniFile::kMaxFileBytes, 'x') + "\r\n"); },
       "en-US"},
      {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, ""},
      {"a link to nothing", [](const fs::path& f) { fs::create_symlink("gone.ini", f); }, ""},
      {"bytes that are not UTF-8",
       [&](const fs::path& f) { WriteFile(f, good + "[recent]\r\nfile1=/home/\xB0\xA1.zip\r\n"); }, "en-US"},
      {"a NUL character in UTF-16",
       [&](const fs::path& f) { WriteFile(f, Encoded(good + "x=a", Bytes::kUtf16LeWithMark) + std::string(2, '\0')); },
       "en-US"},
      {"UTF-16 with a stray last byte",
       [&](const fs::path& f) { WriteFile(f, Encoded(good, Bytes::kUtf16LeWithMark) + "A"); }, "en-US"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = MakeTempDir() / "Velmor.ini";
    c.make(file);
    AgeFile(file);
    const test::FileStamp before = StampOf(file);
    // A folder or a dangling link has no bytes to compare, and the empty string makes the byte
    // check below skip them.
    const std::string bytes = fs::is_regular_file(file) ? ReadFile(file) : std::string();
    {
      SettingsStore settings(file);
      EXPECT_FALSE(settings.ReadWhole());
      EXPECT_NE(settings.Problem().find(file.string()), std::string::npos) << settings.Problem();
      EXPECT_EQ(settings.Language(), c.language);
      settings.SetLanguage("ko-KR");
      EXPECT_EQ(settings.Language(), "ko-KR") << "the change holds for this run";
      // Save and SetUpdate both return false, so the writes are refused rather than treated as
      // unchanged.
      EXPECT_FALSE(settings.Save());
      EXPECT_FALSE(settings.SetUpdate("2030-01-01"));
    }
    // The stamp is checked after the store is destroyed, so destruction did not write either.
    EXPECT_EQ(StampOf(file), before);
    if (!bytes.empty()) EXPECT_TRUE(ReadFile(file) == bytes);
    // No temporary file appears next to the path. In the folder case the one name is the folder
    // itself.
    EXPECT_EQ(Names(file.parent_path()), std::vector<std::string>{"Velmor.ini"});
  }

  // Exactly at the limit is read whole, and kept.
  const fs::path file = MakeTempDir() / "Velmor.ini";
  std::string full = good + ";";
  // "good" is 26 bytes and ";" makes 27, so the padding is kMaxFileBytes − 27 'x' and the file is
  // exactly kMaxFileBytes long.
  full += std::string(IniFile::kMaxFileBytes - full.size(), 'x');
  WriteFile(file, full);
  SettingsStore settings(file);
  // The size limit is inclusive: a file of exactly kMaxFileBytes counts as read whole.
  EXPECT_TRUE(settings.ReadWhole()) << settings.Problem();
}

TEST(SettingsFileKeeping, AStoreThatOnlyReadsNeverWrites) {
  const fs::path folder = MakeTempDir();
  const fs::path file = folder / "Kestrune" / "Velmor" / "Velmor.ini";
  {
    // None of the folders on this path exist yet.
    SettingsStore settings(file, SettingsAccess::kReadOnly);
    settings.SetLanguage("ja-JP");
    EXPECT_FALSE(settings.Save());
    EXPECT_FALSE(settings.SetUpdate("x"));
    settings.AddRecentDestination("/out");
  }
  EXPECT_FALSE(fs::exists(folder / "Kestrune")) << "neither the file nor its folder";

  // Second half: with a real file, a read-only store still reads values, but a change never
  // reaches the disk, even at destruction.
  fs::create_directories(file.parent_path());
  WriteFile(file, kHandKept);
  AgeFile(file);
  const test::FileStamp before = StampOf(file);
  {
    SettingsStore settings(file, SettingsAccess::kReadOnly);
    EXPECT_EQ(settings.Language(), "en-US");
    settings.SetLanguage("ko-KR");
  }
  EXPECT_EQ(StampOf(file), before);
}

}  // namespace
}  // namespace velmor::settings
