// Extraction and testing through ReadHeader and ProcessFile.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lzx_test_archive.h"
#include "lzx_test_encoder.h"
#include "lzx_test_plugin.h"

namespace velmor::test::lzx {
namespace {

namespace fs = std::filesystem;

// Pairs the name ReadHeader reported with what ProcessFile returned for that entry, so a failing
// entry can be named in the test output.
struct Outcome {
  std::string name;
  int result;
};

// Runs the WCX sequence over the whole archive: ReadHeader, then ProcessFile with the given
// operation for every entry, the destination folder as DestPath and no DestName.
std::vector<Outcome> ProcessAll(const fs::path& archivePath, int operation, const fs::path& dest) {
  const WcxPlugin& plugin = WcxPlugin::Get();
  OpenedArchive archive(archivePath, PK_OM_EXTRACT);
  std::vector<Outcome> outcomes;
  // An archive that fails to open yields an empty list; callers assert the list is not empty to
  // catch this.
  if (archive.handle() == nullptr) return outcomes;
  std::string destPath = dest.string();
  tHeaderData h{};
  // The loop ends at the first ReadHeader result other than E_SUCCESS, whether end of archive or
  // an error, and the same header struct is reused for every entry.
  while (plugin.ReadHeader(archive.handle(), &h) == E_SUCCESS) {
    // An empty dest passes a null DestPath; otherwise the folder goes out as a char* taken from
    // destPath, which lives until the loop ends.
    outcomes.push_back({h.FileName, plugin.ProcessFile(archive.handle(), operation,
                                                       dest.empty() ? nullptr : destPath.data(), nullptr)});
  }
  return outcomes;
}

// Every regular file below root, relative path to content.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
  std::map<std::string, std::string> files;
  // Only regular files are kept, so folders, empty or not, never appear here, and keys are
  // relative to root so they compare directly with kSampleFiles paths.
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path());
  }
  return files;
}

// One extracted file of a sample, with the size and CRC-32 its content must have after extraction.
struct SampleFile {
  const char* sample;
  const char* path;
  size_t size;
  uint32_t crc;
};

// Data CRCs recorded for the samples (EXPECTED.txt), covering stored entries, a merged
// compressed group of two (amiga.lzx) and three merged groups of eight to nine members.
const SampleFile kSampleFiles[] = {
    {"amiga.lzx", "test1/test2.info", 900, 0x98771737},
    {"amiga.lzx", "test1.info", 900, 0x7d746f97},
    {"amiga.lzx", "test1/test1.txt", 15, 0xfac02d8c},
    {"amiga.lzx", "test1/test2/test2.txt", 15, 0xfac02d8c},
    {"amiga.lzx", "test.txt", 15, 0xfac02d8c},
    {"dirs-files.lzx", "dir1/file1.txt", 1, 0x32d70693},
    {"special_chars.lzx", "file7..t", 1, 0x32d70693},
    {"special_chars.lzx", "file2<", 1, 0x32d70693},
    {"special_chars.lzx", "file1*", 1, 0x32d70693},
    {"xpk_compress.lzx", "xpkBLZW.library", 5164, 0xb759ae11},
    {"xpk_compress.lzx", "xpkDHUF.library", 9592, 0xa504b811},
    {"xpk_compress.lzx", "xpkFEAL.library", 5796, 0x9e13c567},
    {"xpk_compress.lzx", "xpkHFMN.library", 4964, 0x999e94b9},
    {"xpk_compress.lzx", "xpkPWPK.library", 4848, 0x25c9a53f},
    {"xpk_compress.lzx", "xpkRAKE.library", 10068, 0x68af958f},
    {"xpk_compress.lzx", "xpkSQSH.library", 5268, 0x45942634},
};

TEST(LzxExtract, EverySampleExtractsWithTheRecordedCrcs) {
  // liblzx_test_lzx.lzx has no rows in kSampleFiles, so for it only the per-entry results and the
  // leftover-file check apply.
  const char* samples[] = {"amiga.lzx", "dirs-files.lzx", "liblzx_test_lzx.lzx", "special_chars.lzx",
                           "xpk_compress.lzx"};
  for (const char* sample : samples) {
    SCOPED_TRACE(sample);
    // Each sample gets its own folder, so FilesBelow sees only that sample's output.
    const fs::path dest = MakeTempDir(sample);
    const auto outcomes = ProcessAll(DataPath(std::string("samples/lzx/") + sample), PK_EXTRACT, dest);
    ASSERT_FALSE(outcomes.empty());
    for (const Outcome& o : outcomes) EXPECT_EQ(o.result, E_SUCCESS) << o.name;
    const auto files = FilesBelow(dest);
    for (const SampleFile& f : kSampleFiles) {
      // kSampleFiles holds rows of every sample; rows of other samples are passed over.
      if (std::string(f.sample) != sample) continue;
      // ASSERT returns from the whole test body, so a missing file stops the checks of the
      // remaining samples too.
      ASSERT_TRUE(files.count(f.path)) << f.path;
      EXPECT_EQ(files.at(f.path).size(), f.size) << f.path;
      EXPECT_EQ(Crc32(files.at(f.path)), f.crc) << f.path;
    }
    // Any path containing ".velmor-" counts as a leftover temporary file, and none may remain once
    // every entry has succeeded.
    for (const auto& [path, content] : files) {
      EXPECT_EQ(path.find(".velmor-"), std::string::npos) << "temporary file left: " << path;
    }
  }
  // Folder entries become folders, also the empty ones.
  const fs::path dest = MakeTempDir("dirs");
  // FilesBelow cannot show folders, so folder entries are checked on disk directly.
  ProcessAll(DataPath("samples/lzx/dirs-files.lzx"), PK_EXTRACT, dest);
  EXPECT_TRUE(fs::is_directory(dest / "dir1/dir3"));
  EXPECT_TRUE(fs::is_directory(dest / "dir2"));
}

TEST(LzxExtract, TestModeChecksEveryEntryAndWritesNothing) {
  // One destination serves all three samples; a single file or folder written by any of them makes
  // it non-empty.
  const fs::path dest = MakeTempDir();
  for (const char* sample : {"amiga.lzx", "xpk_compress.lzx", "special_chars.lzx"}) {
    // A real DestPath is passed, so writing nothing is down to PK_TEST and not to a missing
    // folder.
    const auto outcomes = ProcessAll(DataPath(std::string("samples/lzx/") + sample), PK_TEST, dest);
    ASSERT_FALSE(outcomes.empty()) << sample;
    for (const Outcome& o : outcomes) EXPECT_EQ(o.result, E_SUCCESS) << sample << ": " << o.name;
  }
  EXPECT_TRUE(fs::is_empty(dest));
}

// Members of a merged group share one stream: a member picked alone must come out right
// whether the members before it were skipped, tested or extracted.
TEST(LzxExtract, AMergedMemberExtractsAloneAfterAnyEarlierOperation) {
  const fs::path archivePath = DataPath("samples/lzx/xpk_compress.lzx");
  const WcxPlugin& plugin = WcxPlugin::Get();
  // Each run handles the unwanted entries with one operation, skip or test, in a fresh handle and
  // folder.
  for (const int earlier : {PK_SKIP, PK_TEST}) {
    SCOPED_TRACE(earlier);
    const fs::path dest = MakeTempDir();
    OpenedArchive archive(archivePath, PK_OM_EXTRACT);
    std::string destPath = dest.string();
    tHeaderData h{};
    // xpkDHUF.library is the 5th member of the first group; xpkHFMN.library opens the
    // second group; xpkSQSH.library is the last member of the last group.
    while (plugin.ReadHeader(archive.handle(), &h) == E_SUCCESS) {
      const std::string name = h.FileName;
      const bool wanted = name == "xpkDHUF.library" || name == "xpkHFMN.library" || name == "xpkSQSH.library";
      // Every call must succeed, the skips and tests of unwanted members as much as the
      // extractions.
      EXPECT_EQ(plugin.ProcessFile(archive.handle(), wanted ? PK_EXTRACT : earlier, destPath.data(), nullptr),
                E_SUCCESS)
          << name;
    }
    const auto files = FilesBelow(dest);
    // Exactly three files shows that skipped and tested members wrote nothing.
    ASSERT_EQ(files.size(), 3u);
    // These CRCs are the ones kSampleFiles records for the same names.
    EXPECT_EQ(Crc32(files.at("xpkDHUF.library")), 0xa504b811u);
    EXPECT_EQ(Crc32(files.at("xpkHFMN.library")), 0x999e94b9u);
    EXPECT_EQ(Crc32(files.at("xpkSQSH.library")), 0x45942634u);
  }
}

TEST(LzxExtract, DestinationFormsOfTheWcxInterface) {
  const WcxPlugin& plugin = WcxPlugin::Get();
  const fs::path dest = MakeTempDir();
  OpenedArchive archive(DataPath("samples/lzx/amiga.lzx"), PK_OM_EXTRACT);
  tHeaderData h{};
  // DestPath NULL: DestName is the caller's full path.
  ASSERT_EQ(plugin.ReadHeader(archive.handle(), &h), E_SUCCESS);  // test1/test2.info
  // The target name differs from the stored one, so finding the data here shows DestName was taken
  // as the whole path.
  std::string full = (dest / "chosen" / "name.bin").string();
  EXPECT_EQ(plugin.ProcessFile(archive.handle(), PK_EXTRACT, nullptr, full.data()), E_SUCCESS);
  EXPECT_EQ(Crc32(ReadFile(full)), 0x98771737u);
  // DestPath and DestName: the name is joined below the folder.
  ASSERT_EQ(plugin.ReadHeader(archive.handle(), &h), E_SUCCESS);  // test1.info
  std::string folder = dest.string();
  // The name carries a subfolder of its own, joined below folder.
  std::string name = "renamed/test1.info";
  EXPECT_EQ(plugin.ProcessFile(archive.handle(), PK_EXTRACT, folder.data(), name.data()), E_SUCCESS);
  EXPECT_EQ(Crc32(ReadFile(dest / "renamed/test1.info")), 0x7d746f97u);
  // ...and must stay inside it.
  ASSERT_EQ(plugin.ReadHeader(archive.handle(), &h), E_SUCCESS);
  std::string climbing = "../outside.txt";
  // The ../ would lead above folder, so the call is refused with E_ECREATE.
  EXPECT_EQ(plugin.ProcessFile(archive.handle(), PK_EXTRACT, folder.data(), climbing.data()), E_ECREATE);
  EXPECT_FALSE(fs::exists(dest.parent_path() / "outside.txt"));
  // ProcessFile without a current entry, and an unknown operation.
  EXPECT_EQ(plugin.ProcessFile(archive.handle(), PK_TEST, nullptr, nullptr), E_NOT_SUPPORTED);
  // A fresh header is read first, so the failure below comes from the operation code alone.
  ASSERT_EQ(plugin.ReadHeader(archive.handle(), &h), E_SUCCESS);
  EXPECT_EQ(plugin.ProcessFile(archive.handle(), 7, nullptr, nullptr), E_NOT_SUPPORTED);
}

TEST(LzxExtract, ExtractedFilesKeepDateAndWriteProtection) {
  const fs::path dir = MakeTempDir();
  // 0x0d clears the Amiga w bit that 0x0f keeps set, so only locked.txt should lose write
  // permission.
  WriteFile(dir / "a.lzx", BuildLzx({FixtureEntry("locked.txt", "abc").Protection(0x0d),
                                     FixtureEntry("open.txt", "def").Protection(0x0f)}));
  const fs::path dest = dir / "out";
  for (const Outcome& o : ProcessAll(dir / "a.lzx", PK_EXTRACT, dest)) EXPECT_EQ(o.result, E_SUCCESS) << o.name;
  struct stat locked {}, open {};
  ASSERT_EQ(stat((dest / "locked.txt").c_str(), &locked), 0);
  ASSERT_EQ(stat((dest / "open.txt").c_str(), &open), 0);
  // No write bit may remain for owner, group or others.
  EXPECT_EQ(locked.st_mode & 0222, 0u);
  // 0200 is the owner's write bit.
  EXPECT_NE(open.st_mode & 0200, 0u);
  tHeaderData h{};
  // The first header is locked.txt's, but both entries carry FixtureEntry's default date, so its
  // FileTime must equal open.txt's mtime.
  OpenedArchive archive(dir / "a.lzx");
  ASSERT_EQ(WcxPlugin::Get().ReadHeader(archive.handle(), &h), E_SUCCESS);
  EXPECT_EQ(open.st_mtime, h.FileTime);
}

TEST(LzxExtract, ArchiveNamesCannotLeaveTheDestination) {
  const fs::path dir = MakeTempDir();
  const fs::path outside = dir / "outside";
  fs::create_directories(outside);
  const fs::path dest = dir / "dest";
  fs::create_directories(dest);
  // dest/link leads to outside, so a name going through it would escape while looking relative.
  fs::create_directory_symlink(outside, dest / "link");
  // The first five names each try a different way out or carry a control character; only the last
  // is a plain relative path.
  WriteFile(dir / "evil.lzx", BuildLzx({FixtureEntry("../escaped.txt", "1"),
                                        FixtureEntry((outside / "absolute.txt").string(), "2"),
                                        FixtureEntry("a/../../up.txt", "3"),
                                        FixtureEntry("link/through.txt", "4"),
                                        FixtureEntry("ctrl\n.txt", "5"),
                                        FixtureEntry("fine/inside.txt", "6")}));
  // ProcessAll keeps going after refusals, so all six outcomes come back in archive order.
  const auto outcomes = ProcessAll(dir / "evil.lzx", PK_EXTRACT, dest);
  ASSERT_EQ(outcomes.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(outcomes[i].result, E_ECREATE) << outcomes[i].name;
  EXPECT_EQ(outcomes[5].result, E_SUCCESS);
  // outside stays empty: neither the absolute name nor the path through the link reached it.
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
  EXPECT_FALSE(fs::exists(dir / "up.txt"));
  const auto files = FilesBelow(dest);
  // A single file below dest shows the refused names were not rewritten into other places inside
  // it either.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->first, "fine/inside.txt");
}

// Blocks of new and reused codes, matches over the whole window, repeated offsets, and a
// merged group whose member boundaries fall inside matches.
TEST(LzxExtract, EveryBlockKindDecodesAcrossMergedMembers) {
  // Blocks alternate new codes (type 2) and reused codes (type 1), starting with type 2, so each
  // type 1 block follows one that set the codes.
  std::vector<LzxBlock> blocks = {{2, {}}, {1, {}}, {2, {}}, {1, {}}};
  uint64_t seed = 12345;
  // A 64-bit linear congruential generator with a fixed seed gives the same items on every run;
  // next(range) takes high bits of the state reduced to 0..range-1.
  const auto next = [&seed](uint32_t range) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((seed >> 33) % range);
  };
  size_t produced = 0;
  uint32_t lastOffset = 0;
  for (LzxBlock& block : blocks) {
    for (int i = 0; i < 3000; ++i) {
      LzxItem item;
      // The first four output bytes are always literals so matches have history to copy; after
      // that about one item in three is a literal.
      if (produced < 4 || next(3) == 0) {
        item.literal = static_cast<uint8_t>('a' + next(26));
        ++produced;
      } else {
        // A repeat is chosen only once a match has set lastOffset, and then about one match in
        // five.
        item.repeatOffset = lastOffset != 0 && next(5) == 0;
        // A fresh offset lies in 1..min(produced, 65535): with 10 bytes produced it is 1..10, so a
        // match never reaches before the start of the output.
        item.offset = item.repeatOffset ? lastOffset : 1 + next(static_cast<uint32_t>(std::min<size_t>(produced, 65535)));
        // next(256) gives 0..255, so lengths span 3..258, the match range LzxItem allows.
        item.length = 3 + next(256);
        lastOffset = item.offset;
        // produced counts output bytes, not items, so later offsets can reach back over whole
        // matches.
        produced += item.length;
      }
      block.items.push_back(item);
    }
  }
  const std::string expanded = LzxTestEncoder::Expand(blocks);
  const std::string packed = LzxTestEncoder::Encode(blocks);
  ASSERT_GT(expanded.size(), 65536u * 4) << "the window wraps several times";
  // Cuts come at fixed byte counts (1000 and 251000) and not at item boundaries, so they can land
  // inside a match.
  const std::string parts[] = {expanded.substr(0, 1000), expanded.substr(1000, 250000), expanded.substr(251000)};

  const fs::path dir = MakeTempDir();
  // The first two members state packed size 0 and write no data while the third carries the whole
  // stream, so all three outputs must come from that one stream, cut at the stated unpacked sizes.
  WriteFile(dir / "blocks.lzx",
            BuildLzx({FixtureEntry("one", parts[0]).PackMode(2).StatedPacked(0).WithoutData(),
                      FixtureEntry("two", parts[1]).PackMode(2).StatedPacked(0).WithoutData(),
                      FixtureEntry("three", parts[2]).PackMode(2).PackedBytes(packed)}));
  const fs::path dest = dir / "out";
  for (const Outcome& o : ProcessAll(dir / "blocks.lzx", PK_EXTRACT, dest)) EXPECT_EQ(o.result, E_SUCCESS) << o.name;
  for (size_t i = 0; i < 3; ++i) {
    const char* names[] = {"one", "two", "three"};
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing strings hundreds of
    // kilobytes long.
    EXPECT_TRUE(ReadFile(dest / names[i]) == parts[i]) << names[i];
  }
}

// The callback gets no context, so its totals live in globals that each run resets.
int g_reported = 0;
int g_stopAfter = 0;
// Adds each reported size and returns 0 once the total reaches g_stopAfter, 1 before; with 70000,
// the first report that brings the total to 70000 or more gets 0.
int CountingProgress(char*, int size) {
  g_reported += size;
  return g_reported < g_stopAfter ? 1 : 0;
}

TEST(LzxExtract, ProgressIsReportedAndCanStopAnEntry) {
  const WcxPlugin& plugin = WcxPlugin::Get();
  const fs::path dir = MakeTempDir();
  // 200000 bytes give a stop at 70000 room to land before the end.
  const std::string big(200000, 'z');
  WriteFile(dir / "big.lzx", BuildLzx({FixtureEntry("big.bin", big)}));

  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    g_reported = 0;
    // 1 << 30 is far above 200000, so the first run is never stopped.
    g_stopAfter = stop ? 70000 : 1 << 30;
    const fs::path dest = dir / (stop ? "stopped" : "whole");
    std::string destPath = dest.string();
    OpenedArchive archive(dir / "big.lzx", PK_OM_EXTRACT);
    plugin.SetProcessDataProc(archive.handle(), &CountingProgress);
    tHeaderData h{};
    ASSERT_EQ(plugin.ReadHeader(archive.handle(), &h), E_SUCCESS);
    const int result = plugin.ProcessFile(archive.handle(), PK_EXTRACT, destPath.data(), nullptr);
    if (stop) {
      EXPECT_EQ(result, E_EABORTED);
      // A total below 200000 shows the entry was cut short rather than finished first.
      EXPECT_LT(g_reported, 200000);
      // An aborted entry must leave no partial file behind.
      EXPECT_TRUE(FilesBelow(dest).empty()) << "a stopped entry leaves no file";
    } else {
      EXPECT_EQ(result, E_SUCCESS);
      // The reports add up to exactly the entry's size.
      EXPECT_EQ(g_reported, 200000);
      EXPECT_EQ(ReadFile(dest / "big.bin"), big);
    }
  }
}

}  // namespace
}  // namespace velmor::test::lzx
