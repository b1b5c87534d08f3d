// velmor-cli on every stored EGG, ALZ, ACE and LZX sample: the listing matches the samples'
// header dumps, every entry of a supported method extracts with its CRC (and nothing else is
// left in the destination), hostile names write nothing outside it, a wrong password fails
// cleanly, and the 197 MB zeros.egg extracts in bounded memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "expected_listings.h"
#include "fixtures.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

// Passwords of the encrypted samples. passwd.ace's notes say "1234", but its data decrypts
// with "pass" (the stored CRC matches; "1234" gives garbage).
std::string PasswordOf(const std::string& sample) {
  if (sample == "egg/zip20.alz") return "test1234";
  if (sample == "ace/v1/passwd.ace") return "pass";
  if (sample == "ace/v2/passwd2.ace") return "1234";
  if (sample.rfind("egg/", 0) == 0) return "password12345!";
  return "unused";
}

// Entries whose method the decoder does not support: LEA-encrypted EGG.
bool Unsupported(const std::string& sample) { return sample.find("lea") != std::string::npos; }

// Samples that must not extract normally: hostile names, damage beyond listing, and the
// size bomb (tested on its own below).
bool Special(const std::string& sample) {
  return sample.find("dirtraversal") != std::string::npos || sample == "ace/v1/out_of_bounds.ace" ||
         sample == "egg/zeros.egg";
}

std::string ListLine(const ExpectedEntry& e) {
  char crc[16] = "";
  if (!e.directory) std::snprintf(crc, sizeof crc, "%08X", e.crc);
  return std::string(e.directory ? "D" : "F") + "\t" + std::to_string(e.size) + "\t" + std::to_string(e.packedSize) +
         "\t" + crc + "\t" + (e.encrypted ? "1" : "0") + "\t" + e.path;
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

int Extract(const std::string& sample, const fs::path& dest, const std::string& password, std::string* output) {
  return RunCommand("printf '%s\\n' " + ShellQuote(password) + " | " + Cli() + " x --password-stdin " +
                        ShellQuote(Sample(sample).string()) + " " + ShellQuote(dest.string()),
                    output);
}

TEST(CliSamples, EverySampleListsAsItsHeaderDumpSays) {
  const auto listings = ExpectedSampleListings();
  ASSERT_EQ(listings.size(), 42u);  // 23 EGG/ALZ archives, 14 ACE archives, 5 LZX archives
  for (const auto& [sample, entries] : listings) {
    SCOPED_TRACE(sample);
    std::string out;
    const int status = RunCommand(Cli() + " l " + ShellQuote(Sample(sample).string()) + " 2>/dev/null", &out);
    if (sample == "ace/v1/out_of_bounds.ace") {
      EXPECT_EQ(status, 2);  // damaged beyond listing: the archive does not open
      continue;
    }
    ASSERT_EQ(status, 0) << out;
    std::vector<std::string> want;
    for (const auto& e : entries) want.push_back(ListLine(e));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(SortedLines(out), want);
  }
}

TEST(CliSamples, EveryEntryOfASupportedMethodExtractsWithItsCrc) {
  for (const auto& [sample, entries] : ExpectedSampleListings()) {
    if (Special(sample)) continue;
    SCOPED_TRACE(sample);
    const fs::path dest = MakeTempDir("x");
    std::string out;
    const int status = Extract(sample, dest, PasswordOf(sample), &out);
    std::set<std::string> written;
    for (const ExpectedEntry& e : entries) {
      if (e.directory) {
        EXPECT_TRUE(fs::is_directory(dest / e.path)) << e.path;
        continue;
      }
      if (Unsupported(sample)) {
        EXPECT_NE(out.find("FAILED (unsupported method)\t" + (dest / e.path).string()), std::string::npos) << out;
        continue;
      }
      written.insert(e.path);
      EXPECT_EQ(fs::file_size(dest / e.path), e.size) << e.path;
      EXPECT_EQ(FileCrc32(dest / e.path), e.crc) << e.path;
    }
    EXPECT_EQ(status, Unsupported(sample) ? 1 : 0) << out;
    EXPECT_EQ(FilesBelow(dest), written);  // nothing else: no temporary or partial files
  }
}

TEST(CliSamples, TestingDecodesEveryEntryAndWritesNothing) {
  const auto listings = ExpectedSampleListings();
  for (const char* sample : {"egg/low.alz", "ace/v2/dir2.ace", "lzx/xpk_compress.lzx"}) {
    SCOPED_TRACE(sample);
    const fs::path cwd = MakeTempDir("cwd");
    std::string out;
    ASSERT_EQ(RunCommand("cd " + ShellQuote(cwd.string()) + " && " + Cli() + " t " + ShellQuote(Sample(sample).string()),
                         &out),
              0)
        << out;
    size_t files = 0;
    for (const ExpectedEntry& e : listings.at(sample)) {
      if (e.directory) continue;
      ++files;
      EXPECT_NE(out.find("OK\t" + e.path + "\n"), std::string::npos) << e.path;
    }
    EXPECT_EQ(SortedLines(out).size(), files);
    EXPECT_TRUE(FilesBelow(cwd).empty());
  }
}

TEST(CliSamples, HostileNamesWriteNothingOutsideTheDestination) {
  for (const char* sample : {"ace/v1/dirtraversal1.ace", "ace/v1/dirtraversal2.ace"}) {
    SCOPED_TRACE(sample);
    // Deep enough that the stored "../../../../../../../" stays inside this sandbox.
    const fs::path sandbox = MakeTempDir("sandbox");
    const fs::path dest = sandbox / "1/2/3/4/5/6/7/8/dest";
    const bool outsideExisted = fs::exists("/tmp/unace-dir-traversal");
    std::string out;
    EXPECT_EQ(Extract(sample, dest, "unused", &out), 1) << out;
    EXPECT_NE(out.find("FAILED (unsafe path refused)"), std::string::npos) << out;
    EXPECT_TRUE(FilesBelow(sandbox).empty());
    if (!outsideExisted) {
      EXPECT_FALSE(fs::exists("/tmp/unace-dir-traversal"));
    }
  }
}

TEST(CliSamples, AWrongPasswordFailsEachEncryptedEntryAndLeavesNoFile) {
  const auto listings = ExpectedSampleListings();
  for (const char* sample : {"ace/v1/passwd.ace", "ace/v2/passwd2.ace", "egg/zip20.alz", "egg/test256.egg",
                             "egg/lorem_long_zipEnc.egg"}) {
    SCOPED_TRACE(sample);
    const fs::path dest = MakeTempDir("x");
    std::string out;
    EXPECT_EQ(Extract(sample, dest, "not-the-password", &out), 1) << out;
    std::set<std::string> plain;
    for (const ExpectedEntry& e : listings.at(sample)) {
      if (e.directory) continue;
      if (!e.encrypted) {
        plain.insert(e.path);
        continue;
      }
      EXPECT_NE(out.find("FAILED"), std::string::npos);
      EXPECT_EQ(out.find("OK\t" + (dest / e.path).string() + "\n"), std::string::npos) << out;
    }
    EXPECT_EQ(FilesBelow(dest), plain);
  }
}

TEST(CliSamples, TheAceFallbackPasswordComesFromTheSettings) {
  // passwd2.ace opens with "1234". A wrong password given, the setting's fallback is offered.
  const fs::path config = MakeTempDir("config");
  fs::create_directories(config / "Kestrune/Velmor");
  WriteFile(config / "Kestrune/Velmor/Velmor.ini", "[config]\nacepassword=1234\n");
  const fs::path dest = MakeTempDir("x");
  std::string out;
  EXPECT_EQ(RunCommand("echo wrong | XDG_CONFIG_HOME=" + ShellQuote(config.string()) + " " + Cli() +
                           " x --password-stdin " + ShellQuote(Sample("ace/v2/passwd2.ace").string()) + " " +
                           ShellQuote(dest.string()),
                       &out),
            0)
      << out;
  EXPECT_EQ(FileCrc32(dest / "passwd2.m4"), ExpectedSampleListings().at("ace/v2/passwd2.ace").front().crc);
}

TEST(CliSamples, TheZerosBombExtractsInBoundedMemory) {
  const fs::path dest = MakeTempDir("x");
  const MeasuredRun run = RunMeasured({BinPath("velmor-cli").string(), "x", "--overwrite",
                                       Sample("egg/zeros.egg").string(), dest.string()});
  ASSERT_EQ(run.status, 0);
  const ExpectedEntry zeros = ExpectedSampleListings().at("egg/zeros.egg").front();
  ASSERT_EQ(fs::file_size(dest / "zeros.txt"), 197540460u);
  EXPECT_EQ(FileCrc32(dest / "zeros.txt"), zeros.crc);
  // The output is 188 MiB; the program holds far less than that at any time.
  EXPECT_LT(run.maxResidentKiB, 96 * 1024);
}

}  // namespace
}  // namespace velmor::test
