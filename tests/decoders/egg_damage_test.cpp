// Truncated and corrupted archives fail cleanly: opening either fails or lists what is
// intact, and extraction never reports success for data that is not right on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "egg_library.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

// Extracts whatever opens; every entry reported as extracted must match its CRC.
void ExpectCleanOutcome(const fs::path& archive, const std::string& password) {
  EggHandle handle;
  if (handle.Open(archive) != 1u) return;  // refusing the archive is a clean outcome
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
      ExpectCleanOutcome(cut, PasswordFor(file));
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

}  // namespace
}  // namespace velmor::test
