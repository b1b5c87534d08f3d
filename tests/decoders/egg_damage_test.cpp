// Truncated and corrupted archives fail cleanly: opening either fails or lists what is
// intact, and extraction never reports success for data that is not right on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "egg_fixture_builders.h"
#include "egg_library.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

// Extracts whatever opens; every entry reported as extracted must match its CRC. An archive
// cut short that still opens says that entries may be missing.
void ExpectCleanOutcome(const fs::path& archive, const std::string& password, bool cutShort = false) {
  EggHandle handle;
  if (handle.Open(archive) != 1u) return;  // refusing the archive is a clean outcome
  if (cutShort) EXPECT_EQ(handle.Damage(), static_cast<uint32_t>(EGG_DAMAGE_UNEXPECTED_END));
  const auto entries = handle.List();
  const fs::path dest = MakeTempDir();
  handle.ExtractAllTo(dest);
  handle.passwords = {password};
  handle.Extract();
  for (const EggEvent& e : handle.events) {
    if (e.message != EGG_EVENT_ENTRY_FINISH || e.result != 1) continue;
    const EggEntryInfo& entry = entries.at(e.index);
    if (entry.attribute & 0x10) continue;
    const FileDigest digest = DigestFile(dest / entry.name);
    EXPECT_EQ(digest.crc, entry.crc) << entry.name;
    EXPECT_EQ(digest.size, entry.unpackedSize) << entry.name;
  }
  EXPECT_TRUE(LeftoverPartFiles(dest).empty());
}

const char* const kSmallSamples[] = {"low.alz", "zip20.alz", "lzma_simple.egg", "lorem_long_aes128.egg",
                                     "lorem_long_zipEnc.egg", "extattr.egg", "globalcomment.egg"};

std::string PasswordFor(const std::string& file) {
  return file == "zip20.alz" ? "test1234" : "password12345!";
}

TEST(EggDamage, TruncatedArchivesFailCleanly) {
  for (const char* file : kSmallSamples) {
    const std::string bytes = ReadFile(DataPath(std::string("samples/egg/") + file));
    for (size_t k = 0; k < 24; ++k) {
      const size_t length = bytes.size() * k / 24;
      SCOPED_TRACE(std::string(file) + " cut to " + std::to_string(length));
      const fs::path cut = MakeTempDir() / file;
      WriteFile(cut, bytes.substr(0, length));
      ExpectCleanOutcome(cut, PasswordFor(file), /*cutShort=*/true);
    }
  }
}

TEST(EggDamage, CorruptedBytesNeverYieldWrongData) {
  for (const char* file : kSmallSamples) {
    const std::string bytes = ReadFile(DataPath(std::string("samples/egg/") + file));
    for (size_t k = 1; k < 16; ++k) {
      std::string damaged = bytes;
      const size_t at = damaged.size() * k / 16;
      damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
      SCOPED_TRACE(std::string(file) + " byte " + std::to_string(at));
      const fs::path path = MakeTempDir() / file;
      WriteFile(path, damaged);
      ExpectCleanOutcome(path, PasswordFor(file));
    }
  }
}

TEST(EggDamage, BrokenHeadersAreRefused) {
  for (const std::string& bytes : {std::string("EGGA\x00\x01", 6), std::string("ALZ\x01\x0a", 5), std::string()}) {
    const fs::path path = MakeTempDir() / "broken.egg";
    WriteFile(path, bytes);
    EggHandle handle;
    EXPECT_NE(handle.Open(path), 1u);
    uint32_t count = 0;
    EXPECT_NE(EggLibrary().getFileCount(handle.raw(), &count), 1u) << "nothing is open";
    EXPECT_NE(handle.Extract(), 1u);
  }
}

// A corrupted compressed stream is reported as damaged data for that entry only.
TEST(EggDamage, CorruptDeflateDataIsReportedPerEntry) {
  std::string bytes = ReadFile(DataPath("samples/egg/basic_deflate_folders.egg"));
  // lorems/lorem_ipsum.txt is the last entry: 6872 deflated bytes just before the final
  // End marker; damage the middle of them.
  const size_t at = bytes.size() - 4 - 3000;
  for (size_t i = 0; i < 64; ++i) bytes[at + i] = static_cast<char>(0xFF);
  const fs::path path = MakeTempDir() / "corrupt.egg";
  WriteFile(path, bytes);
  EggHandle handle;
  ASSERT_EQ(handle.Open(path), 1u);
  const fs::path dest = MakeTempDir();
  handle.ExtractAllTo(dest);
  EXPECT_EQ(handle.Extract(), static_cast<uint32_t>(EGG_RESULT_FORMAT));
  std::vector<int32_t> results;
  for (const auto& e : handle.events) {
    if (e.message == EGG_EVENT_ENTRY_FINISH) results.push_back(e.result);
  }
  EXPECT_EQ(results, (std::vector<int32_t>{1, 1, EGG_RESULT_FORMAT}));
  EXPECT_FALSE(fs::exists(dest / "lorems/lorem_ipsum.txt"));
}

// An entry list that breaks off still opens with the entries before the break, and the
// library says that entries may be missing: EGG_DAMAGE_UNEXPECTED_END where the archive ends
// early, EGG_DAMAGE_HEADERS at a record it cannot read or where the names pass their budget.
TEST(EggDamage, AListThatBreaksOffSaysWhyAfterItsFirstEntries) {
  const ThreeFileArchive threeEgg = ThreeFileEgg(), threeAlz = ThreeFileAlz();
  const std::string &egg = threeEgg.bytes, &alz = threeAlz.bytes;
  const size_t eggThird = threeEgg.thirdRecord, eggName = threeEgg.thirdName;
  const size_t alzThird = threeAlz.thirdRecord, alzName = threeAlz.thirdName;
  auto replaced = [](std::string bytes, size_t at, const std::string& with) {
    return bytes.replace(at, with.size(), with);
  };
  const std::string alzWithComment = ThreeFileAlz({{0xFFFFFFFFu, "an archive comment"}}).bytes;
  const size_t overBudgetChildren = 100;
  const struct Case {
    const char* what;
    const char* file;
    std::string bytes;
    size_t entries;  // listed
    uint32_t damage;
  } cases[] = {
      {"EGG whole", "a.egg", egg, 3, EGG_DAMAGE_NONE},
      {"EGG cut before the third entry", "a.egg", egg.substr(0, eggThird), 2, EGG_DAMAGE_UNEXPECTED_END},
      {"EGG cut just before the third name", "a.egg", egg.substr(0, eggName), 2,
       EGG_DAMAGE_UNEXPECTED_END},
      {"EGG cut inside the third name's field header", "a.egg", egg.substr(0, eggName + 5), 2,
       EGG_DAMAGE_UNEXPECTED_END},
      {"EGG cut inside the third name", "a.egg", egg.substr(0, eggName + 8), 2,
       EGG_DAMAGE_UNEXPECTED_END},
      {"EGG cut inside the second entry's data", "a.egg", egg.substr(0, eggThird - 3), 2, EGG_DAMAGE_UNEXPECTED_END},
      {"EGG without its final end marker", "a.egg", egg.substr(0, egg.size() - 4), 3, EGG_DAMAGE_UNEXPECTED_END},
      {"EGG with a record of no known kind", "a.egg", replaced(egg, eggThird, "XXXX"), 2, EGG_DAMAGE_HEADERS},
      {"EGG whose names pass the budget", "p.egg", EggOverTheNameBudget(overBudgetChildren), 0, EGG_DAMAGE_HEADERS},
      {"ALZ whole", "a.alz", alz, 3, EGG_DAMAGE_NONE},
      {"ALZ cut before the third entry", "a.alz", alz.substr(0, alzThird), 2, EGG_DAMAGE_UNEXPECTED_END},
      {"ALZ cut inside the third header", "a.alz", alz.substr(0, alzThird + 10), 2, EGG_DAMAGE_UNEXPECTED_END},
      {"ALZ cut just before the third name", "a.alz", alz.substr(0, alzName), 2,
       EGG_DAMAGE_UNEXPECTED_END},
      {"ALZ without its trailer", "a.alz", alz.substr(0, alz.size() - 16), 3, EGG_DAMAGE_UNEXPECTED_END},
      {"ALZ cut inside its comments", "a.alz", alzWithComment.substr(0, alzWithComment.size() - 20), 3,
       EGG_DAMAGE_UNEXPECTED_END},
      {"ALZ with a record of no known kind", "a.alz", replaced(alz, alzThird, "XLZ\x01"), 2, EGG_DAMAGE_HEADERS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = MakeTempDir() / c.file;
    WriteFile(path, c.bytes);
    EggHandle handle;
    ASSERT_EQ(handle.Open(path), 1u);
    const auto entries = handle.List();
    if (c.entries == 0) {  // over the budget: some of the children, never all
      EXPECT_GT(entries.size(), 2u);
      EXPECT_LT(entries.size(), overBudgetChildren + 1);
    } else {
      ASSERT_EQ(entries.size(), c.entries);
      for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].name, std::string(1, 'a' + i) + ".txt");
    }
    EXPECT_EQ(handle.Damage(), c.damage);
  }

  // The query needs an open archive.
  EggHandle closed;
  uint32_t flags = 7;
  EXPECT_EQ(EggLibrary().getArchiveDamage(closed.raw(), &flags), static_cast<uint32_t>(EGG_RESULT_FAIL));
  EXPECT_EQ(flags, 7u);
}

}  // namespace
}  // namespace velmor::test
