// Odd and hostile entries follow one rule in every format, whether 7z.so or one of our
// decoders reads it, seen through velmor-cli as a person sees it: an entry with no name left
// ("" or ".") or an absolute path is refused and reported so, never written under the
// archive's own name or below the destination; an entry that fails leaves nothing behind,
// not even the folders made for it; names that differ only in undecodable bytes stay two
// files; an LZMA dictionary beyond the decoder's limit is reported as needing more memory
// than Velmor allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "decoders/egg_fixture_builders.h"
#include "decoders/lzx_test_archive.h"
#include "fixtures.h"
#include "support/tar_builder.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, std::string>>;  // stored name ("/" separated), data

struct Format {
  const char* extension;
  std::function<std::string(const Entries&)> build;
  bool storesEmptyNames;  // a nameless ZIP item is 7-Zip's single stream; tar has no such entry
};

std::string Backslashed(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

const std::vector<Format>& Formats() {
  static const std::vector<Format> formats = {
      {"egg",
       [](const Entries& entries) {
         EggFixture egg;
         for (const auto& [name, data] : entries) {
           EggFixtureFile f;
           f.name = name;
           f.blocks = {data};
           egg.files.push_back(f);
         }
         return egg.Build();
       },
       true},
      {"alz",
       [](const Entries& entries) {
         AlzFixture alz;
         for (const auto& [name, data] : entries) {
           AlzFixtureFile f;
           f.name = name;
           f.data = data;
           alz.files.push_back(f);
         }
         return alz.Build();
       },
       true},
      {"ace",
       [](const Entries& entries) {
         std::vector<StoredAceMember> members;
         for (const auto& [name, data] : entries) members.push_back({Backslashed(name), data});
         return BuildStoredAce(members);
       },
       true},
      {"lzx",
       [](const Entries& entries) {
         std::vector<lzx::FixtureEntry> members;
         for (const auto& [name, data] : entries) members.emplace_back(name, data);
         return lzx::BuildLzx(members);
       },
       true},
      {"zip",
       [](const Entries& entries) {
         std::vector<ZipEntrySpec> specs;
         for (const auto& [name, data] : entries) specs.push_back({name, data});
         return BuildZip(specs);
       },
       false},
      {"tar",
       [](const Entries& entries) {
         std::vector<TarEntrySpec> specs;
         for (const auto& [name, data] : entries) specs.push_back({name, data});
         return BuildTar(specs);
       },
       false},
  };
  return formats;
}

struct CliRun {
  int status = -1;
  std::string output;
};

CliRun ExtractWithCli(const fs::path& archive, const fs::path& dest, const std::string& options = "") {
  CliRun run;
  run.status = RunCommand(Cli() + " x " + options + " " + ShellQuote(archive.string()) + " " +
                              ShellQuote(dest.string()) + " </dev/null",
                          &run.output);
  return run;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Everything below dir (folders too), relative to it.
std::vector<std::string> EverythingBelow(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir)) found.push_back(fs::relative(e.path(), dir).string());
  std::sort(found.begin(), found.end());
  return found;
}

// The cases where a format may be read by several readers (ZIP) run with one and with three
// (velmor-cli takes the count from VELMOR_EXTRACT_READERS; the other formats keep one).
class HostileEntriesReaders : public testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override { setenv("VELMOR_EXTRACT_READERS", std::to_string(GetParam()).c_str(), 1); }
  void TearDown() override { unsetenv("VELMOR_EXTRACT_READERS"); }
};

INSTANTIATE_TEST_SUITE_P(Workers, HostileEntriesReaders, testing::Values(1u, 3u),
                         [](const testing::TestParamInfo<unsigned>& info) { return "Readers" + std::to_string(info.param); });

TEST_P(HostileEntriesReaders, NamelessAndAbsoluteEntriesAreRefusedInEveryFormat) {
  const std::string absolute = "/velmor-hostile-abs/escape.txt";
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.extension);
    Entries entries = {{".", "dot"}, {absolute, "abs"}, {"ok.txt", "ok"}};
    if (format.storesEmptyNames) entries.insert(entries.begin(), {"", "empty"});
    const fs::path sandbox = MakeTempDir("sandbox");
    const fs::path archive = sandbox / (std::string("oddnames.") + format.extension);
    WriteFile(archive, format.build(entries));
    const fs::path dest = sandbox / "dest";

    const CliRun run = ExtractWithCli(archive, dest);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("OK\t" + (dest / "ok.txt").string() + "\n"), std::string::npos) << run.output;
    EXPECT_EQ(Count(run.output, "FAILED (unsafe path refused)"), entries.size() - 1) << run.output;
    EXPECT_EQ(run.output.find("oddnames"), std::string::npos) << "named after the archive:\n" << run.output;
    EXPECT_EQ(EverythingBelow(dest), std::vector<std::string>{"ok.txt"});
    EXPECT_FALSE(fs::exists(fs::path(absolute).parent_path()));
  }
}

TEST_P(HostileEntriesReaders, ARefusedLongPathLeavesNoFoldersBehind) {
  // Twenty folders of 250 bytes: each name is allowed, the whole path is longer than the
  // system takes, so the entry fails after the first folders could be made.
  std::string longPath;
  for (int i = 0; i < 20; ++i) longPath += std::string(250, static_cast<char>('a' + i)) + "/";
  longPath += "deep.txt";
  for (const Format& format : Formats()) {
    // LZX names hold at most 255 bytes; the tape builder writes plain 100-byte name fields.
    if (std::string(format.extension) == "lzx" || std::string(format.extension) == "tar") continue;
    SCOPED_TRACE(format.extension);
    const fs::path sandbox = MakeTempDir("sandbox");
    const fs::path archive = sandbox / (std::string("long.") + format.extension);
    WriteFile(archive, format.build({{"ok.txt", "ok"}, {longPath, "deep"}}));
    const fs::path dest = sandbox / "dest";

    const CliRun run = ExtractWithCli(archive, dest);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(Count(run.output, "FAILED"), 1u) << run.output;
    EXPECT_EQ(EverythingBelow(dest), std::vector<std::string>{"ok.txt"});
  }
}

// Two names that differ only in bytes of no code page: both files are written, by default
// and when overwriting, each with its own data.
TEST(HostileEntries, NamesDifferingInUndecodableBytesAreTwoFiles) {
  const Entries entries = {{"bad\xFF\xFE.txt", "first"}, {"bad\xFE\xFF.txt", "second"}};
  for (const char* extension : {"egg", "alz"}) {
    const Format& format = *std::find_if(Formats().begin(), Formats().end(),
                                         [&](const Format& f) { return std::string(f.extension) == extension; });
    for (const char* options : {"", "--overwrite"}) {
      SCOPED_TRACE(std::string(extension) + " " + options);
      const fs::path sandbox = MakeTempDir("sandbox");
      const fs::path archive = sandbox / (std::string("names.") + extension);
      WriteFile(archive, format.build(entries));
      const fs::path dest = sandbox / "dest";
      const CliRun run = ExtractWithCli(archive, dest, options);
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(Count(run.output, "OK\t"), 2u) << run.output;
      std::vector<std::string> contents;
      for (const auto& name : EverythingBelow(dest)) contents.push_back(ReadFile(dest / name));
      std::sort(contents.begin(), contents.end());
      EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
    }
  }
}

// 1 MiB of data claiming 1 GiB and a 512 MiB dictionary: refused before the dictionary is
// allocated, and reported as needing more memory than Velmor allows rather than damaged data.
TEST(HostileEntries, AnLzmaDictionaryBeyondTheLimitIsRefusedForItsMemory) {
  const std::string zeros(1 << 20, '\0');
  EggFixture egg;
  EggFixtureFile file;
  file.name = "zeros.bin";
  file.blocks = {EggLzmaBlock(zeros, 512u << 20)};
  file.blockMethod = 4;
  file.sizeOverride = 1u << 30;
  egg.files = {file};
  const fs::path sandbox = MakeTempDir("sandbox");
  WriteFile(sandbox / "dictionary.egg", egg.Build());
  const CliRun run = ExtractWithCli(sandbox / "dictionary.egg", sandbox / "dest");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("FAILED (needs more memory than Velmor allows)\t"), std::string::npos) << run.output;
  EXPECT_TRUE(EverythingBelow(sandbox / "dest").empty());
}

// The whole program, with its address space limited to 384 MiB (prlimit): listing an EGG
// whose 20,000 short records name one 60 KB folder as their parent (1.2 GB of paths if
// each copied it), and extracting an LZMA entry that declares a 512 MiB dictionary.
TEST(HostileEntries, HostileShapesStayWithinAFewHundredMiB) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address-space limit does not fit the sanitizers' shadow memory";
#endif
  const fs::path sandbox = MakeTempDir("sandbox");
  EggFixture parents;
  EggFixtureFile folder;
  folder.name = std::string(60000, 'P');
  folder.attributes = 0x80;
  parents.files.push_back(folder);
  for (int i = 0; i < 20000; ++i) {
    EggFixtureFile child;
    child.name = "c" + std::to_string(i);
    child.parentId = 0;
    parents.files.push_back(child);
  }
  WriteFile(sandbox / "parents.egg", parents.Build());
  EggFixture dictionary;
  EggFixtureFile zeros;
  zeros.name = "zeros.bin";
  zeros.blocks = {EggLzmaBlock(std::string(1 << 20, '\0'), 512u << 20)};
  zeros.blockMethod = 4;
  zeros.sizeOverride = 1u << 30;
  dictionary.files = {zeros};
  WriteFile(sandbox / "dictionary.egg", dictionary.Build());

  const std::string limited = "prlimit --as=" + std::to_string(384u << 20) + " " + Cli();
  // The list stops at the name budget: what it holds is listed, and the archive is said to be
  // damaged.
  std::string listing;
  EXPECT_EQ(RunCommand(limited + " l " + ShellQuote((sandbox / "parents.egg").string()), &listing), 1)
      << listing.substr(0, 500);
  EXPECT_GT(Count(listing, "\n"), 2u);
  EXPECT_NE(listing.find("velmor-cli: the archive is damaged (headers error); entries may be missing\n"),
            std::string::npos);
  std::string extraction;
  EXPECT_EQ(RunCommand(limited + " x " + ShellQuote((sandbox / "dictionary.egg").string()) + " " +
                           ShellQuote((sandbox / "dest").string()) + " </dev/null",
                       &extraction),
            1);
  EXPECT_NE(extraction.find("FAILED (needs more memory than Velmor allows)\t"), std::string::npos) << extraction;
}

}  // namespace
}  // namespace velmor::test
