// velmor-cli when the disk fills up, shown with a file-size limit (ulimit -f, RLIMIT_FSIZE) on
// the process, whose signal is ignored so that a write beyond the limit fails as on a full
// disk: the person is told which file failed, an existing file is untouched, and no partial or
// temporary file is left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

using namespace velmor::test;
namespace fs = std::filesystem;

namespace {

std::string Cli() { return ShellQuote(BinPath("velmor-cli").string()); }
std::string Q(const fs::path& p) { return ShellQuote(p.string()); }

// Runs velmor-cli with its files limited to blocks * 512 bytes.
int RunLimited(int blocks, const std::string& arguments, std::string* out) {
  return RunCommand("trap '' XFSZ; ulimit -f " + std::to_string(blocks) + " && " + Cli() + " " + arguments + " 2>&1", out);
}

std::string Noise(size_t size, uint32_t seed) {
  std::string s;
  s.reserve(size);
  for (size_t i = 0; i < size; ++i) s += static_cast<char>((seed = seed * 1664525 + 1013904223) >> 24);
  return s;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(CliDiskFull, ExtractionKeepsTheOldFileAndFinishesTheOthers) {
  const fs::path dir = MakeTempDir("full");
  WriteFile(dir / "in/big.bin", Noise(256 * 1024, 7));
  WriteFile(dir / "in/small.txt", "small");
  std::string out;
  ASSERT_EQ(RunCommand("cd " + Q(dir / "in") + " && 7z a -mx0 ../a.7z big.bin small.txt", &out), 0) << out;
  WriteFile(dir / "dest/big.bin", "old contents");

  const int status = RunLimited(128, "x --overwrite " + Q(dir / "a.7z") + " " + Q(dir / "dest"), &out);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("big.bin"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(dir / "dest/big.bin"), "old contents");
  EXPECT_EQ(ReadFile(dir / "dest/small.txt"), "small");
  EXPECT_EQ(Names(dir / "dest"), (std::vector<std::string>{"big.bin", "small.txt"}));
}

// Without the signal ignored, the write past the limit ends the process by SIGXFSZ: the file
// being written goes with it, as on an interrupt.
TEST(CliDiskFull, TheFileSizeSignalLeavesNoPartialFile) {
  const fs::path dir = MakeTempDir("fsz");
  WriteFile(dir / "in/big.bin", Noise(256 * 1024, 9));
  std::string out;
  ASSERT_EQ(RunCommand("cd " + Q(dir / "in") + " && 7z a -mx0 ../a.7z big.bin", &out), 0) << out;
  fs::create_directories(dir / "dest");
  RunCommand("ulimit -f 128 && " + Cli() + " x --overwrite " + Q(dir / "a.7z") + " " + Q(dir / "dest") + " 2>&1", &out);
  EXPECT_EQ(Names(dir / "dest"), std::vector<std::string>{}) << out;
}

// Creating a new archive and adding to an existing one: the archive is written beside under a
// temporary name, so the old archive stays whole and nothing else is left.
TEST(CliDiskFull, WritingAnArchiveLeavesTheOldOneWhole) {
  const fs::path dir = MakeTempDir("full");
  WriteFile(dir / "big.bin", Noise(256 * 1024, 11));
  WriteFile(dir / "small.txt", "small");
  std::string out;
  ASSERT_EQ(RunCommand("cd " + Q(dir) + " && 7z a old.zip small.txt", &out), 0) << out;
  const std::string before = ReadFile(dir / "old.zip");

  EXPECT_NE(RunLimited(128, "a " + Q(dir / "old.zip") + " " + Q(dir / "big.bin"), &out), 0) << out;
  EXPECT_EQ(ReadFile(dir / "old.zip"), before);
  EXPECT_NE(RunLimited(128, "a " + Q(dir / "new.zip") + " " + Q(dir / "big.bin"), &out), 0) << out;
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"big.bin", "old.zip", "small.txt"}));
}
