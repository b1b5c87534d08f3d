// velmor-cli x and t: extraction through the session's rules, outcomes per line, exit statuses.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include "engine/archive_fixtures.h"
#include "support/tar_builder.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor::test;

namespace {

// Quotes the binary's path so it can be pasted into the shell command lines that RunCommand runs;
// the list file repeats the same helper.
std::string Cli() { return ShellQuote(BinPath("velmor-cli").string()); }

// Builds a two-file ZIP, with one file in the subfolder d, and passes switches on to 7z;
// "-pright", for example, sets the password "right".
std::filesystem::path SmallZip(const std::string& switches = "") {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", "alpha"}, {"d/b.txt", "beta"}});
  const auto zip = MakeTempDir("arc") / "s.zip";
  Make7z(zip, src, switches);
  return zip;
}

// A tape archive made by GNU tar inside src from the given names.
std::filesystem::path GnuTar(const std::filesystem::path& src, const std::string& names) {
  // Each call gets its own temporary folder, so two tape archives made in one test never share a
  // path.
  const auto arc = MakeTempDir("arc") / "t.tar";
  std::string log;
  // The cd makes tar store the names relative to src, exactly as given, e.g. "a.txt b.txt" or ".".
  // EXPECT_EQ is used because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  EXPECT_EQ(RunCommand("cd " + ShellQuote(src.string()) + " && tar cf " + ShellQuote(arc.string()) + " " + names, &log),
            0)
      << log;
  return arc;
}

// Extraction cases that run with one reader and with three (velmor-cli takes the count from
// VELMOR_EXTRACT_READERS; archives whose entries cannot be read independently keep one).
class CliExtractReaders : public testing::TestWithParam<unsigned> {
 protected:
  // Overwrites any inherited value. Every RunCommand shell inherits the variable, so the CLI sees
  // the parameter.
  void SetUp() override { setenv("VELMOR_EXTRACT_READERS", std::to_string(GetParam()).c_str(), 1); }
  // Removes the variable so the plain TEST cases in the same process run with the CLI's default
  // reader count.
  void TearDown() override { unsetenv("VELMOR_EXTRACT_READERS"); }
};

// Runs each TEST_P twice, with test names ending in Readers1 and Readers3.
INSTANTIATE_TEST_SUITE_P(Workers, CliExtractReaders, testing::Values(1u, 3u),
                         [](const testing::TestParamInfo<unsigned>& info) { return "Readers" + std::to_string(info.param); });

}  // namespace

// Runs with empty standard input, so nothing can be read from it. Each extracted file is reported
// as "OK", a tab, then the full destination path.
TEST_P(CliExtractReaders, ExtractsAndPrintsOneLinePerFile) {
  const auto zip = SmallZip();
  const auto dest = MakeTempDir("dest");
  std::string out;
  ASSERT_EQ(RunCommand(Cli() + " x " + ShellQuote(zip.string()) + " " + ShellQuote(dest.string()) + " </dev/null", &out),
            0)
      << out;
  EXPECT_NE(out.find("OK\t" + (dest / "d/b.txt").string()), std::string::npos) << out;
  EXPECT_EQ(ReadFile(dest / "d/b.txt"), "beta");

  // Again: the files exist. --skip keeps them and still succeeds; --rename writes beside them.
  WriteFile(dest / "a.txt", "mine");
  // Now a.txt already exists and holds "mine". Exit status 0 shows that a skipped file does not
  // count as a failure.
  ASSERT_EQ(RunCommand(Cli() + " x --skip " + ShellQuote(zip.string()) + " " + ShellQuote(dest.string()), &out), 0);
  EXPECT_NE(out.find("SKIPPED\t" + (dest / "a.txt").string()), std::string::npos) << out;
  EXPECT_EQ(ReadFile(dest / "a.txt"), "mine");
  // a.txt is still taken, so --rename writes the entry as "a(2).txt" beside it.
  ASSERT_EQ(RunCommand(Cli() + " x --rename " + ShellQuote(zip.string()) + " " + ShellQuote(dest.string()), &out), 0);
  EXPECT_EQ(ReadFile(dest / "a(2).txt"), "alpha");
  // The printed path is the renamed one, not the archive name. The trailing line feed makes sure
  // the path ends there.
  EXPECT_NE(out.find("OK\t" + (dest / "a(2).txt").string() + "\n"), std::string::npos) << "the renamed file's line\n" << out;
  // --flat drops the folders, so d/b.txt lands as dest/b.txt. --overwrite replaces the "mine" left
  // in a.txt.
  ASSERT_EQ(RunCommand(Cli() + " x --overwrite --flat " + ShellQuote(zip.string()) + " " + ShellQuote(dest.string()), &out),
            0);
  EXPECT_EQ(ReadFile(dest / "a.txt"), "alpha");
  EXPECT_EQ(ReadFile(dest / "b.txt"), "beta");
  EXPECT_NE(out.find("OK\t" + (dest / "b.txt").string() + "\n"), std::string::npos) << "the flat file's line\n" << out;
}

TEST_P(CliExtractReaders, FailuresGiveExitStatusOne) {
  const auto arc = MakeTempDir("arc");
  // "../evil.txt" would resolve outside the destination. ok.txt stays a normal entry beside it.
  WriteFile(arc / "evil.zip", BuildZip({{"../evil.txt", "x"}, {"ok.txt", "ok"}}));
  const auto dest = MakeTempDir("dest") / "inner";
  std::string out;
  // One refused entry is enough for exit status 1.
  EXPECT_EQ(RunCommand(Cli() + " x " + ShellQuote((arc / "evil.zip").string()) + " " + ShellQuote(dest.string()), &out), 1);
  EXPECT_NE(out.find("FAILED (unsafe path refused)"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(dest.parent_path() / "evil.txt"));

  const auto secret = SmallZip("-pright");
  // The first line of standard input is taken as the password. A wrong one fails the entries
  // (status 1) and the right one succeeds (status 0).
  EXPECT_EQ(RunCommand("echo wrong | " + Cli() + " x --password-stdin " + ShellQuote(secret.string()) + " " +
                           ShellQuote((dest / "s").string()),
                       &out),
            1)
      << out;
  EXPECT_EQ(RunCommand("echo right | " + Cli() + " x --password-stdin " + ShellQuote(secret.string()) + " " +
                           ShellQuote((dest / "s").string()),
                       &out),
            0)
      << out;
  EXPECT_EQ(ReadFile(dest / "s/a.txt"), "alpha");
}

TEST_P(CliExtractReaders, AWrongPasswordIsReportedAsSuchWithoutAskingAgain) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", std::string(3000, 'a')}, {"d/b.txt", "beta"}});
  const auto arc = MakeTempDir("arc");
  // Three kinds of encryption: 7z with encrypted data, ZIP with AES-256, and 7z with encrypted
  // headers (-mhe=on), where even the names need the password.
  Make7z(arc / "plain.7z", src, "-pright");
  Make7z(arc / "aes.zip", src, "-tzip -pright -mem=AES256");
  Make7z(arc / "names.7z", src, "-pright -mhe=on");
  const auto dest = MakeTempDir("dest");
  std::string out;
  // Standard input holds one password: a wrong one fails the entries and nothing is asked again.
  for (const char* name : {"plain.7z", "aes.zip", "names.7z"}) {
    const std::string archive = ShellQuote((arc / name).string());
    const std::string to = ShellQuote((dest / name).string());
    // timeout bounds each run, so a run that stalls fails the test instead of hanging it. 2>&1
    // lets the messages on either stream be searched. names.7z cannot be opened at all without its
    // names, so it gives status 2; the others open and fail per entry with status 1.
    EXPECT_EQ(RunCommand("echo wrong | timeout 60 " + Cli() + " x --password-stdin " + archive + " " + to + " 2>&1",
                         &out),
              std::string(name) == "names.7z" ? 2 : 1)
        << name << out;
    if (std::string(name) == "names.7z") {
      EXPECT_NE(out.find("cannot open " + (arc / name).string() + ": wrong password"), std::string::npos) << out;
    } else {
      // Both entries of the archive get their own FAILED line, and the summary counts 2.
      EXPECT_NE(out.find("FAILED (wrong password)\t" + (dest / name / "a.txt").string()), std::string::npos) << out;
      EXPECT_NE(out.find("FAILED (wrong password)\t" + (dest / name / "d/b.txt").string()), std::string::npos) << out;
      EXPECT_NE(out.find("wrong password for 2 entries"), std::string::npos) << out;
      // A wrongly decrypted entry leaves no file behind.
      EXPECT_FALSE(std::filesystem::exists(dest / name / "a.txt"));
    }
    // The test command reports archive-relative names rather than destination paths.
    EXPECT_EQ(RunCommand("echo wrong | timeout 60 " + Cli() + " t --password-stdin " + archive + " 2>&1", &out),
              std::string(name) == "names.7z" ? 2 : 1)
        << name << out;
    if (std::string(name) != "names.7z") {
      EXPECT_NE(out.find("FAILED (wrong password)\ta.txt"), std::string::npos) << out;
    }
  }
  // Listing needs the names, so only the header-encrypted archive is tried here. The wrong
  // password gives status 2 and the right one lists d/b.txt.
  EXPECT_EQ(RunCommand("echo wrong | timeout 60 " + Cli() + " l --password-stdin " +
                           ShellQuote((arc / "names.7z").string()) + " 2>&1",
                       &out),
            2);
  EXPECT_NE(out.find("wrong password"), std::string::npos) << out;
  EXPECT_EQ(RunCommand("echo right | timeout 60 " + Cli() + " l --password-stdin " +
                           ShellQuote((arc / "names.7z").string()),
                       &out),
            0)
      << out;
  EXPECT_NE(out.find("d/b.txt"), std::string::npos) << out;
}

TEST(CliTest, ReportsDamagedEntries) {
  const auto src = MakeTempDir("src");
  std::string text;
  // 2000 numbered lines make the compressed stream long enough that a third of the file's length
  // falls inside it.
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
  MakeTree(src, {{"t.txt", text}});
  const auto zip = MakeTempDir("arc") / "t.zip";
  Make7z(zip, src);
  std::string out;
  EXPECT_EQ(RunCommand(Cli() + " t " + ShellQuote(zip.string()), &out), 0) << out;
  EXPECT_NE(out.find("OK\tt.txt"), std::string::npos);

  std::string bytes = ReadFile(zip);
  // XOR with 0x55 flips four bits of one byte. The test then expects exit status 1 and a FAILED
  // line.
  bytes[bytes.size() / 3] ^= 0x55;  // inside the compressed data
  WriteFile(zip, bytes);
  EXPECT_EQ(RunCommand(Cli() + " t " + ShellQuote(zip.string()), &out), 1) << out;
  EXPECT_NE(out.find("FAILED"), std::string::npos) << out;
}

TEST_P(CliExtractReaders, DeeplyNestedEntriesAreRefusedInBoundedMemory) {
  // One entry tens of thousands of folders deep, in a ZIP and in a tape archive (pax name).
  const auto arc = MakeTempDir("arc");
  std::string zipDeep, tarDeep;
  // 30000 repetitions give a 60000-character folder chain. The tar name is twice as long and needs
  // a pax header.
  for (int i = 0; i < 30000; ++i) zipDeep += "a/";
  for (int i = 0; i < 60000; ++i) tarDeep += "a/";
  WriteFile(arc / "deep.zip", BuildZip({{zipDeep + "f.txt", "x"}, {"ok.txt", "fine"}}));
  WriteFile(arc / "deep.tar", BuildTar({{tarDeep + "f.txt", "x"}, {"ok.txt", "fine"}}));
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;  // the sanitizer's shadow memory does not fit an address-space limit
#else
  // 1073741824 bytes is 1 GiB of address space. A refusal that built all the folders in memory
  // would be cut off by this cap.
  const std::string limit = "prlimit --as=1073741824 ";
#endif
  for (const char* name : {"deep.zip", "deep.tar"}) {
    SCOPED_TRACE(name);
    const auto dest = MakeTempDir("dest");
    std::string out;
    // The non-zero status and the ok.txt check show that the deep entry is refused while the other
    // entry still extracts.
    EXPECT_EQ(RunCommand(limit + Cli() + " x " + ShellQuote((arc / name).string()) + " " + ShellQuote(dest.string()) +
                             " </dev/null",
                         &out),
              1)
        << out.substr(0, 2000);
    EXPECT_NE(out.find("FAILED (unsafe path refused)"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(ReadFile(dest / "ok.txt"), "fine");
    // No folder of the chain is created before the refusal.
    EXPECT_FALSE(std::filesystem::exists(dest / "a"));
  }
}

TEST(CliExtract, HardLinkGetsItsTargetsData) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", "hello"}});
  // GNU tar stores the second name of a hard-linked file as a link to the first, without data.
  // Extraction must give b.txt the data of a.txt.
  std::filesystem::create_hard_link(src / "a.txt", src / "b.txt");
  const auto tar = GnuTar(src, "a.txt b.txt");
  const auto dest = MakeTempDir("dest");
  std::string out;
  EXPECT_EQ(RunCommand(Cli() + " x " + ShellQuote(tar.string()) + " " + ShellQuote(dest.string()), &out), 0) << out;
  EXPECT_NE(out.find("OK\t" + (dest / "b.txt").string()), std::string::npos) << out;
  EXPECT_EQ(ReadFile(dest / "b.txt"), "hello");
}

TEST(CliExtract, DamagedArchiveIsSaidAndFailsExtractAndTest) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", "alpha"}, {"b.txt", "beta"}});
  const auto tar = GnuTar(src, "a.txt b.txt");
  std::string bytes = ReadFile(tar);
  // The offset is the 512-byte header of a.txt plus its data padded to one 512-byte block; 148 is
  // the offset of the checksum field inside a tar header.
  bytes[1024 + 148] ^= 1;  // the second header's checksum
  WriteFile(tar, bytes);
  const auto dest = MakeTempDir("dest");
  std::string out;
  // a.txt comes before the damage and is still extracted and reported OK. The headers error alone
  // makes the status 1.
  EXPECT_EQ(RunCommand(Cli() + " x " + ShellQuote(tar.string()) + " " + ShellQuote(dest.string()), &out), 1) << out;
  EXPECT_NE(out.find("OK\t" + (dest / "a.txt").string()), std::string::npos) << out;
  EXPECT_NE(out.find("the archive is damaged (headers error); entries may be missing"), std::string::npos) << out;
  EXPECT_EQ(RunCommand(Cli() + " t " + ShellQuote(tar.string()), &out), 1) << out;
  EXPECT_NE(out.find("the archive is damaged"), std::string::npos) << out;
}

TEST(CliExtract, TooLittleFreeSpaceNeedsForceAndAFullDiskIsNamed) {
  const auto disk = MakeTempDir("disk");
  // Mounting needs privileges, so the test is skipped where that fails. The tmpfs holds 1 MiB.
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    std::filesystem::path dir;
    // The destructor runs when the test leaves this scope, including after failed expectations.
    // MNT_DETACH lets the unmount succeed even while the folder is still in use.
    ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
  } unmount{disk};
  const auto src = MakeTempDir("src");
  std::string noise(1536 * 1024, '\0');
  // A 32-bit xorshift generator fills 1.5 MiB with bytes that do not compress. big.bin therefore
  // cannot fit in the 1 MiB tmpfs, while small.txt can.
  uint32_t x = 2463534242u;
  for (char& c : noise) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  MakeTree(src, {{"big.bin", noise}, {"small.txt", "small"}});
  const auto zip = MakeTempDir("arc") / "t.zip";
  Make7z(zip, src);
  std::string out;
  // Without --force the free-space check refuses before writing anything, so the folder stays
  // empty.
  EXPECT_EQ(RunCommand(Cli() + " x " + ShellQuote(zip.string()) + " " + ShellQuote(disk.string()), &out), 1) << out;
  EXPECT_NE(out.find("--force"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::is_empty(disk));

  // With --force writing goes ahead: big.bin fails as disk full and small.txt still fits, so the
  // status is 1.
  EXPECT_EQ(RunCommand(Cli() + " x --force " + ShellQuote(zip.string()) + " " + ShellQuote(disk.string()), &out), 1)
      << out;
  EXPECT_NE(out.find("FAILED (disk full)\t" + (disk / "big.bin").string()), std::string::npos) << out;
  EXPECT_NE(out.find("OK\t" + (disk / "small.txt").string()), std::string::npos) << out;
}

TEST(CliExtract, TheRootFolderEntryOfADotTarIsNeitherListedNorMade) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", "alpha"}});
  // Archiving "." adds an entry for the root folder itself besides a.txt.
  const auto tar = GnuTar(src, ".");
  std::string out;
  ASSERT_EQ(RunCommand(Cli() + " l " + ShellQuote(tar.string()), &out), 0) << out;
  // The only line is a.txt's. The fields the test fixes are: kind F, 5, 512, an empty CRC, 0, and
  // the name.
  EXPECT_EQ(out, "F\t5\t512\t\t0\ta.txt\n");
  const auto dest = MakeTempDir("dest");
  ASSERT_EQ(RunCommand(Cli() + " x " + ShellQuote(tar.string()) + " " + ShellQuote(dest.string()), &out), 0) << out;
  std::vector<std::string> made;
  // Collects the names made in the destination, so an extra folder for the root entry would show
  // up.
  for (const auto& e : std::filesystem::directory_iterator(dest)) made.push_back(e.path().filename().string());
  EXPECT_EQ(made, std::vector<std::string>{"a.txt"});
}
