// Every stored EGG and ALZ sample lists exactly as its reference listing says: names,
// sizes, CRCs, attributes, times, encryption flags and comments. The table was transcribed
// from the listing made for the samples by independent header walkers (see SOURCES.txt).
// Folder entries are listed without their stored trailing "/", with attribute 0x10.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "egg_library.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

// One row of the reference listing; rows are matched to entries by position, so their order must
// follow the archive's entry order.
struct ExpectedEntry {
  const char* name;
  uint64_t packedSize;
  uint64_t unpackedSize;
  uint32_t crc;
  uint32_t attribute;
  const char* modifiedUtc;  // "YYYY-MM-DD HH:MM:SS"; ALZ times read with TZ=UTC
  bool encrypted;
  const char* comment;
};

// A sample file under samples/egg and its rows in the order List returns them.
struct ExpectedArchive {
  const char* file;
  std::vector<ExpectedEntry> entries;
};

// Lets googletest print a parameter as its file name in failure messages instead of dumping the
// struct's bytes.
void PrintTo(const ExpectedArchive& a, std::ostream* os) { *os << a.file; }

// Built once and kept for the process; packed sizes larger than unpacked ones are the samples'
// real values and are compared literally, and the folder row shows the trailing "/" dropped and
// attribute 0x10.
const std::vector<ExpectedArchive>& SampleListings() {
  static const std::vector<ExpectedArchive> listings = {
    {"eggdotnet_test.alz",
     {
         {"test.txt", 32, 30, 0x54b33bff, 0x20, "2023-11-15 10:06:32", false, ""},
     }},
    {"low.alz",
     {
         {"한글파일.txt", 61, 56, 0xf223d6ec, 0x20, "2026-02-19 05:24:08", false, ""},
         {"subdir/nested/deep.txt", 22, 20, 0xaab59c3d, 0x20, "2026-02-19 05:24:08", false, ""},
         {"subdir/inner.txt", 30, 28, 0xda872f18, 0x20, "2026-02-19 05:24:08", false, ""},
         {"binary.bin", 281, 1024, 0xb70b4c26, 0x20, "2026-02-19 05:24:08", false, ""},
         {"empty.txt", 0, 0, 0x00000000, 0x20, "2026-02-19 05:24:08", false, ""},
         {"euckr_content.txt", 76, 71, 0x3e3e0f3f, 0x20, "2026-02-19 05:24:08", false, ""},
         {"hello.txt", 126, 131, 0x1b239eb9, 0x20, "2026-02-19 05:24:08", false, ""},
         {"large.txt", 34738, 131364, 0xfe5598ec, 0x20, "2026-02-19 05:24:10", false, ""},
         {"repeated.txt", 54, 720, 0x33ab076a, 0x20, "2026-02-19 05:24:08", false, ""},
         {"뷁테스트.txt", 69, 72, 0x64205eb3, 0x20, "2026-02-19 05:24:08", false, ""},
     }},
    {"normal.alz",
     {
         {"large.txt", 30475, 131364, 0xfe5598ec, 0x20, "2026-02-19 04:45:58", false, ""},
         {"repeated.txt", 54, 720, 0x33ab076a, 0x20, "2026-02-19 04:45:58", false, ""},
         {"뷁테스트.txt", 69, 72, 0x64205eb3, 0x20, "2026-02-19 04:45:58", false, ""},
         {"한글파일.txt", 61, 56, 0xf223d6ec, 0x20, "2026-02-19 04:45:58", false, ""},
         {"subdir/nested/deep.txt", 22, 20, 0xaab59c3d, 0x20, "2026-02-19 04:45:58", false, ""},
         {"subdir/inner.txt", 30, 28, 0xda872f18, 0x20, "2026-02-19 04:45:58", false, ""},
         {"binary.bin", 280, 1024, 0xb70b4c26, 0x20, "2026-02-19 04:45:58", false, ""},
         {"empty.txt", 0, 0, 0x00000000, 0x20, "2026-02-19 04:45:58", false, ""},
         {"euckr_content.txt", 76, 71, 0x3e3e0f3f, 0x20, "2026-02-19 04:45:58", false, ""},
         {"hello.txt", 126, 131, 0x1b239eb9, 0x20, "2026-02-19 04:45:58", false, ""},
     }},
    {"split.alz",
     {
         {"large.txt", 3760031, 10485774, 0xdee4d582, 0x20, "2026-02-19 05:06:34", false, ""},
         {"repeated.txt", 54, 720, 0x33ab076a, 0x20, "2026-02-19 05:06:34", false, ""},
         {"뷁테스트.txt", 69, 72, 0x64205eb3, 0x20, "2026-02-19 05:06:34", false, ""},
         {"한글파일.txt", 61, 56, 0xf223d6ec, 0x20, "2026-02-19 05:06:34", false, ""},
         {"subdir/nested/deep.txt", 22, 20, 0xaab59c3d, 0x20, "2026-02-19 05:06:34", false, ""},
         {"subdir/inner.txt", 30, 28, 0xda872f18, 0x20, "2026-02-19 05:06:34", false, ""},
         {"binary.bin", 280, 1024, 0xb70b4c26, 0x20, "2026-02-19 05:06:34", false, ""},
         {"empty.txt", 0, 0, 0x00000000, 0x20, "2026-02-19 05:06:34", false, ""},
         {"euckr_content.txt", 76, 71, 0x3e3e0f3f, 0x20, "2026-02-19 05:06:34", false, ""},
         {"hello.txt", 126, 131, 0x1b239eb9, 0x20, "2026-02-19 05:06:34", false, ""},
     }},
    {"store.alz",
     {
         {"large.txt", 131364, 131364, 0xfe5598ec, 0x20, "2026-02-19 04:45:58", false, ""},
         {"repeated.txt", 720, 720, 0x33ab076a, 0x20, "2026-02-19 04:45:58", false, ""},
         {"뷁테스트.txt", 72, 72, 0x64205eb3, 0x20, "2026-02-19 04:45:58", false, ""},
         {"한글파일.txt", 56, 56, 0xf223d6ec, 0x20, "2026-02-19 04:45:58", false, ""},
         {"subdir/nested/deep.txt", 20, 20, 0xaab59c3d, 0x20, "2026-02-19 04:45:58", false, ""},
         {"subdir/inner.txt", 28, 28, 0xda872f18, 0x20, "2026-02-19 04:45:58", false, ""},
         {"binary.bin", 1024, 1024, 0xb70b4c26, 0x20, "2026-02-19 04:45:58", false, ""},
         {"empty.txt", 0, 0, 0x00000000, 0x20, "2026-02-19 04:45:58", false, ""},
         {"euckr_content.txt", 71, 71, 0x3e3e0f3f, 0x20, "2026-02-19 04:45:58", false, ""},
         {"hello.txt", 131, 131, 0x1b239eb9, 0x20, "2026-02-19 04:45:58", false, ""},
     }},
    {"zip20.alz",
     {
         {"empty.txt", 0, 0, 0x00000000, 0x20, "2026-02-19 04:45:58", false, ""},
         {"euckr_content.txt", 76, 71, 0x3e3e0f3f, 0x20, "2026-02-19 04:45:58", true, ""},
         {"hello.txt", 126, 131, 0x1b239eb9, 0x20, "2026-02-19 04:45:58", true, ""},
         {"large.txt", 30475, 131364, 0xfe5598ec, 0x20, "2026-02-19 04:45:58", true, ""},
         {"repeated.txt", 54, 720, 0x33ab076a, 0x20, "2026-02-19 04:45:58", true, ""},
         {"뷁테스트.txt", 69, 72, 0x64205eb3, 0x20, "2026-02-19 04:45:58", true, ""},
         {"한글파일.txt", 61, 56, 0xf223d6ec, 0x20, "2026-02-19 04:45:58", true, ""},
         {"subdir/nested/deep.txt", 22, 20, 0xaab59c3d, 0x20, "2026-02-19 04:45:58", true, ""},
         {"subdir/inner.txt", 30, 28, 0xda872f18, 0x20, "2026-02-19 04:45:58", true, ""},
         {"binary.bin", 280, 1024, 0xb70b4c26, 0x20, "2026-02-19 04:45:58", true, ""},
     }},
    {"basic_deflate_folders.egg",
     {
         {"backgrounds/bliss.jpg", 745473, 745473, 0xe49d3dba, 0x0, "2023-11-20 20:54:26", false, ""},
         {"lorems/Lorem_ipsum.pdf", 64228, 70011, 0xc4d6c2b7, 0x0, "2023-11-20 20:54:49", false, ""},
         {"lorems/lorem_ipsum.txt", 6872, 34446, 0x80fe8573, 0x0, "2023-11-20 20:55:50", false, ""},
     }},
    {"extattr.egg",
     {
         {"Somehiddenfile.txt", 18, 18, 0xc99c0189, 0x2, "2023-11-30 11:46:21", false, ""},
         {"ReadonlyFile.txt", 18, 18, 0xc99c0189, 0x1, "2023-11-30 11:45:43", false, ""},
         {"test.txt", 20, 20, 0xec6afe47, 0x0, "2023-11-30 11:47:07", false, ""},
         {"Some folder", 0, 0, 0x00000000, 0x10, "2023-11-30 11:45:57", false, ""},
         {"testlink", 20, 20, 0xec6afe47, 0x0, "2023-11-30 11:47:07", false, ""},
     }},
    {"globalcomment.egg",
     {
         {"test.txt", 32, 30, 0x54b33bff, 0x0, "2023-11-15 10:06:32", false, ""},
     }},
    {"globalencrypt.egg",
     {
         {"test.txt", 32, 30, 0x54b33bff, 0x0, "2023-11-15 10:06:32", true, ""},
     }},
    {"lorem_long_aes128.egg",
     {
         {"lorem_ipsum_long.txt", 4697, 15238, 0x61df3eee, 0x0, "2023-12-29 13:10:06", true, "This file is encrypted using AES128"},
     }},
    {"lorem_long_aes256.egg",
     {
         {"lorem_ipsum_long.txt", 4697, 15238, 0x61df3eee, 0x0, "2023-12-29 13:10:06", true, "This file is encrypted using AES256"},
     }},
    {"lorem_long_store_lea128.egg",
     {
         {"lorem_ipsum_long.txt", 15238, 15238, 0x61df3eee, 0x0, "2023-12-29 13:10:06", true, ""},
     }},
    {"lorem_long_store_lea256.egg",
     {
         {"lorem_ipsum_long.txt", 15238, 15238, 0x61df3eee, 0x0, "2023-12-29 13:10:06", true, ""},
     }},
    {"lorem_long_zipEnc.egg",
     {
         {"lorem_ipsum_long.txt", 4697, 15238, 0x61df3eee, 0x0, "2023-12-29 13:10:06", true, "This file is encrypted using ZIP."},
     }},
    {"lorem_short_readonlyhidden.egg",
     {
         {"lorem_ipsum_short_readonly.txt", 298, 525, 0xf700ae3a, 0x1, "2023-12-29 13:07:06", false, ""},
         {"lorem_ipsum_short_hidden.txt", 298, 525, 0xf700ae3a, 0x2, "2023-12-29 13:07:06", false, ""},
     }},
    {"lzma_simple.egg",
     {
         {"test.txt", 28, 15, 0xc6c3c95d, 0x0, "2023-11-28 15:16:11", false, ""},
         {"lorem_ipsum.txt", 5723, 34446, 0x80fe8573, 0x0, "2023-11-20 20:55:50", false, ""},
     }},
    {"test128.egg",
     {
         {"test.txt", 32, 30, 0x54b33bff, 0x0, "2023-11-15 10:06:32", true, ""},
     }},
    {"test256.egg",
     {
         {"test.txt", 32, 30, 0x54b33bff, 0x0, "2023-11-15 10:06:32", true, ""},
     }},
    {"test_lea128_store.egg",
     {
         {"test.txt", 15, 15, 0xc6c3c95d, 0x0, "2024-01-04 11:18:33", true, ""},
     }},
    {"test_lea256_store.egg",
     {
         {"test.txt", 15, 15, 0xc6c3c95d, 0x0, "2024-01-04 11:18:33", true, ""},
     }},
    {"testzipenc.egg",
     {
         {"test.txt", 32, 30, 0x54b33bff, 0x0, "2023-11-15 10:06:32", true, ""},
     }},
    {"zeros.egg",
     {
         {"zeros.txt", 338, 197540460, 0xfc99de00, 0x0, "2023-11-21 01:09:09", false, ""},
     }},
  };
  return listings;
}

// Converts 100-nanosecond ticks counted from 1601 to Unix seconds: 133000000000000000 / 10000000 =
// 13300000000, minus the 11644473600 seconds between the two epochs, gives 1655526400. Sub-second
// ticks are dropped by the integer division.
std::string FormatFileTimeUtc(int64_t fileTime) {
  const std::time_t seconds = static_cast<std::time_t>(fileTime / 10000000 - 11644473600LL);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  // 32 bytes hold the 19 characters of the format and the terminator.
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

class SampleListing : public ::testing::TestWithParam<ExpectedArchive> {
 protected:
  // Sets TZ for the whole process, overwriting any value, and tzset makes the C library re-read
  // it, so local-time conversions done inside the loaded decoder also use UTC; later tests in the
  // process keep this setting.
  void SetUp() override {
    // ALZ stores local DOS times; reading them in UTC makes the listing's digits comparable.
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

// Opens the sample, asserts the entry count before the loop so indexing stays in range, and
// compares each field, labelling failures with the expected name.
TEST_P(SampleListing, MatchesReferenceListing) {
  const ExpectedArchive& expected = GetParam();
  EggHandle handle;
  ASSERT_EQ(handle.Open(DataPath(std::string("samples/egg/") + expected.file)), 1u);
  const std::vector<EggEntryInfo> entries = handle.List();
  ASSERT_EQ(entries.size(), expected.entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const EggEntryInfo& got = entries[i];
    const ExpectedEntry& want = expected.entries[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.packedSize, want.packedSize);
    EXPECT_EQ(got.unpackedSize, want.unpackedSize);
    EXPECT_EQ(got.crc, want.crc);
    EXPECT_EQ(got.attribute, want.attribute);
    // Compares the formatted text rather than ticks, so a mismatch prints a readable time.
    EXPECT_EQ(FormatFileTimeUtc(got.lastModified), want.modifiedUtc);
    // The encrypted field is a 64-bit integer; exactly 1 is expected for encrypted rows and 0
    // otherwise.
    EXPECT_EQ(got.encrypted, want.encrypted ? 1 : 0);
    EXPECT_EQ(got.comment, want.comment);
  }
}

// Test names may hold only letters, digits and underscores, so every other character becomes "_":
// "basic_deflate_folders.egg" becomes "basic_deflate_folders_egg". The names must stay unique
// across samples.
INSTANTIATE_TEST_SUITE_P(Samples, SampleListing, ::testing::ValuesIn(SampleListings()),
                         [](const ::testing::TestParamInfo<ExpectedArchive>& info) {
                           std::string name = info.param.file;
                           for (char& c : name) {
                             // The cast to unsigned char keeps std::isalnum defined for bytes
                             // above 0x7F.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// Both kinds are recognised by content and report their type; a file with a ZIP signature and an
// .egg extension is refused and sets the type to EGG_TYPE_INVALID, and a missing file is refused
// too, with the type left unchecked.
TEST(EggValidity, RecognisesBothKindsAndRejectsOthers) {
  const EggFunctions& lib = EggLibrary();
  int32_t type = -1;
  EXPECT_EQ(lib.isValidArchive(ToUtf16(DataPath("samples/egg/low.alz").string()).c_str(), &type), 1u);
  EXPECT_EQ(type, EGG_TYPE_ALZ);
  EXPECT_EQ(lib.isValidArchive(ToUtf16(DataPath("samples/egg/zeros.egg").string()).c_str(), &type), 1u);
  EXPECT_EQ(type, EGG_TYPE_EGG);
  const auto other = MakeTempDir() / "plain.egg";
  WriteFile(other, "PK\x03\x04 not an egg");
  EXPECT_NE(lib.isValidArchive(ToUtf16(other.string()).c_str(), &type), 1u);
  EXPECT_EQ(type, EGG_TYPE_INVALID);
  EXPECT_NE(lib.isValidArchive(ToUtf16((other.parent_path() / "missing.egg").string()).c_str(), &type), 1u);
}

TEST(EggHeaderRecord, KeepsTheDescribedFieldOrderWithNativePointers) {
  // The adapter reads these offsets; a reordered or resized field breaks it.
  static_assert(offsetof(EggFileHeader, fileName) == sizeof(void*));
  static_assert(offsetof(EggFileHeader, comment) == 2 * sizeof(void*));
  static_assert(offsetof(EggFileHeader, packedSize) < offsetof(EggFileHeader, unpackedSize));
  static_assert(offsetof(EggFileHeader, attribute) < offsetof(EggFileHeader, crc));
  static_assert(offsetof(EggFileHeader, lastModified) < offsetof(EggFileHeader, encrypted));
  // text and result both sit at offset 8, so they share one slot; which one is meaningful depends
  // on the message.
  static_assert(offsetof(EggCallbackData, text) == 8 && offsetof(EggCallbackData, result) == 8);
  EggHandle handle;
  ASSERT_EQ(handle.Open(DataPath("samples/egg/test128.egg")), 1u);
  EggFileHeader header{};
  ASSERT_EQ(EggLibrary().getFileHeader(handle.raw(), 0, &header), 1u);
  // The library fills size with its own record size; equality shows that it and this build agree
  // on the layout.
  EXPECT_EQ(header.size, sizeof(EggFileHeader));
  // The sample holds one entry, so index 1 must be refused.
  EXPECT_NE(EggLibrary().getFileHeader(handle.raw(), 1, &header), 1u) << "index past the end";
}

}  // namespace
}  // namespace velmor::test
