// Archives shaped to make the decoder spend memory or confuse names: parent references that
// multiply a long name, an LZMA dictionary far beyond the data, names with bytes of no code
// page, and entries that fail after their folders were made. Memory bounds are checked in a
// child process whose address space is limited (RLIMIT_AS), so an allocation past the
// bound fails there instead of being measured.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "egg_fixture_builders.h"
#include "egg_library.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMiB = 1024 * 1024;

// Runs body in a forked child limited to limitMiB of address space; answers the child's
// exit status (body's answer; 0 means every check held), or -1 when it died of a signal.
int InLimitedChild(size_t limitMiB, const std::function<int()>& body) {
  (void)EggLibrary();  // loaded before the limit, as the program has it loaded
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{limitMiB * kMiB, limitMiB * kMiB};
    int answer = 97;
    if (setrlimit(RLIMIT_AS, &limit) == 0) {
      try {
        answer = body();
      } catch (...) {
        answer = 98;
      }
    }
    std::fflush(nullptr);
    _exit(answer);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

fs::path WriteArchive(const std::string& bytes, const std::string& name) {
  const fs::path path = MakeTempDir("archive") / name;
  WriteFile(path, bytes);
  return path;
}

EggFixtureFile StoredFile(const std::string& name, const std::string& data) {
  EggFixtureFile f;
  f.name = name;
  f.blocks = {data};
  return f;
}

// One folder with a 60 KB name and 20,000 files that name it as their parent: 1.1 MB on
// disk, 1.2 GB of paths if every child copied its parent's name.
TEST(EggHostile, ParentReferencesCannotMultiplyTheNames) {
  if (SanitizedBuild()) GTEST_SKIP() << "the address-space limit does not fit the sanitizers' shadow memory";
  EggFixture egg;
  EggFixtureFile folder;
  folder.name = std::string(60000, 'P');
  folder.attributes = 0x80;
  egg.files.push_back(folder);
  for (int i = 0; i < 20000; ++i) {
    EggFixtureFile child;
    child.name = "c" + std::to_string(i);
    child.parentId = 0;
    egg.files.push_back(child);
  }
  const std::string bytes = egg.Build();
  const fs::path archive = WriteArchive(bytes, "parents.egg");
  const uint64_t nameBudget = kMiB + 8 * bytes.size();  // the decoder's documented bound

  const int status = InLimitedChild(256, [&]() -> int {
    EggHandle handle;
    if (handle.Open(archive) != 1) return 1;
    const auto entries = handle.List();
    if (entries.size() < 2 || entries.size() > egg.files.size()) return 2;
    uint64_t nameBytes = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      nameBytes += entries[i].name.size();
      if (i > 0 && entries[i].name != folder.name + "/c" + std::to_string(i - 1)) return 3;
    }
    return nameBytes <= nameBudget ? 0 : 4;
  });
  EXPECT_EQ(status, 0) << "1: not opened, 2: no children listed, 3: a child's path is wrong, 4: over the name budget, "
                          "other: failed inside the 256 MiB limit";
}

TEST(EggHostile, LzmaDictionaryIsCappedByTheDataAndRefusedBeyondTheLimit) {
  if (SanitizedBuild()) GTEST_SKIP() << "the address-space limit does not fit the sanitizers' shadow memory";
  const std::string zeros(kMiB, '\0');
  struct Case {
    const char* what;
    uint32_t declaredSize;  // the block's unpacked size as recorded
    int32_t expected;       // EGG_RESULT_* of the entry
  } cases[] = {
      // 512 MiB declared, 1 MiB of data: the dictionary needs no more than the data.
      {"data smaller than the dictionary", static_cast<uint32_t>(kMiB), EGG_RESULT_SUCCESS},
      // 1 GiB claimed: a dictionary of 512 MiB would be honoured; refused for the memory it needs.
      {"dictionary beyond the limit", 1024u * kMiB, EGG_RESULT_MEMORY_LIMIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EggFixture egg;
    EggFixtureFile file = StoredFile("zeros.bin", EggLzmaBlock(zeros, 512u * kMiB));
    file.blockMethod = 4;
    file.sizeOverride = c.declaredSize;
    file.crcOverride = Crc32(zeros);
    egg.files = {file};
    const fs::path archive = WriteArchive(egg.Build(), "dictionary.egg");
    const fs::path dest = MakeTempDir("dest");
    const int status = InLimitedChild(200, [&]() -> int {
      EggHandle handle;
      if (handle.Open(archive) != 1) return 101;
      handle.ExtractAllTo(dest);
      handle.Extract();
      for (const auto& e : handle.events) {
        if (e.message == EGG_EVENT_ENTRY_FINISH) return e.result;
      }
      return 102;
    });
    EXPECT_EQ(status, c.expected) << "10: over the memory limit, 8: unsupported, 7: data error, 1: extracted";
    if (c.expected == EGG_RESULT_SUCCESS) {
      EXPECT_EQ(ReadFile(dest / "zeros.bin"), zeros);
    } else {
      EXPECT_TRUE(fs::is_empty(dest));
    }
  }
}

// Bytes that are neither UTF-8 nor valid in the code page read the whole name as CP437, as
// the ACE decoder does: each byte keeps its own character, so the names stay apart.
TEST(EggHostile, NamesWithUndecodableBytesStayApart) {
  const std::string first = "bad\xFF\xFE.txt", second = "bad\xFE\xFF.txt";
  // CP437: 0xFF is U+00A0, 0xFE is U+25A0.
  const std::string firstRead = "bad\xC2\xA0\xE2\x96\xA0.txt", secondRead = "bad\xE2\x96\xA0\xC2\xA0.txt";
  EggFixture plain, localized;
  plain.files = {StoredFile(first, "1"), StoredFile(second, "2")};
  localized.files = plain.files;
  for (auto& f : localized.files) f.locale = 949;
  AlzFixture alz;
  alz.files.resize(2);
  alz.files[0].name = first;
  alz.files[0].data = "1";
  alz.files[1].name = second;
  alz.files[1].data = "2";
  for (const auto& [bytes, file] :
       {std::pair{plain.Build(), "n.egg"}, std::pair{localized.Build(), "l.egg"}, std::pair{alz.Build(), "n.alz"}}) {
    SCOPED_TRACE(file);
    EggHandle handle;
    ASSERT_EQ(handle.Open(WriteArchive(bytes, file)), 1u);
    const auto entries = handle.List();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, firstRead);
    EXPECT_EQ(entries[1].name, secondRead);
    const fs::path dest = MakeTempDir("dest");
    handle.ExtractAllTo(dest);
    EXPECT_EQ(handle.Extract(), 1u);
    EXPECT_EQ(ReadFile(dest / firstRead), "1");
    EXPECT_EQ(ReadFile(dest / secondRead), "2");
  }
}

// Folders made for an entry that then fails (damaged data, a name the file system refuses)
// are taken away again; folders of entries that succeeded stay.
TEST(EggHostile, AFailedEntryLeavesNoFolders) {
  const std::string tooLong = std::string(300, 'n') + ".txt";  // longer than a file name may be
  EggFixture egg;
  egg.files = {StoredFile("kept/a.txt", "a"), StoredFile("kept/new/deeper/bad.txt", "bad"),
               StoredFile("made/for/" + tooLong, "long")};
  egg.files[1].crcOverride = 0x12345678;
  AlzFixture alz;
  for (const EggFixtureFile& f : egg.files) {
    AlzFixtureFile a;
    a.name = f.name;
    a.data = f.blocks.front();
    alz.files.push_back(a);
  }
  alz.files[1].crcOverride = 0x12345678;
  for (const auto& [bytes, file] : {std::pair{egg.Build(), "f.egg"}, std::pair{alz.Build(), "f.alz"}}) {
    SCOPED_TRACE(file);
    EggHandle handle;
    ASSERT_EQ(handle.Open(WriteArchive(bytes, file)), 1u);
    const fs::path dest = MakeTempDir("dest");
    handle.ExtractAllTo(dest);
    EXPECT_NE(handle.Extract(), 1u);
    std::set<std::string> below;
    for (const auto& e : fs::recursive_directory_iterator(dest)) below.insert(fs::relative(e.path(), dest).string());
    EXPECT_EQ(below, (std::set<std::string>{"kept", "kept/a.txt"}));
  }
}

}  // namespace
}  // namespace velmor::test
