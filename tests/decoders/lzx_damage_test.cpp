// Damaged, truncated and hostile archives: a clean failure, never a crash, and no file
// left behind by an entry that failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lzx_test_archive.h"
#include "lzx_test_plugin.h"

namespace velmor::test::lzx {
namespace {

namespace fs = std::filesystem;

// The names listed from an archive, or nothing when it does not open.
std::vector<std::string> ListNames(const fs::path& path, int* openResult) {
  OpenedArchive archive(path);
  *openResult = archive.openResult();
  std::vector<std::string> names;
  for (const LzxEntryNode* n : archive.Nodes()) names.push_back(n->FullPath);
  if (archive.handle() == nullptr) {
    EXPECT_NE(*openResult, E_SUCCESS);
  }
  return names;
}

// Every entry tested; the results in order.
std::vector<int> TestAll(const fs::path& path) {
  const WcxPlugin& plugin = WcxPlugin::Get();
  OpenedArchive archive(path, PK_OM_EXTRACT);
  std::vector<int> results;
  tHeaderData h{};
  while (archive.handle() && plugin.ReadHeader(archive.handle(), &h) == E_SUCCESS) {
    results.push_back(plugin.ProcessFile(archive.handle(), PK_TEST, nullptr, nullptr));
  }
  return results;
}

// LZX has no end marker, so a cut exactly between two entries is a shorter archive that
// is valid. Every other cut must be refused as damaged.
TEST(LzxDamage, TruncatedArchivesFailOrListAWholePrefix) {
  const fs::path dir = MakeTempDir();
  for (const char* sample : {"amiga.lzx", "special_chars.lzx", "xpk_compress.lzx"}) {
    SCOPED_TRACE(sample);
    const std::string bytes = ReadFile(DataPath(std::string("samples/lzx/") + sample));
    int fullResult = 0;
    const auto fullNames = ListNames(DataPath(std::string("samples/lzx/") + sample), &fullResult);
    size_t cleanCuts = 0;
    // Every cut through the first kilobyte (info header, first headers), then a spread.
    for (size_t length = 0; length < bytes.size(); length += length < 1024 ? 1 : 97) {
      SCOPED_TRACE(length);
      const fs::path cut = dir / "cut.lzx";
      WriteFile(cut, bytes.substr(0, length));
      int result = 0;
      const auto names = ListNames(cut, &result);
      if (result == E_SUCCESS) {
        ++cleanCuts;
        ASSERT_LT(names.size(), fullNames.size());
        EXPECT_TRUE(std::equal(names.begin(), names.end(), fullNames.begin()));
        for (const int r : TestAll(cut)) EXPECT_EQ(r, E_SUCCESS);
      } else {
        EXPECT_EQ(result, length < 3 ? E_UNKNOWN_FORMAT : E_BAD_ARCHIVE);
      }
    }
    EXPECT_GT(cleanCuts, 0u);  // at least the bare 10-byte info header lists nothing
  }
}

TEST(LzxDamage, OpenRefusesWhatIsNoReadableLzxArchive) {
  const fs::path dir = MakeTempDir();
  std::string damagedHeader = ReadFile(DataPath("samples/lzx/dirs-files.lzx"));
  damagedHeader[50] ^= 0x20;  // inside the first entry's name
  WriteFile(dir / "header.lzx", damagedHeader);
  WriteFile(dir / "zip.lzx", std::string("PK\x03\x04", 4) + std::string(100, '\0'));
  WriteFile(dir / "empty.lzx", "");
  // A merged member whose group's data header never comes; the empty folder after it is fine.
  WriteFile(dir / "orphan.lzx", BuildLzx({FixtureEntry("orphan.bin", "lost").StatedPacked(0).WithoutData(),
                                          FixtureEntry("folder/")}));
  fs::create_directories(dir / "folder.lzx");

  struct Case {
    fs::path path;
    int expected;
  };
  const Case cases[] = {
      {dir / "header.lzx", E_BAD_ARCHIVE},
      {dir / "zip.lzx", E_UNKNOWN_FORMAT},
      {dir / "empty.lzx", E_UNKNOWN_FORMAT},
      {dir / "orphan.lzx", E_BAD_ARCHIVE},
      {dir / "folder.lzx", E_EOPEN},
      {dir / "missing.lzx", E_EOPEN},
  };
  for (const Case& c : cases) {
    OpenedArchive archive(c.path);
    EXPECT_EQ(archive.handle(), nullptr) << c.path;
    EXPECT_EQ(archive.openResult(), c.expected) << c.path;
  }
}

TEST(LzxDamage, DamagedDataFailsItsEntryAndLeavesNoFile) {
  const fs::path dir = MakeTempDir();
  const fs::path dest = dir / "out";
  std::string destPath = dest.string();
  WriteFile(dir / "stored.lzx",
            BuildLzx({FixtureEntry("wrongcrc.txt", "hello").StatedCrc(0x12345678),
                      FixtureEntry("good.txt", "fine"),
                      FixtureEntry("unknownmode.bin", "data").PackMode(5)}));
  EXPECT_EQ(TestAll(dir / "stored.lzx"), (std::vector<int>{E_BAD_DATA, E_SUCCESS, E_UNKNOWN_FORMAT}));

  const WcxPlugin& plugin = WcxPlugin::Get();
  OpenedArchive archive(dir / "stored.lzx", PK_OM_EXTRACT);
  tHeaderData h{};
  std::vector<int> results;
  while (plugin.ReadHeader(archive.handle(), &h) == E_SUCCESS) {
    results.push_back(plugin.ProcessFile(archive.handle(), PK_EXTRACT, destPath.data(), nullptr));
  }
  EXPECT_EQ(results, (std::vector<int>{E_BAD_DATA, E_SUCCESS, E_UNKNOWN_FORMAT}));
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(dest)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"good.txt"});
}

// A stated size larger than the data that follows must not be trusted: the group's data
// ends, and the entry fails.
TEST(LzxDamage, SizesFromHeadersAreNotTrusted) {
  const fs::path dir = MakeTempDir();
  WriteFile(dir / "sizes.lzx", BuildLzx({FixtureEntry("claims4g.bin", "tiny").StatedUnpacked(0xFFFFFFF0u),
                                         FixtureEntry("packedpastend.bin", "x").StatedPacked(0x7FFFFFFF).WithoutData()}));
  int result = 0;
  ListNames(dir / "sizes.lzx", &result);
  EXPECT_EQ(result, E_BAD_ARCHIVE);  // the second header's data would run past the end

  WriteFile(dir / "bomb.lzx", BuildLzx({FixtureEntry("claims4g.bin", "tiny").StatedUnpacked(0xFFFFFFF0u)}));
  EXPECT_EQ(TestAll(dir / "bomb.lzx"), std::vector<int>{E_BAD_DATA});
}

// Bytes flipped inside compressed groups: every member still answers, and the members of a
// broken group fail without a file.
TEST(LzxDamage, CorruptCompressedStreamsFailCleanly) {
  const std::string original = ReadFile(DataPath("samples/lzx/xpk_compress.lzx"));
  const fs::path dir = MakeTempDir();
  size_t failures = 0;
  for (size_t flip = 0; flip < 64; ++flip) {
    std::string bytes = original;
    // Positions spread over the whole file; headers may be hit too (then open refuses).
    const size_t at = 2000 + flip * 677;
    bytes[at % bytes.size()] ^= static_cast<char>(1u << (flip % 8));
    WriteFile(dir / "flip.lzx", bytes);
    const auto results = TestAll(dir / "flip.lzx");
    for (const int r : results) {
      EXPECT_TRUE(r == E_SUCCESS || r == E_BAD_DATA) << "flip at " << at << ": " << r;
      if (r != E_SUCCESS) ++failures;
    }
  }
  EXPECT_GT(failures, 0u);
}

TEST(LzxDamage, InvalidHandlesAreRefused) {
  const WcxPlugin& plugin = WcxPlugin::Get();
  tHeaderData h{};
  EXPECT_EQ(plugin.ReadHeader(nullptr, &h), E_BAD_ARCHIVE);
  EXPECT_EQ(plugin.ProcessFile(nullptr, PK_TEST, nullptr, nullptr), E_BAD_ARCHIVE);
  EXPECT_EQ(plugin.CloseArchive(nullptr), E_ECLOSE);
  EXPECT_EQ(plugin.OpenArchive(nullptr), nullptr);
  tOpenArchiveData record{};
  EXPECT_EQ(plugin.OpenArchive(&record), nullptr);
  EXPECT_EQ(record.OpenResult, E_EOPEN);
}

}  // namespace
}  // namespace velmor::test::lzx
