// Extraction and testing through UNACEV2.so: every supported entry of the samples comes out
// with its stored CRC, passwords are taken from the extract block or asked for, hostile
// names write nothing outside the destination, and a failed entry leaves no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "support/test_support.h"
#include "tests/decoders/ace_harness.h"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

fs::path Sample(const std::string& name) { return DataPath("samples/ace/" + name); }

std::vector<ListedEntry> ListOf(const fs::path& archive) {
  AceSession session;
  EXPECT_EQ(session.List(archive), 0);
  return session.log.listed;
}

fs::path OnDisk(const fs::path& root, std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return root / name;
}

// Every file below dir, relative, sorted.
std::vector<std::string> FilesBelow(const fs::path& dir) {
  std::vector<std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_directory()) files.push_back(fs::relative(e.path(), dir).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct ExtractCase {
  const char* sample;
  const char* password;
};

// ACE stores the bitwise NOT of the standard CRC-32.
TEST(AceExtract, EverySampleEntryComesOutWithItsCrc) {
  for (const ExtractCase& c : {ExtractCase{"v1/ALCHT.ACE", ""}, ExtractCase{"v1/Patch.ace", ""},
                               ExtractCase{"v1/ZGFX2.ace", ""}, ExtractCase{"v1/onefile.ace", ""},
                               ExtractCase{"v1/trps.ace", ""}, ExtractCase{"v1/zdir.ace", ""},
                               ExtractCase{"v1/multivolume.ace", ""},
                               // The sample notes give "1234" here, but that yields garbage (unace's
                               // own reference output is 15859 zero bytes); "pass" gives the stored CRC.
                               ExtractCase{"v1/passwd.ace", "pass"},
                               ExtractCase{"v2/dir2.ace", ""}, ExtractCase{"v2/multivol2.ace", ""},
                               ExtractCase{"v2/passwd2.ace", "1234"}}) {
    SCOPED_TRACE(c.sample);
    const auto entries = ListOf(Sample(c.sample));
    ASSERT_FALSE(entries.empty());
    const fs::path out = MakeTempDir("x");
    AceSession session;
    EXPECT_EQ(session.Extract(Sample(c.sample), out, "*", c.password), 0);
    EXPECT_TRUE(session.log.errors.empty());
    for (const ListedEntry& e : entries) {
      SCOPED_TRACE(e.name);
      const fs::path path = OnDisk(out, e.name);
      if (e.attributes & 0x10) {
        EXPECT_TRUE(fs::is_directory(path));
        continue;
      }
      ASSERT_TRUE(fs::is_regular_file(path));
      const std::string data = ReadFile(path);
      EXPECT_EQ(data.size(), e.size);
      EXPECT_EQ(~Crc32(data), e.crc);
    }
    // Nothing but the entries: no temporary files left over.
    for (const auto& file : FilesBelow(out)) EXPECT_EQ(file.find(".velmor-"), std::string::npos) << file;
  }
}

TEST(AceExtract, TestModeChecksWithoutWriting) {
  AceSession session;
  EXPECT_EQ(session.Test(Sample("v2/dir2.ace")), 0);
  ASSERT_FALSE(session.log.crcChecks.empty());
  for (const auto& [name, ok] : session.log.crcChecks) EXPECT_TRUE(ok) << name;
}

TEST(AceExtract, OneFileOfASolidArchive) {
  const fs::path out = MakeTempDir("x");
  AceSession session;
  EXPECT_EQ(session.Extract(Sample("v1/ZGFX2.ace"), out, "ZGFX2\\extra\\font5.DSL\r"), 0);
  EXPECT_EQ(FilesBelow(out), std::vector<std::string>{"ZGFX2/extra/font5.DSL"});
  EXPECT_EQ(~Crc32(ReadFile(out / "ZGFX2/extra/font5.DSL")), 0x3735938cu);
}

TEST(AceExtract, ExcludePathWritesIntoTheDestination) {
  const fs::path out = MakeTempDir("x");
  AceSession session;
  EXPECT_EQ(session.Extract(Sample("v1/ZGFX2.ace"), out, "ZGFX2\\Map\\mp0113.DSL\rZGFX2\\mouse.DSL\r", "", true), 0);
  EXPECT_EQ(FilesBelow(out), (std::vector<std::string>{"mouse.DSL", "mp0113.DSL"}));
}

TEST(AceExtract, NamesThatMatchNothingAreAnError) {
  const fs::path out = MakeTempDir("x");
  AceSession session;
  EXPECT_EQ(session.Extract(Sample("v1/onefile.ace"), out, "no-such-file\r"), ACE_ERROR_FILES);
  EXPECT_FALSE(session.log.errors.empty());
  EXPECT_TRUE(FilesBelow(out).empty());
}

TEST(AceExtract, PasswordIsAskedForWhenNoneIsGiven) {
  const fs::path out = MakeTempDir("x");
  AceSession session;
  session.offeredPassword = "1234";
  EXPECT_EQ(session.Extract(Sample("v2/passwd2.ace"), out), 0);
  EXPECT_EQ(std::count(session.log.requests.begin(), session.log.requests.end(), ACE_CALLBACK_REQUEST_PASSWORD), 1);
  EXPECT_EQ(~Crc32(ReadFile(out / "passwd2.m4")), 0xe1319f54u);
}

TEST(AceExtract, WrongPasswordFailsAndLeavesNothing) {
  for (const char* sample : {"v1/passwd.ace", "v2/passwd2.ace"}) {
    SCOPED_TRACE(sample);
    const fs::path out = MakeTempDir("x");
    AceSession session;  // answers a password request with the wrong "quillbranchy"
    EXPECT_EQ(session.Extract(Sample(sample), out, "*", "wrong"), ACE_ERROR_CRC);
    EXPECT_GE(std::count(session.log.requests.begin(), session.log.requests.end(), ACE_CALLBACK_REQUEST_PASSWORD), 1);
    EXPECT_TRUE(FilesBelow(out).empty());
  }
}

TEST(AceExtract, TraversalNamesWriteNothingOutside) {
  const fs::path outside = "/tmp/unace-dir-traversal";
  const bool existedBefore = fs::exists(outside);
  for (const char* sample : {"v1/dirtraversal1.ace", "v1/dirtraversal2.ace"}) {
    SCOPED_TRACE(sample);
    const fs::path root = MakeTempDir("t");
    const fs::path out = root / "a" / "b" / "c" / "d" / "e" / "f" / "g" / "dest";
    AceSession session;
    EXPECT_NE(session.Extract(Sample(sample), out), 0);
    EXPECT_FALSE(session.log.errors.empty());
    EXPECT_TRUE(FilesBelow(root).empty());
    if (!existedBefore) {
      EXPECT_FALSE(fs::exists(outside));
    }
  }
}

TEST(AceExtract, LinkOnTheWayIsRefused) {
  const fs::path out = MakeTempDir("x");
  const fs::path elsewhere = MakeTempDir("elsewhere");
  fs::create_directory_symlink(elsewhere, out / "ZGFX2");
  AceSession session;
  EXPECT_NE(session.Extract(Sample("v1/ZGFX2.ace"), out, "ZGFX2\\mouse.DSL\r"), 0);
  EXPECT_TRUE(FilesBelow(elsewhere).empty());
}

TEST(AceExtract, OverwriteFollowsTheAnswer) {
  const fs::path out = MakeTempDir("x");
  WriteFile(out / "CHANGES.LOG", "mine");
  {
    AceSession keep;
    keep.overwriteAnswer = ACE_CALLBACK_RETURN_NO;
    EXPECT_EQ(keep.Extract(Sample("v1/onefile.ace"), out), 0);
    EXPECT_EQ(std::count(keep.log.requests.begin(), keep.log.requests.end(), ACE_CALLBACK_REQUEST_OVERWRITE), 1);
    EXPECT_EQ(ReadFile(out / "CHANGES.LOG"), "mine");
  }
  {
    AceSession cancel;
    cancel.overwriteAnswer = ACE_CALLBACK_RETURN_CANCEL;
    EXPECT_EQ(cancel.Extract(Sample("v1/onefile.ace"), out), ACE_ERROR_USER);
    EXPECT_EQ(ReadFile(out / "CHANGES.LOG"), "mine");
  }
  AceSession replace;
  EXPECT_EQ(replace.Extract(Sample("v1/onefile.ace"), out), 0);
  EXPECT_EQ(~Crc32(ReadFile(out / "CHANGES.LOG")), 0x475833b1u);
}

TEST(AceExtract, DamagedDataLeavesNoHalfWrittenFile) {
  std::string bytes = ReadFile(Sample("v1/onefile.ace"));
  // Flip bytes in the middle of the compressed data (the headers stay intact).
  for (size_t i = 6000; i < 6040; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  const fs::path dir = MakeTempDir("d");
  WriteFile(dir / "damaged.ace", bytes);
  const fs::path out = dir / "out";
  AceSession session;
  EXPECT_NE(session.Extract(dir / "damaged.ace", out), 0);
  EXPECT_TRUE(FilesBelow(out).empty());
}

// Truncations and byte flips of every sample: each call returns, with a failure or not.
TEST(AceExtract, MutilatedArchivesNeverCrash) {
  const fs::path dir = MakeTempDir("m");
  for (const char* sample : {"v1/Patch.ace", "v1/ZGFX2.ace", "v2/dir2.ace", "v2/passwd2.ace", "v1/multivolume.ace"}) {
    const std::string bytes = ReadFile(Sample(sample));
    for (size_t cut : {size_t{10}, size_t{40}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
      SCOPED_TRACE(std::string(sample) + " cut at " + std::to_string(cut));
      WriteFile(dir / "cut.ace", bytes.substr(0, cut));
      AceSession session;
      session.List(dir / "cut.ace");
      EXPECT_NE(session.Test(dir / "cut.ace", "1234"), 0);
    }
    for (size_t step = 7; step < bytes.size(); step += bytes.size() / 23 + 1) {
      std::string flipped = bytes;
      flipped[step] = static_cast<char>(flipped[step] ^ 0xFF);
      WriteFile(dir / "flip.ace", flipped);
      AceSession session;
      session.List(dir / "flip.ace");
      session.Test(dir / "flip.ace", "1234");
    }
  }
}

TEST(AceExtract, ArchiveWithoutFilesListsAndExtractsNothing) {
  const fs::path dir = MakeTempDir("e");
  WriteFile(dir / "empty.ace", BuildStoredAce({}));
  AceSession session;
  EXPECT_EQ(session.List(dir / "empty.ace"), 0);
  EXPECT_TRUE(session.log.listed.empty());
  EXPECT_EQ(session.Extract(dir / "empty.ace", dir / "out"), 0);
  EXPECT_TRUE(FilesBelow(dir / "out").empty());
}

// Names come from the OEM code page: Korean CP949 where the bytes are valid CP949, else
// Western CP437; plain ASCII stays as it is.
TEST(AceExtract, NamesAreDecodedFromTheOemCodePage) {
  const fs::path dir = MakeTempDir("n");
  WriteFile(dir / "names.ace", BuildStoredAce({{"\xC7\xD1\xB1\xDB.txt", "korean", 0x20},
                                               {"caf\x82.txt", "western", 0x20},
                                               {"sub\\plain.txt", "ascii", 0x20}}));
  AceSession session;
  ASSERT_EQ(session.List(dir / "names.ace"), 0);
  ASSERT_EQ(session.log.listed.size(), 3u);
  EXPECT_EQ(session.log.listed[0].name, "\xED\x95\x9C\xEA\xB8\x80.txt");  // 한글.txt
  EXPECT_EQ(session.log.listed[1].name, "caf\xC3\xA9.txt");                   // café.txt
  EXPECT_EQ(session.log.listed[2].name, "sub\\plain.txt");
  EXPECT_EQ(session.Extract(dir / "names.ace", dir / "out"), 0);
  EXPECT_EQ(ReadFile(dir / "out" / "\xED\x95\x9C\xEA\xB8\x80.txt"), "korean");
  EXPECT_EQ(ReadFile(dir / "out" / "caf\xC3\xA9.txt"), "western");
  EXPECT_EQ(ReadFile(dir / "out" / "sub" / "plain.txt"), "ascii");
}

// A damaged entry of a non-solid archive fails alone; the others still come out.
TEST(AceExtract, OneBadEntryDoesNotStopTheOthers) {
  std::string archive = BuildStoredAce({{"first.txt", "first data", 0x20}, {"second.txt", "second data", 0x20}});
  const size_t at = archive.find("first data");
  archive[at] = 'F';  // the stored CRC no longer matches
  const fs::path dir = MakeTempDir("b");
  WriteFile(dir / "bad.ace", archive);
  AceSession session;
  EXPECT_EQ(session.Extract(dir / "bad.ace", dir / "out"), ACE_ERROR_CRC);
  EXPECT_EQ(FilesBelow(dir / "out"), std::vector<std::string>{"second.txt"});
  EXPECT_EQ(ReadFile(dir / "out" / "second.txt"), "second data");
}

// What the library hands to the loading program's temporary-file table.
std::vector<std::string> g_registeredNames;
int g_liveSlots = 0;
int RecordName(const char* path) {
  g_registeredNames.emplace_back(path);
  ++g_liveSlots;
  return static_cast<int>(g_registeredNames.size());
}
void ReleaseSlot(int) { --g_liveSlots; }

// The part files carry this process's id in the common form, their names reach the loading
// program's table (for its signal handler) before they are made, and every one is released
// and gone once its entry ends.
TEST(AceExtract, PartFilesAreRegisteredWithTheLoadingProgram) {
  void* module = dlopen(BinPath("UNACEV2.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr);
  using Forward = void (*)(int (*)(const char*), void (*)(int));
  const auto forward = reinterpret_cast<Forward>(dlsym(module, "VelmorForwardTempNames"));
  ASSERT_NE(forward, nullptr);
  forward(&RecordName, &ReleaseSlot);
  g_registeredNames.clear();
  g_liveSlots = 0;

  const fs::path out = MakeTempDir("x");
  AceSession session;
  ASSERT_EQ(session.Extract(Sample("v1/zdir.ace"), out), 0);
  ASSERT_FALSE(g_registeredNames.empty());
  const std::string tag = ".velmor-" + std::to_string(::getpid()) + "-";
  for (const std::string& name : g_registeredNames) {
    const fs::path part(name);
    EXPECT_EQ(part.string().rfind(out.string(), 0), 0u) << name;  // beside its target
    EXPECT_EQ(part.filename().string().front(), '.') << name;
    EXPECT_NE(name.find(tag), std::string::npos) << name;
    EXPECT_TRUE(name.ends_with(".part")) << name;
    EXPECT_FALSE(fs::exists(part)) << name;
  }
  EXPECT_EQ(g_liveSlots, 0);
  ::dlclose(module);
}

}  // namespace
}  // namespace velmor::test
