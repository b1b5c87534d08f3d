// Listing real archives through the engine: formats, volumes, legacy names, encrypted
// directories and bad input.
#include <gtest/gtest.h>

#include <clocale>
#include <map>

#include "engine/archive_fixtures.h"
#include "engine/compression_archive.h"
#include "engine/compression_error.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor::engine;
using namespace velmor::test;

namespace {

// An unknown format name throws std::runtime_error, not EJclCompressionError, so a misspelt name
// cannot quietly satisfy an EXPECT_THROW on the engine's error; size and mask go straight to the
// reader.
std::unique_ptr<TJclDecompressArchive> OpenAs(const std::string& formatName, const std::string& path,
                                              bool mask = false, uint64_t size = 0) {
  const auto* f = TJclCompressionArchiveFormats::Instance().FindByName(formatName);
  if (!f) throw std::runtime_error("no format " + formatName);
  return std::make_unique<TJclDecompressArchive>(*f, path, size, mask);
}

// Maps each stored name to its item after ListFiles; a repeated name keeps only the last item, and
// the pointers point into a, so the map must not outlive it.
std::map<std::string, const TJclCompressionItem*> ByName(const TJclCompressionArchive& a) {
  std::map<std::string, const TJclCompressionItem*> m;
  for (size_t i = 0; i < a.ItemCount(); ++i) m[a.Items(i).PackedName.str()] = &a.Items(i);
  return m;
}

}  // namespace

TEST(ArchiveListing, ZipEntriesCarryNamesSizesAndCrcs) {
  const auto dir = MakeTempDir("src");
  MakeTree(dir, {{"a.txt", "hello"}, {"docs/b.txt", std::string(10000, 'x')}, {"empty/", ""}});
  const auto zip = MakeTempDir("out") / "t.zip";
  Make7z(zip, dir);
  auto a = OpenAs("zip", zip.string());
  a->ListFiles();
  auto m = ByName(*a);
  // Each lookup is guarded by an ASSERT because operator[] on a missing key would insert a null
  // pointer that the next line would dereference.
  ASSERT_TRUE(m.count("a.txt"));
  EXPECT_EQ(m["a.txt"]->FileSize, 5u);
  EXPECT_TRUE(m["a.txt"]->HasCRC);
  EXPECT_EQ(m["a.txt"]->CRC, Crc32("hello"));
  ASSERT_TRUE(m.count("docs/b.txt"));
  EXPECT_EQ(m["docs/b.txt"]->FileSize, 10000u);
  // Ten thousand repeated 'x' bytes compress well, so a packed size below 10000 shows the real
  // packed size is read rather than a copy of the unpacked size.
  EXPECT_LT(m["docs/b.txt"]->PackedSize, 10000u);
  // The folder given as "empty/" to MakeTree is listed without its trailing slash.
  ASSERT_TRUE(m.count("empty"));
  EXPECT_TRUE(m["empty"]->Directory());
  EXPECT_NE(m["a.txt"]->LastWriteTime, 0u);
}

TEST(ArchiveListing, SplitVolumesReadAsOneArchive) {
  const auto dir = MakeTempDir("src");
  std::string big;
  for (int i = 0; i < 40000; ++i) big += std::to_string(i * 7919 % 10007);
  MakeTree(dir, {{"big.txt", big}, {"small.txt", "s"}});
  const auto out = MakeTempDir("out");
  Make7z(out / "a.7z", dir, "-mx0 -v50k");
  ASSERT_TRUE(std::filesystem::exists(out / "a.7z.002"));
  // The path is the %.3d pattern that yields a.7z.001, a.7z.002 and so on; mask=true goes with
  // that pattern, and the first volume's size is passed as the volume size.
  auto a = OpenAs("7z", (out / "a.7z.%.3d").string(), true, std::filesystem::file_size(out / "a.7z.001"));
  EXPECT_GE(a->VolumeCount(), 2u);
  a->ListFiles();
  auto m = ByName(*a);
  ASSERT_TRUE(m.count("big.txt"));
  EXPECT_EQ(m["big.txt"]->FileSize, big.size());
}

// Legacy names decode the same whatever the process's character locale (a Qt program runs
// under the environment's UTF-8 locale, the command line under "C").
class LegacyNames : public testing::TestWithParam<const char*> {
 protected:
  // The old locale name is copied into a std::string because the pointer setlocale returns may be
  // overwritten by the next call; the ASSERT fails the test when the requested locale is not
  // installed.
  void SetUp() override {
    previous_ = setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(setlocale(LC_CTYPE, GetParam()), nullptr);
  }
  // Restores the saved locale so that later tests in the same process run under the original one.
  void TearDown() override { setlocale(LC_CTYPE, previous_.c_str()); }
  std::string previous_;
};
// Runs every LegacyNames test twice, once under "C" and once under "C.UTF-8".
INSTANTIATE_TEST_SUITE_P(Locales, LegacyNames, testing::Values("C", "C.UTF-8"));

TEST_P(LegacyNames, DecodeWithTheCodePage) {
  // CP949 bytes without the UTF-8 flag, one of them a single syllable ("가" = B0 A1).
  const std::string hangul = "\xC7\xD1\xB1\xDB\xB9\xAE\xBC\xAD.txt";  // 한글문서.txt
  const std::string ga = "\xB0\xA1";
  const auto zip = MakeTempDir("out") / "cp949.zip";
  // Only the third entry carries the extra true field; the assertion message below treats it as
  // the flagged name that must not be re-decoded.
  WriteFile(zip, BuildZip({{hangul, "1"}, {ga, "2"}, {"\xED\x95\x9C.txt", "3", true}}));

  auto a = OpenAs("zip", zip.string());
  // No code page is chosen here, so the interface language is the only hint the guess has for the
  // unflagged names.
  a->NameCodePage.interfaceLanguage = "ko-KR";
  a->ListFiles();
  auto m = ByName(*a);
  EXPECT_TRUE(m.count("한글문서.txt"));
  EXPECT_TRUE(m.count("가"));
  EXPECT_TRUE(m.count("한.txt")) << "a flagged name stays as it is";

  // The code page chosen in the settings wins over the guess.
  auto b = OpenAs("zip", zip.string());
  // This time no interface language is set, so the explicit code page alone must decode the
  // two-byte name.
  b->NameCodePage.codePage = "CP949";
  b->ListFiles();
  EXPECT_TRUE(ByName(*b).count("가"));

  // Unflagged names that are valid UTF-8 stay UTF-8 under "auto".
  const auto zip2 = MakeTempDir("out") / "utf8-unflagged.zip";
  // This unflagged name is already valid UTF-8, so a Korean interface language must not make it be
  // re-read in the legacy code page.
  WriteFile(zip2, BuildZip({{"\xED\x95\x9C\xEA\xB8\x80.txt", "x"}}));
  auto c = OpenAs("zip", zip2.string());
  c->NameCodePage.interfaceLanguage = "ko-KR";
  c->ListFiles();
  EXPECT_TRUE(ByName(*c).count("한글.txt"));
}

// With -mhe=on the headers are encrypted too, so even listing the names needs the password.
TEST(ArchiveListing, EncryptedDirectoryAsksForThePassword) {
  const auto dir = MakeTempDir("src");
  MakeTree(dir, {{"secret.txt", "top secret"}});
  const auto archive = MakeTempDir("out") / "hidden.7z";
  Make7z(archive, dir, "-pgood -mhe=on");

  // Counts the OnPassword calls; the callback fills pw and returns true to go on.
  int asked = 0;
  auto a = OpenAs("7z", archive.string());
  a->OnPassword = [&](std::string& pw) {
    ++asked;
    pw = "good";
    return true;
  };
  a->ListFiles();
  // A right first answer must lead to exactly one request.
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(a->ItemCount(), 1u);
  EXPECT_EQ(a->Items(0).PackedName, "secret.txt");

  auto wrong = OpenAs("7z", archive.string());
  wrong->OnPassword = [](std::string& pw) {
    pw = "bad";
    return true;
  };
  // The callback answers "bad" every time it is called, and listing must end in
  // EJclCompressionError.
  EXPECT_THROW(wrong->ListFiles(), EJclCompressionError);

  auto declined = OpenAs("7z", archive.string());
  declined->OnPassword = [](std::string&) { return false; };
  // Returning false declines the request; listing fails with the same error type.
  EXPECT_THROW(declined->ListFiles(), EJclCompressionError);
}

TEST(ArchiveListing, BadInputFailsCleanly) {
  const auto dir = MakeTempDir("bad");
  // Five thousand copies of one byte carry no archive signature, and the next file is empty.
  WriteFile(dir / "random.zip", std::string(5000, '\x37'));
  WriteFile(dir / "empty.zip", "");
  // A real archive cut short.
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", std::string(50000, 'a')}, {"b.txt", "b"}});
  Make7z(dir / "whole.7z", src);
  const std::string whole = ReadFile(dir / "whole.7z");
  // Half of a valid 7z keeps the start of the archive but loses its end.
  WriteFile(dir / "cut.7z", whole.substr(0, whole.size() / 2));

  // OpenAs runs outside EXPECT_THROW, so even the never-written missing.zip must be accepted at
  // construction and fail only in ListFiles, with the engine's own error type.
  for (const auto& [format, file] : std::vector<std::pair<std::string, std::string>>{
           {"zip", "random.zip"}, {"zip", "empty.zip"}, {"7z", "cut.7z"}, {"zip", "missing.zip"}}) {
    auto a = OpenAs(format, (dir / file).string());
    EXPECT_THROW(a->ListFiles(), EJclCompressionError) << file;
  }
}

// A ratio means something only for an entry with a packed size of its own: not in a solid
// block that several entries share, and not in a format that stores without compressing.
TEST(ArchiveListing, EntriesSharingABlockOrStoredWithoutCompressionHaveNoOwnPackedSize) {
  const auto dir = MakeTempDir("src");
  MakeTree(dir, {{"a.txt", std::string(4000, 'a')}, {"b.txt", std::string(3000, 'b')}, {"c.txt", "c"}});
  struct Case {
    const char* name;
    const char* format;
    const char* switches;
    bool own;
  };
  // own says whether every entry should carry a packed size of its own: true for zip and non-solid
  // 7z; false for solid 7z, where entries share one block, and for tar, which stores without
  // compressing.
  const Case cases[] = {
      {"t.zip", "zip", "", true},
      {"solid.7z", "7z", "-ms=on", false},
      {"plain.7z", "7z", "-ms=off", true},
      {"t.tar", "tar", "", false},
  };
  for (const Case& c : cases) {
    const auto archive = MakeTempDir("out") / c.name;
    // The switches pass straight to 7z, and the archive's extension picks the format it writes.
    Make7z(archive, dir, c.switches);
    auto a = OpenAs(c.format, archive.string());
    a->ListFiles();
    auto m = ByName(*a);
    for (const char* entry : {"a.txt", "b.txt", "c.txt"}) {
      ASSERT_TRUE(m.count(entry)) << c.name << " " << entry;
      EXPECT_EQ(m[entry]->OwnPackedSize, c.own) << c.name << " " << entry;
    }
  }
}

// Creation and access times live beside the entry record; they are read when the archive
// carries them and are zero when it does not.
TEST(ArchiveListing, CreationAndAccessTimesAreReadWhenStored) {
  const auto dir = MakeTempDir("src");
  MakeTree(dir, {{"a.txt", "hello"}});
  const auto out = MakeTempDir("out");
  // -mtc and -mta turn storing creation and access times on or off; the write time is stored in
  // both archives, so only the two optional times should differ.
  Make7z(out / "times.7z", dir, "-mtc=on -mta=on");
  Make7z(out / "plain.7z", dir, "-mtc=off -mta=off");
  auto times = OpenAs("7z", (out / "times.7z").string());
  times->ListFiles();
  ASSERT_EQ(times->ItemCount(), 1u);
  EXPECT_NE(times->Items(0).CreationTime(), 0u);
  EXPECT_NE(times->Items(0).LastAccessTime(), 0u);
  EXPECT_NE(times->Items(0).LastWriteTime, 0u);
  auto plain = OpenAs("7z", (out / "plain.7z").string());
  plain->ListFiles();
  ASSERT_EQ(plain->ItemCount(), 1u);
  EXPECT_EQ(plain->Items(0).CreationTime(), 0u);
  EXPECT_EQ(plain->Items(0).LastAccessTime(), 0u);
  EXPECT_NE(plain->Items(0).LastWriteTime, 0u);
}
