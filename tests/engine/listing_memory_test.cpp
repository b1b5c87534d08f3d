// What the engine keeps per listed entry beside what 7z.so keeps for the same archive: an
// archive of a million entries is sized by it. Counted in heap bytes in use (not timed), with
// 7z.so's share measured by opening the same archive through the library alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/compression_archive.h"
#include "engine/file_streams.h"
#include "engine/sevenzip_library.h"
#include "support/heap_in_use.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor::engine;
using namespace velmor::test;

namespace {

std::string EntryName(size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "f%03zu/e%07zu", i % 100, i);
  return name;
}

}  // namespace

TEST(ListingMemory, EngineKeepsUnder100BytesPerEntryBesideTheLibrary) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator does not report to mallinfo2";
#endif
  constexpr size_t kEntries = 40000;
  const auto zip = MakeTempDir("mem") / "empty.zip";
  {
    std::vector<ZipEntrySpec> specs;
    specs.reserve(kEntries);
    for (size_t i = 0; i < kEntries; ++i) specs.push_back({EntryName(i), ""});
    WriteFile(zip, BuildZip(specs));
  }
  const auto* format = TJclCompressionArchiveFormats::Instance().FindByName("zip");
  ASSERT_NE(format, nullptr);
  ASSERT_NE(SevenZipLibrary::Instance(), nullptr);

  size_t libraryShare = 0;
  {
    auto stream = InFileStream::Open(zip);
    ASSERT_TRUE(stream);
    auto reader = SevenZipLibrary::Instance()->Create<IInArchive>(format->ClassID, IID_IInArchive);
    ASSERT_TRUE(reader);
    const uint64_t maxCheck = 1 << 20;
    const size_t before = HeapInUse();
    ASSERT_EQ(reader->Open(stream.Get(), &maxCheck, nullptr), S_OK);
    uint32_t count = 0;
    ASSERT_EQ(reader->GetNumberOfItems(&count), S_OK);
    ASSERT_EQ(count, kEntries);
    libraryShare = HeapInUse() - before;
    reader->Close();
  }

  TJclDecompressArchive archive(*format, zip.string(), 0, false);
  const size_t before = HeapInUse();
  archive.ListFiles();
  const size_t total = HeapInUse() - before;
  ASSERT_EQ(archive.ItemCount(), kEntries);
  EXPECT_EQ(archive.Items(kEntries - 1).PackedName, EntryName(kEntries - 1));

  const double ownPerEntry = (static_cast<double>(total) - static_cast<double>(libraryShare)) / kEntries;
  EXPECT_LT(ownPerEntry, 100.0) << "library " << libraryShare / kEntries << " B/entry, engine " << ownPerEntry;
  EXPECT_GT(ownPerEntry, 0.0) << "the engine's own records were not counted";
}

// After extracting every entry, the archive keeps no path per entry: where an entry went is
// worked out from the destination and its stored name when someone asks.
TEST(ListingMemory, ExtractionKeepsNoPathPerEntry) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator does not report to mallinfo2";
#endif
  constexpr size_t kEntries = 40000;
  const auto dir = MakeTempDir("extract-mem");
  const auto zip = dir / "empty.zip";
  {
    std::vector<ZipEntrySpec> specs;
    specs.reserve(kEntries);
    for (size_t i = 0; i < kEntries; ++i) specs.push_back({EntryName(i), ""});
    WriteFile(zip, BuildZip(specs));
  }
  const auto* format = TJclCompressionArchiveFormats::Instance().FindByName("zip");
  ASSERT_NE(format, nullptr);
  TJclDecompressArchive archive(*format, zip.string(), 0, false);
  archive.ListFiles();
  ASSERT_EQ(archive.ItemCount(), kEntries);

  ExtractRequest request;
  request.all = true;
  request.destination = (dir / "out").string();
  request.workers = 1;
  ExtractObserver observer;
  const size_t before = HeapInUse();
  const ExtractReport report = archive.Extract(request, observer);
  const double keptPerEntry = (static_cast<double>(HeapInUse()) - static_cast<double>(before)) / kEntries;
  ASSERT_EQ(report.Count(TJclCompressionOperationSuccess::osOK), kEntries);
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / EntryName(kEntries - 1)));
  EXPECT_LT(keptPerEntry, 16.0) << "bytes kept per entry after the extraction, its report included";
}
