// Hostile names, symbolic links on the way, atomic replacement, and format features the
// stored samples lack (locales, comments, several blocks, solid archives), on archives
// built by the test.
#include <bzlib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "egg_fixture_builders.h"
#include "egg_library.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

// Builds an EGG fixture entry whose data is stored as the given blocks, in order. An empty list
// gives an entry with no blocks, which is how the folder entry "docs\\" is made below.
EggFixtureFile EggFile(const std::string& name, std::vector<std::string> blocks) {
  EggFixtureFile f;
  f.name = name;
  f.blocks = std::move(blocks);
  return f;
}

// Builds an ALZ fixture entry whose data is one string.
AlzFixtureFile AlzFile(const std::string& name, const std::string& data) {
  AlzFixtureFile f;
  f.name = name;
  f.data = data;
  return f;
}

// Each archive goes into a folder from MakeTempDir("archive"), not into the destination folders
// the tests then inspect.
fs::path WriteArchive(const std::string& bytes, const std::string& name) {
  const fs::path path = MakeTempDir("archive") / name;
  WriteFile(path, bytes);
  return path;
}

// answer holds what Extract returned for the whole run. results holds one value per
// EGG_EVENT_ENTRY_FINISH event, in the order the events were recorded.
struct ExtractRun {
  uint32_t answer = 0;
  std::vector<int32_t> results;  // per finished entry
};

// Extracts everything to dest with output paths formed as the adapter forms them.
ExtractRun ExtractTo(const fs::path& archive, const fs::path& dest) {
  // A failed Open is recorded by EXPECT_EQ but does not stop the run, so the rest still executes
  // and the later checks report what went wrong.
  EggHandle handle;
  ExtractRun run;
  EXPECT_EQ(handle.Open(archive), 1u);
  handle.ExtractAllTo(dest);
  run.answer = handle.Extract();
  for (const auto& e : handle.events) {
    if (e.message == EGG_EVENT_ENTRY_FINISH) run.results.push_back(e.result);
  }
  return run;
}

// Covers three escapes: a parent climb, an absolute path, and a climb that first enters a
// subfolder. The hostile entry must end with EGG_RESULT_FILE while the following fine.txt still
// extracts, and the whole run must also answer EGG_RESULT_FILE.
TEST(EggSafety, EntriesThatLeaveTheDestinationAreRefused) {
  for (const std::string hostile : {"../escaped.txt", "/tmp/absolute.txt", "a/../../escaped.txt"}) {
    SCOPED_TRACE(hostile);
    EggFixture egg;
    egg.files = {EggFile(hostile, {"evil"}), EggFile("fine.txt", {"good"})};
    AlzFixture alz;
    alz.files = {AlzFile(hostile, "evil"), AlzFile("fine.txt", "good")};
    // Runs the same pair of entries as an EGG archive and as an ALZ archive.
    for (const auto& [bytes, file] : {std::pair{egg.Build(), "h.egg"}, std::pair{alz.Build(), "h.alz"}}) {
      const fs::path outer = MakeTempDir();
      // dest sits one level below outer, so a successful "../escaped.txt" would land at
      // outer/escaped.txt, which is checked below.
      const fs::path dest = outer / "dest";
      const ExtractRun run = ExtractTo(WriteArchive(bytes, file), dest);
      EXPECT_EQ(run.answer, static_cast<uint32_t>(EGG_RESULT_FILE));
      EXPECT_EQ(run.results, (std::vector<int32_t>{EGG_RESULT_FILE, 1}));
      EXPECT_FALSE(fs::exists(outer / "escaped.txt"));
      EXPECT_EQ(ReadFile(dest / "fine.txt"), "good");
    }
  }
}

TEST(EggSafety, SymbolicLinkOnTheWayIsNotFollowed) {
  const fs::path outside = MakeTempDir("outside");
  const fs::path dest = MakeTempDir("dest");
  // The link sits inside dest and points to a folder outside it. Writing "link/planted.txt"
  // through the link would create outside/planted.txt.
  fs::create_directory_symlink(outside, dest / "link");
  EggFixture egg;
  egg.files = {EggFile("link/planted.txt", {"evil"})};
  const ExtractRun run = ExtractTo(WriteArchive(egg.Build(), "l.egg"), dest);
  EXPECT_EQ(run.results, (std::vector<int32_t>{EGG_RESULT_FILE}));
  EXPECT_FALSE(fs::exists(outside / "planted.txt"));
}

// A damaged entry never replaces an existing file, and leaves no temporary file.
TEST(EggSafety, FailedEntryLeavesExistingFileUntouched) {
  const fs::path dest = MakeTempDir();
  WriteFile(dest / "kept.txt", "old content");
  EggFixture egg;
  egg.files = {EggFile("kept.txt", {"new content"})};
  // The stated CRC does not match the data, so the entry can only fail after its new content has
  // been decoded. The result must be EGG_RESULT_FORMAT, with the old file intact and no partial
  // files left.
  egg.files[0].crcOverride = 0x12345678;
  const ExtractRun run = ExtractTo(WriteArchive(egg.Build(), "c.egg"), dest);
  EXPECT_EQ(run.results, (std::vector<int32_t>{EGG_RESULT_FORMAT}));
  EXPECT_EQ(ReadFile(dest / "kept.txt"), "old content");
  EXPECT_TRUE(LeftoverPartFiles(dest).empty());

  // Reuses the same dest, so kept.txt still holds the content written before the EGG run.
  AlzFixture alz;
  alz.files = {AlzFile("kept.txt", "new content")};
  alz.files[0].crcOverride = 0x12345678;
  EXPECT_EQ(ExtractTo(WriteArchive(alz.Build(), "c.alz"), dest).results, (std::vector<int32_t>{EGG_RESULT_FORMAT}));
  EXPECT_EQ(ReadFile(dest / "kept.txt"), "old content");
}

TEST(EggSafety, SuccessfulEntryReplacesExistingFile) {
  const fs::path dest = MakeTempDir();
  WriteFile(dest / "kept.txt", "old content");
  EggFixture egg;
  egg.files = {EggFile("kept.txt", {"new"})};
  EXPECT_EQ(ExtractTo(WriteArchive(egg.Build(), "r.egg"), dest).answer, 1u);
  EXPECT_EQ(ReadFile(dest / "kept.txt"), "new");
}

// Stored Unix modes lose what the umask takes and never keep set-user-id, set-group-id or
// sticky bits, in a plain folder and in one whose default access list would let the kernel
// keep every bit asked for.
TEST(EggSafety, StoredModesLoseWhatTheUmaskTakesAndNeverKeepSpecialBits) {
  // The list includes set-user-id (04755), set-group-id (02755) and sticky (01777) modes. The
  // expected mode is mode & 0777 & ~umask. For example, 04755 under umask 077 gives 0700, and 0666
  // under umask 022 gives 0644.
  const mode_t modes[] = {0666, 0777, 0640, 04755, 02755, 01777};
  EggFixture egg;
  for (const mode_t mode : modes) {
    egg.files.push_back(EggFile("m" + std::to_string(mode), {"mode " + std::to_string(mode)}));
    // 0100000 is the regular-file type bit in st_mode, placed above the permission bits.
    egg.files.back().posixMode = 0100000 | mode;
  }
  const fs::path archive = WriteArchive(egg.Build(), "modes.egg");
  // The first call only captures the umask in force, which is restored after the loop.
  const mode_t saved = ::umask(022);
  for (const mode_t umask : {mode_t{022}, mode_t{077}}) {
    ::umask(umask);
    for (const bool acl : {false, true}) {
      // Prints the umask as octal digits: 077 gives 077/8 = 7 and 077%8 = 7, so the trace reads
      // "umask 077".
      SCOPED_TRACE("umask 0" + std::to_string(umask / 8) + std::to_string(umask % 8) + (acl ? ", default access list" : ""));
      const fs::path dest = MakeTempDir("dest");
      // When the folder cannot take a default access list, the case is skipped with a note instead
      // of failing.
      if (acl && !GrantEveryoneByDefault(dest)) {
        std::cerr << "note: " << dest << " keeps no access lists; that case is left out\n";
        continue;
      }
      EXPECT_EQ(ExtractTo(archive, dest).answer, 1u);
      for (const mode_t mode : modes) {
        struct stat st {};
        ASSERT_EQ(::stat((dest / ("m" + std::to_string(mode))).c_str(), &st), 0);
        // Masking with 07777 keeps the permission and special bits and drops the file type, so any
        // kept special bit shows up as a mismatch.
        EXPECT_EQ(st.st_mode & 07777, mode & 0777 & ~umask) << "stored 0" << std::oct << mode;
        EXPECT_EQ(ReadFile(dest / ("m" + std::to_string(mode))), "mode " + std::to_string(mode));
      }
    }
  }
  ::umask(saved);
}

TEST(EggFeatures, NamesCommentsAndBlocks) {
  const std::string cp949Hangul = "\xC7\xD1\xB1\xDB.txt";  // "한글.txt" in CP949
  EggFixture egg;
  egg.files = {EggFile(cp949Hangul, {"a"}), EggFile("docs\\", {}),
               EggFile("docs\\multi.bin", {std::string(70000, 'x'), "tail", std::string(5, '\0')}),
               EggFile("script.sh", {"#!/bin/sh\n"}), EggFile("child.txt", {"c"})};
  // Entry 4 is stored without a folder in its name and gets "docs/" only through its parent link.
  egg.files[4].parentId = 1;  // "docs"
  egg.files[0].locale = 949;
  egg.files[0].comment = "per-file note";
  // Entry 1 is stored with attribute 0x80 only, yet the listing must report bit 0x10 for it.
  egg.files[1].attributes = 0x80;
  egg.files[3].posixMode = 0100755;
  egg.archiveComment = "archive note";
  EggHandle handle;
  ASSERT_EQ(handle.Open(WriteArchive(egg.Build(), "f.egg")), 1u);
  const auto entries = handle.List();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[4].name, "docs/child.txt");
  EXPECT_EQ(entries[0].name, "한글.txt");
  EXPECT_EQ(entries[0].comment, "per-file note");
  EXPECT_EQ(entries[1].name, "docs");
  EXPECT_EQ(entries[1].attribute & 0x10, 0x10u);
  EXPECT_EQ(entries[2].name, "docs/multi.bin");
  // The three blocks together make 70000 + 4 + 5 = 70009 bytes, trailing zero bytes included. Both
  // the CRC and the size must cover that joined data.
  const std::string whole = std::string(70000, 'x') + "tail" + std::string(5, '\0');
  EXPECT_EQ(entries[2].crc, Crc32(whole)) << "CRC of all blocks together";
  EXPECT_EQ(entries[2].unpackedSize, whole.size());

  const fs::path dest = MakeTempDir();
  handle.ExtractAllTo(dest);
  ASSERT_EQ(handle.Extract(), 1u);
  EXPECT_EQ(ReadFile(dest / "한글.txt"), "a");
  EXPECT_EQ(ReadFile(dest / "docs/multi.bin"), whole);
  // script.sh was stored with mode 0100755, so the owner execute bit must survive extraction.
  EXPECT_NE(fs::status(dest / "script.sh").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST(AlzFeatures, Cp949NamesBackslashesAndComments) {
  AlzFixture alz;
  alz.files = {AlzFile("dir\\\xC7\xD1\xB1\xDB.txt", "hangul"), AlzFile("plain.txt", "plain")};
  // Comments are keyed by entry index. The entry with key 1 gets its comment, entry 0 gets none,
  // and the 0xFFFFFFFF key must attach to no entry.
  alz.comments = {{1, "\xC3\xB7\xBA\xCE"}, {0xFFFFFFFF, "whole archive"}};  // "첨부" in CP949
  EggHandle handle;
  ASSERT_EQ(handle.Open(WriteArchive(alz.Build(), "c.alz")), 1u);
  const auto entries = handle.List();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "dir/한글.txt");
  EXPECT_EQ(entries[0].comment, "");
  EXPECT_EQ(entries[1].comment, "첨부");
}

std::string Bzip2(const std::string& data) {
  // The output buffer holds the input size plus 1% plus 600 bytes. size goes in as that capacity
  // and comes back as the compressed length, which the string is then trimmed to.
  std::string compressed(data.size() + data.size() / 100 + 600, '\0');
  unsigned size = static_cast<unsigned>(compressed.size());
  // Uses block size 9 (900k blocks), no verbose output, and the default work factor.
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(compressed.data(), &size, const_cast<char*>(data.data()),
                                     static_cast<unsigned>(data.size()), 9, 0, 0),
            BZ_OK);
  compressed.resize(size);
  return compressed;
}

// ALZip's bzip2 variant (method 1), made here from libbz2's output; 2 MB of varied text
// spans several 900k blocks and exercises runs, many symbols and block boundaries.
TEST(AlzFeatures, AlzipBzip2VariantDecodes) {
  std::string text;
  for (int i = 0; text.size() < 2000000; ++i) {
    text += "line " + std::to_string(i * 7919 % 100003) + (i % 5 == 0 ? std::string(40, 'z') : "") + "\n";
  }
  AlzFixture alz;
  alz.files = {AlzFile("big.txt", text), AlzFile("small.txt", "small")};
  int blocks = 0;
  alz.files[0].method = 1;
  // The conversion reports through blocks how many blocks it found. Two megabytes at 900k per
  // block must yield at least two.
  alz.files[0].packed = AlzBzip2FromStandard(Bzip2(text), &blocks);
  EXPECT_GE(blocks, 2);
  alz.files[1].method = 1;
  alz.files[1].packed = AlzBzip2FromStandard(Bzip2("small"));
  const fs::path dest = MakeTempDir();
  const ExtractRun run = ExtractTo(WriteArchive(alz.Build(), "bz.alz"), dest);
  EXPECT_EQ(run.results, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(ReadFile(dest / "big.txt"), text);
  EXPECT_EQ(ReadFile(dest / "small.txt"), "small");

  // One flipped bit inside the first block is caught, by the decoder or the CRC.
  std::string damaged = *alz.files[0].packed;
  // Flips bit 0x10 of the byte one third into the packed data. big.txt must fail with
  // EGG_RESULT_FORMAT while small.txt, in the same archive, still succeeds.
  damaged[damaged.size() / 3] = static_cast<char>(damaged[damaged.size() / 3] ^ 0x10);
  alz.files[0].packed = damaged;
  const fs::path dest2 = MakeTempDir();
  EXPECT_EQ(ExtractTo(WriteArchive(alz.Build(), "bz2.alz"), dest2).results,
            (std::vector<int32_t>{EGG_RESULT_FORMAT, 1}));
  EXPECT_FALSE(fs::exists(dest2 / "big.txt"));
}

// Solid EGG archives and AZO blocks (EGG), unknown methods (ALZ) are listed and reported
// as unsupported, without a password question or a file.
TEST(EggFeatures, UnsupportedMethodsAreListedAndReported) {
  // Covers a solid EGG archive, an EGG block with method 3, and an ALZ entry with method 7. Each
  // unsupported entry must report EGG_RESULT_ALGORITHM, and the plain entry after the method-3 one
  // must still extract.
  EggFixture solid;
  solid.solid = true;
  solid.files = {EggFile("a.txt", {"a"})};
  EggFixture azo;
  azo.files = {EggFile("azo.bin", {"not really AZO"}), EggFile("plain.txt", {"p"})};
  azo.files[0].blockMethod = 3;
  AlzFixture alz;
  alz.files = {AlzFile("odd.bin", "data")};
  alz.files[0].method = 7;
  const struct {
    std::string bytes;
    const char* name;
    std::vector<int32_t> results;
  } cases[] = {{solid.Build(), "s.egg", {EGG_RESULT_ALGORITHM}},
               {azo.Build(), "azo.egg", {EGG_RESULT_ALGORITHM, 1}},
               {alz.Build(), "odd.alz", {EGG_RESULT_ALGORITHM}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dest = MakeTempDir();
    const ExtractRun run = ExtractTo(WriteArchive(c.bytes, c.name), dest);
    EXPECT_EQ(run.results, c.results);
    EXPECT_TRUE(LeftoverPartFiles(dest).empty());
  }
}

TEST(EggFeatures, EmptyArchiveOpensWithNoEntries) {
  EggHandle egg, alz;
  ASSERT_EQ(egg.Open(WriteArchive(EggFixture{}.Build(), "e.egg")), 1u);
  EXPECT_TRUE(egg.List().empty());
  ASSERT_EQ(alz.Open(WriteArchive(AlzFixture{}.Build(), "e.alz")), 1u);
  EXPECT_TRUE(alz.List().empty());
  // With no entries and no destination set, Extract still answers 1.
  EXPECT_EQ(egg.Extract(), 1u);
}

}  // namespace
}  // namespace velmor::test
