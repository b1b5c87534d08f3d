// velmor-cli a and d: creating, adding, splitting, encrypting and deleting through the session.
#include <gtest/gtest.h>

#include "engine/archive_fixtures.h"
#include "support/test_support.h"

using namespace velmor::test;

namespace {

// Each command starts with the quoted path of the built velmor-cli, so a build folder with spaces
// does not split the shell command.
std::string Cli() { return ShellQuote(BinPath("velmor-cli").string()); }
// Every path goes through the shell as part of a command string, so each one is quoted.
std::string Q(const std::filesystem::path& p) { return ShellQuote(p.string()); }

// Lists through the CLI and keeps only the first and sixth tab-separated columns, which the
// expected strings read as the kind (F or D) and the path. The exit status is ignored, so a failed
// listing shows only as a wrong string.
std::string Listing(const std::filesystem::path& archive) {
  std::string out;
  RunCommand(Cli() + " l " + Q(archive) + " | cut -f1,6", &out);
  return out;
}

}  // namespace

TEST(CliWrite, CreatesAddsAndDeletes) {
  const auto dir = MakeTempDir("w");
  MakeTree(dir / "in", {{"a.txt", "alpha"}, {"docs/b.txt", "beta"}, {"docs/img/c.png", "png"}});
  std::string out;
  // One file and one folder are added at level 9: a.txt lands at the root, and docs keeps its own
  // name as the top of its paths, with its subfolder included.
  ASSERT_EQ(RunCommand(Cli() + " a -l 9 " + Q(dir / "n.zip") + " " + Q(dir / "in/a.txt") + " " + Q(dir / "in/docs"), &out), 0)
      << out;
  EXPECT_EQ(Listing(dir / "n.zip"), "F\ta.txt\nD\tdocs\nF\tdocs/b.txt\nD\tdocs/img\nF\tdocs/img/c.png\n");
  // 7z reads the written ZIP independently, so the archive is valid beyond velmor's own reader.
  ASSERT_EQ(RunCommand("7z t " + Q(dir / "n.zip"), &out), 0);

  WriteFile(dir / "new.txt", "new");
  ASSERT_EQ(RunCommand(Cli() + " a " + Q(dir / "n.zip") + " " + Q(dir / "new.txt"), &out), 0) << out;
  // Deleting the folder docs/img also removes docs/img/c.png beneath it, while docs/b.txt and the
  // newly added new.txt remain.
  ASSERT_EQ(RunCommand(Cli() + " d " + Q(dir / "n.zip") + " docs/img a.txt", &out), 0) << out;
  EXPECT_EQ(Listing(dir / "n.zip"), "D\tdocs\nF\tdocs/b.txt\nF\tnew.txt\n");
}

TEST(CliWrite, SplitsAndEncrypts) {
  const auto dir = MakeTempDir("w");
  std::string noise;
  uint32_t x = 99;
  // A linear congruential generator, keeping the top byte of each step, gives 50,000 bytes that
  // barely compress, so the 20K volume size must yield several volumes.
  for (int i = 0; i < 50000; ++i) noise += static_cast<char>((x = x * 1664525 + 1013904223) >> 24);
  WriteFile(dir / "noise.bin", noise);
  std::string out;
  ASSERT_EQ(RunCommand("echo 'pass word' | " + Cli() + " a --password-stdin -v 20K " + Q(dir / "s.7z") + " " +
                           Q(dir / "noise.bin"),
                       &out),
            0)
      << out;
  // 50,000 bytes at 20,480 per volume need three volumes (2.44 rounded up). The number goes before
  // the extension: s.001.7z to s.003.7z.
  EXPECT_TRUE(std::filesystem::exists(dir / "s.001.7z"));
  EXPECT_TRUE(std::filesystem::exists(dir / "s.003.7z"));
  // The 7z command knows only a.7z.001-style names: it tests the volumes joined.
  ASSERT_EQ(RunCommand("cd " + Q(dir) + " && cat s.001.7z s.002.7z s.003.7z > joined.7z", &out), 0);
  EXPECT_EQ(RunCommand("7z t -p'pass word' " + Q(dir / "joined.7z"), &out), 0) << out;
  // A wrong password must fail, which shows the data is encrypted and not only stored.
  EXPECT_NE(RunCommand("7z t -pwrong " + Q(dir / "joined.7z"), &out), 0);
  // The CLI opens the set from its first volume and finds the other volumes by their names.
  EXPECT_EQ(RunCommand("echo 'pass word' | " + Cli() + " t --password-stdin " + Q(dir / "s.001.7z"), &out), 0) << out;
}

TEST(CliWrite, RefusesWhatCannotBeWritten) {
  const auto dir = MakeTempDir("w");
  WriteFile(dir / "a.txt", "a");
  std::string out;
  // A format that cannot be written is a usage error (64). A missing input exits with 1 and names
  // the file.
  EXPECT_EQ(RunCommand(Cli() + " a " + Q(dir / "x.rar") + " " + Q(dir / "a.txt"), &out), 64) << out;
  EXPECT_EQ(RunCommand(Cli() + " a " + Q(dir / "x.zip") + " " + Q(dir / "missing.txt"), &out), 1) << out;
  EXPECT_NE(out.find("missing.txt"), std::string::npos);
  // ar builds a .deb that d cannot delete from, so d exits with 1.
  ASSERT_EQ(RunCommand("cd " + Q(dir) + " && ar rc p.deb a.txt", &out), 0);
  EXPECT_EQ(RunCommand(Cli() + " d " + Q(dir / "p.deb") + " a.txt", &out), 1) << out;
  // A volume size with an unknown unit is a usage error (64), like the unwritable format.
  EXPECT_EQ(RunCommand(Cli() + " a -v 10X " + Q(dir / "y.zip") + " " + Q(dir / "a.txt"), &out), 64);
}

TEST(CliWrite, ASecondSplitArchiveOfTheSameNameLeavesTheFirstSetWhole) {
  const auto dir = MakeTempDir("w");
  std::string noise;
  uint32_t x = 5;
  for (int i = 0; i < 50000; ++i) noise += static_cast<char>((x = x * 1664525 + 1013904223) >> 24);
  WriteFile(dir / "big.bin", noise);
  WriteFile(dir / "small.txt", "small");
  std::string out;
  ASSERT_EQ(RunCommand(Cli() + " a -v 20K " + Q(dir / "vol.7z") + " " + Q(dir / "big.bin"), &out), 0) << out;
  // The first set's first and last volumes are read before the second run, so any rewrite of them
  // would show as a difference.
  const std::string first = ReadFile(dir / "vol.001.7z");
  const std::string third = ReadFile(dir / "vol.003.7z");
  ASSERT_EQ(RunCommand(Cli() + " a -v 20K " + Q(dir / "vol.7z") + " " + Q(dir / "small.txt"), &out), 0) << out;
  // The second set gets (2) before the volume number, and the CLI prints the path of its first
  // volume.
  EXPECT_EQ(out, (dir / "vol(2).001.7z").string() + "\n");
  EXPECT_EQ(ReadFile(dir / "vol.001.7z"), first);
  EXPECT_EQ(ReadFile(dir / "vol.003.7z"), third);
  EXPECT_EQ(Listing(dir / "vol(2).001.7z"), "F\tsmall.txt\n");
}

TEST(CliWrite, TgzAndTbzWrapTheirInputsInATar) {
  const auto dir = MakeTempDir("w");
  MakeTree(dir / "in", {{"a.txt", "alpha"}, {"folder/b.txt", "beta"}});
  // TMPDIR is the folder scanned after each case for anything the tar wrapping left behind.
  const std::string tmp = std::getenv("TMPDIR");
  struct Case {
    std::string archive;
    std::vector<std::string> inputs;
    std::string tarName;  // the name gzip stores for the tar (bzip2 stores none)
    std::string listing;  // what tar lists
  };
  // gzip records the name of the tar it wraps, which 7z shows as one Path line. bzip2 stores no
  // name, so those cases expect no line.
  for (const Case& c : std::vector<Case>{{"c.tgz", {"folder"}, "c.tar", "folder/\nfolder/b.txt\n"},
                                         {"d.tgz", {"a.txt"}, "d.tar", "a.txt\n"},
                                         {"e.tar.gz", {"a.txt", "folder"}, "e.tar", "a.txt\nfolder/\nfolder/b.txt\n"},
                                         {"f.tbz", {"folder"}, "", "folder/\nfolder/b.txt\n"},
                                         {"g.tar.bz2", {"a.txt"}, "", "a.txt\n"}}) {
    SCOPED_TRACE(c.archive);
    std::string inputs, out;
    for (const auto& i : c.inputs) inputs += " " + Q(dir / "in" / i);
    ASSERT_EQ(RunCommand(Cli() + " a " + Q(dir / c.archive) + inputs, &out), 0) << out;
    // Sorting under the C locale keeps the expected order independent of the environment.
    ASSERT_EQ(RunCommand("tar tf " + Q(dir / c.archive) + " | LC_ALL=C sort", &out), 0) << out;
    EXPECT_EQ(out, c.listing);
    RunCommand("7z l -slt -ba " + Q(dir / c.archive) + " | grep '^Path = '", &out);
    EXPECT_EQ(out, c.tarName.empty() ? "" : "Path = " + c.tarName + "\n");
    // The wrapped tar lived in a private folder that is gone now.
    for (const auto& e : std::filesystem::directory_iterator(tmp)) {
      const std::string name = e.path().filename().string();
      EXPECT_FALSE(name.starts_with("velmor-") || name.ends_with(".tar")) << "left behind: " << e.path();
    }
  }
}

TEST(CliWrite, APasswordForAFormatThatCannotEncryptIsRefused) {
  const auto dir = MakeTempDir("w");
  WriteFile(dir / "a.txt", "a");
  for (const std::string name : {"x.tar", "x.tgz", "x.wim"}) {
    std::string out;
    EXPECT_EQ(RunCommand("echo secret | " + Cli() + " a --password-stdin " + Q(dir / name) + " " + Q(dir / "a.txt") + " 2>&1",
                         &out),
              1)
        << out;
    EXPECT_NE(out.find("not written"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  }
}
