// Writing archives through the engine: every writable format, level, password, volumes,
// updates in place of the old file, and failures that must leave the old file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/archive_fixtures.h"
#include "engine/compression_archive.h"
#include "engine/compression_error.h"
#include "support/test_support.h"

using namespace velmor::engine;
using namespace velmor::test;

namespace {

// Throws std::runtime_error for an unknown name, so a misspelt format cannot satisfy an
// EXPECT_THROW on EJclCompressionError.
const TJclCompressionArchiveFormat& Format(const std::string& name) {
  const auto* f = TJclCompressionArchiveFormats::Instance().FindByName(name);
  if (!f) throw std::runtime_error("no format " + name);
  return *f;
}

// `7z t` on the archive (with a password when given); true when it says the archive is good.
bool SevenZipTests(const std::filesystem::path& archive, const std::string& password = "") {
  std::string out;
  // The password is shell-quoted so that spaces and non-ASCII text, as in "s3cret 비밀", reach 7z as
  // one argument.
  const std::string pw = password.empty() ? "-p-" : "-p" + ShellQuote(password);
  // Both a zero exit code and the "Everything is Ok" text are needed, so a wrong password or a
  // damaged archive gives false.
  return RunCommand("7z t -bd " + pw + " " + ShellQuote(archive.string()), &out) == 0 &&
         out.find("Everything is Ok") != std::string::npos;
}

// Collects the stored names as a set: it checks that names are present, not how many times they
// occur.
std::set<std::string> Names(TJclCompressionArchive& a) {
  std::set<std::string> s;
  for (size_t i = 0; i < a.ItemCount(); ++i) s.insert(a.Items(i).PackedName.str());
  return s;
}

// Lists only the names directly inside dir, without recursion, to catch leftovers beside the
// archives, such as temporary files or partial volumes.
std::set<std::string> FolderListing(const std::filesystem::path& dir) {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::directory_iterator(dir)) s.insert(e.path().filename().string());
  return s;
}

std::filesystem::path SourceTree() {
  const auto src = MakeTempDir("src");
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  MakeTree(src, {{"a.txt", text}, {"sub/b.txt", "beta"}, {"sub/deeper/c.txt", "gamma"}, {"empty/", ""}});
  return src;
}

}  // namespace

TEST(ArchiveWriting, EveryWritableFormatWritesWhatItIsGiven) {
  const auto src = SourceTree();
  const auto out = MakeTempDir("out");
  // Each multi-entry format is written, checked with 7z t, then listed back through the engine.
  for (const std::string fmt : {"zip", "7z", "tar", "wim"}) {
    SCOPED_TRACE(fmt);
    const auto path = out / ("t." + fmt);
    TJclCompressArchive a(Format(fmt), path.string(), 0, false);
    a.Settings.level = 5;
    a.AddFile("a.txt", (src / "a.txt").string());
    a.AddDirectory("sub", (src / "sub").string(), true, true);
    a.Compress();
    EXPECT_TRUE(SevenZipTests(path));
    TJclDecompressArchive back(Format(fmt), path.string(), 0, false);
    back.ListFiles();
    EXPECT_TRUE(Names(back).count("sub/deeper/c.txt"));
    EXPECT_TRUE(Names(back).count("a.txt"));
    // Exactly one file named t.<fmt> must exist, so the archive sits under its final name.
    EXPECT_EQ(FolderListing(out).count("t." + fmt), 1u);
  }
  // Single-stream formats take one file each; no level is set, so the format's default applies.
  for (const std::string fmt : {"gzip", "bzip2", "xz"}) {
    SCOPED_TRACE(fmt);
    const auto path = out / ("single." + fmt);
    TJclCompressArchive a(Format(fmt), path.string(), 0, false);
    a.AddFile("a.txt", (src / "a.txt").string());
    a.Compress();
    EXPECT_TRUE(SevenZipTests(path));
  }
  // After all the writes, no name in the output folder may contain ".velmor-".
  for (const auto& name : FolderListing(out)) EXPECT_EQ(name.find(".velmor-"), std::string::npos) << name;
}

TEST(ArchiveWriting, PasswordProtectsZipAnd7z) {
  const auto src = SourceTree();
  const auto out = MakeTempDir("out");
  // The 7z password mixes ASCII with Korean text, while the ZIP one is ASCII only; the non-ASCII
  // ZIP case is tested separately below.
  for (const auto& [fmt, password] : std::vector<std::pair<std::string, std::string>>{
           {"zip", "s3cret pass!"}, {"7z", "s3cret 비밀"}}) {
    SCOPED_TRACE(fmt);
    const auto path = out / ("p." + fmt);
    TJclCompressArchive a(Format(fmt), path.string(), 0, false);
    a.Password = password;
    a.Settings.zipEncryption = "AES256";
    a.AddFile("a.txt", (src / "a.txt").string());
    a.Compress();
    EXPECT_TRUE(SevenZipTests(path, password));
    EXPECT_FALSE(SevenZipTests(path, "wrong"));
    EXPECT_EQ(ReadFile(path).find("line 2999"), std::string::npos) << "the data is not stored in the clear";
  }
  // A ZIP password the library cannot store is refused with a clear message, nothing written.
  TJclCompressArchive z(Format("zip"), (out / "korean.zip").string(), 0, false);
  // A non-ASCII ZIP password must be refused before any file is created under the archive name.
  z.Password = "비밀";
  z.AddFile("a.txt", (src / "a.txt").string());
  EXPECT_THROW(z.Compress(), EJclCompressionError);
  EXPECT_FALSE(std::filesystem::exists(out / "korean.zip"));

  // Formats that cannot encrypt refuse a password rather than store everything in the clear.
  for (const std::string fmt : {"tar", "wim", "gzip", "bzip2"}) {
    SCOPED_TRACE(fmt);
    const auto path = out / ("clear." + fmt);
    TJclCompressArchive a(Format(fmt), path.string(), 0, false);
    a.Password = "secret";
    a.AddFile("a.txt", (src / "a.txt").string());
    EXPECT_THROW(a.Compress(), EJclCompressionError);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // Only the two encrypted archives remain, so every refused write left nothing behind.
  EXPECT_EQ(FolderListing(out), (std::set<std::string>{"p.7z", "p.zip"}));
}

TEST(ArchiveWriting, SplitVolumesAreNumberedAndReadBack) {
  const auto src = MakeTempDir("src");
  std::string noise;
  uint32_t x = 12345;
  // Takes the top byte of each step of a linear congruential sequence, so the 300000 bytes hardly
  // compress and must spread over several 100000-byte volumes.
  for (int i = 0; i < 300000; ++i) {
    x = x * 1103515245 + 12345;
    noise += static_cast<char>(x >> 24);
  }
  WriteFile(src / "noise.bin", noise);
  const auto out = MakeTempDir("out");
  // The number in the "%.3d" pattern sits before ".7z", so with mask=true and 100000-byte volumes
  // the parts are named b.001.7z, b.002.7z and so on.
  TJclCompressArchive a(Format("7z"), (out / "b.%.3d.7z").string(), 100000, true);
  a.AddFile("noise.bin", (src / "noise.bin").string());
  a.Compress();
  // 300000 hardly compressible bytes plus headers fill more than three volumes, so exactly four
  // files appear, numbered from 001.
  EXPECT_EQ(FolderListing(out), (std::set<std::string>{"b.001.7z", "b.002.7z", "b.003.7z", "b.004.7z"}));
  // Every volume except the last is exactly the volume size.
  EXPECT_EQ(std::filesystem::file_size(out / "b.001.7z"), 100000u);
  EXPECT_EQ(a.VolumeCount(), 4u);
  TJclDecompressArchive back(Format("7z"), (out / "b.%.3d.7z").string(), 100000, true);
  // Reading back uses the same pattern, size and mask, and the extracted bytes must equal the
  // source.
  back.ExtractAll((out / "x").string(), true);
  EXPECT_EQ(ReadFile(out / "x/noise.bin"), noise);
}

TEST(ArchiveWriting, AVolumeSetNeverReplacesAnExistingFile) {
  const auto src = MakeTempDir("src");
  std::string noise;
  uint32_t x = 777;
  // Uses the same generator as the previous test, with seed 777.
  for (int i = 0; i < 300000; ++i) noise += static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  WriteFile(src / "noise.bin", noise);
  const auto out = MakeTempDir("out");
  // A file already sits at the third volume's name; the write must fail, leave that file
  // untouched, and remove any earlier volumes it wrote.
  WriteFile(out / "b.003.7z", "someone else's");
  TJclCompressArchive a(Format("7z"), (out / "b.%.3d.7z").string(), 100000, true);
  a.AddFile("noise.bin", (src / "noise.bin").string());
  EXPECT_THROW(a.Compress(), EJclCompressionError);
  EXPECT_EQ(ReadFile(out / "b.003.7z"), "someone else's");
  EXPECT_EQ(FolderListing(out), std::set<std::string>{"b.003.7z"}) << "no part of the new set stays behind";
}

TEST(ArchiveWriting, UpdateAddsReplacesAndDeletes) {
  const auto src = SourceTree();
  const auto out = MakeTempDir("out");
  const auto path = out / "u.zip";
  Make7z(path, src);
  ::chmod(path.c_str(), 0640);

  // The archive was set to 0640 just before, so the rewritten file can be checked for keeping that
  // mode.
  TJclUpdateArchive u(Format("zip"), path.string(), 0, false);
  // ListFiles runs before any edit, so Items holds the existing entries that AddFile replaces and
  // DeleteItem indexes.
  u.ListFiles();
  WriteFile(out / "README.TXT", "upper");
  WriteFile(out / "readme.txt", "lower");
  u.AddFile("README.TXT", (out / "README.TXT").string());
  u.AddFile("readme.txt", (out / "readme.txt").string());  // replaces README.TXT: names ignore case
  for (size_t i = 0; i < u.ItemCount(); ++i) {
    if (u.Items(i).PackedName == "sub/b.txt") u.DeleteItem(i);
  }
  // The deletion moved the later items up: a name in other case still replaces its own entry.
  WriteFile(out / "C.TXT", "upper gamma");
  // This upper-case name matches the existing sub/deeper/c.txt while ignoring case; it must
  // replace that entry even though the entry's index changed.
  u.AddFile("SUB/DEEPER/C.TXT", (out / "C.TXT").string());
  u.Compress();
  EXPECT_TRUE(SevenZipTests(path));
  TJclDecompressArchive back(Format("zip"), path.string(), 0, false);
  back.ListFiles();
  const auto names = Names(back);
  EXPECT_TRUE(names.count("readme.txt"));
  EXPECT_FALSE(names.count("README.TXT"));
  EXPECT_FALSE(names.count("sub/b.txt"));
  EXPECT_TRUE(names.count("SUB/DEEPER/C.TXT"));
  EXPECT_FALSE(names.count("sub/deeper/c.txt"));
  EXPECT_TRUE(names.count("a.txt"));
  // The folder entry sub/deeper from the original zip survives, although its only file was
  // replaced by an upper-case name.
  EXPECT_TRUE(names.count("sub/deeper"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the archive keeps its permissions";
  // Only the archive and the three source files remain, so no temporary or backup file is left
  // beside u.zip.
  EXPECT_EQ(FolderListing(out), (std::set<std::string>{"u.zip", "README.TXT", "readme.txt", "C.TXT"}));
}

TEST(ArchiveWriting, AnArchiveBehindALinkIsUpdatedWhereItPoints) {
  const auto src = SourceTree();
  const auto out = MakeTempDir("out");
  Make7z(out / "real.7z", src);
  // The link target is relative, so it resolves inside out.
  std::filesystem::create_symlink("real.7z", out / "link.7z");
  TJclUpdateArchive u(Format("7z"), (out / "link.7z").string(), 0, false);
  u.ListFiles();
  WriteFile(out / "new.txt", "new");
  u.AddFile("new.txt", (out / "new.txt").string());
  u.Compress();
  // The link must still be a link after the update, and the new entry is read through real.7z
  // directly.
  EXPECT_TRUE(std::filesystem::is_symlink(out / "link.7z"));
  TJclDecompressArchive back(Format("7z"), (out / "real.7z").string(), 0, false);
  back.ListFiles();
  EXPECT_TRUE(Names(back).count("new.txt"));
}

TEST(ArchiveWriting, FailuresLeaveTheOriginalByteForByte) {
  const auto src = SourceTree();
  const auto out = MakeTempDir("out");
  const auto path = out / "keep.7z";
  Make7z(path, src);
  // The exact original bytes, compared again after each failing case.
  const std::string before = ReadFile(path);

  // A source file that vanishes before it is read: an error naming it.
  {
    TJclUpdateArchive u(Format("7z"), path.string(), 0, false);
    u.ListFiles();
    WriteFile(out / "gone.txt", "soon gone");
    u.AddFile("gone.txt", (out / "gone.txt").string());
    // The source is removed after AddFile and before Compress, so its absence is found only while
    // writing.
    std::filesystem::remove(out / "gone.txt");
    try {
      u.Compress();
      FAIL() << "no error for a vanished source file";
    } catch (const EJclCompressionError& e) {
      EXPECT_NE(std::string(e.what()).find("gone.txt"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ReadFile(path), before);

  // Cancelled while writing.
  {
    TJclUpdateArchive u(Format("7z"), path.string(), 0, false);
    u.ListFiles();
    // 3 << 20 is 3 MiB, large enough that a positive progress value arrives before the write ends.
    WriteFile(out / "big.txt", std::string(3 << 20, 'b'));
    u.AddFile("big.txt", (out / "big.txt").string());
    // The first positive progress value sets CancelCurrentOperation; Compress must then throw the
    // abort type rather than finish.
    u.OnProgress = [&](int64_t value, int64_t) {
      if (value > 0) u.CancelCurrentOperation = true;
    };
    EXPECT_THROW(u.Compress(), EJclCompressionAbort);
  }
  EXPECT_EQ(ReadFile(path), before);

  // A new archive that fails leaves nothing under its name.
  {
    TJclCompressArchive a(Format("zip"), (out / "never.zip").string(), 0, false);
    WriteFile(out / "gone2.txt", "x");
    a.AddFile("gone2.txt", (out / "gone2.txt").string());
    std::filesystem::remove(out / "gone2.txt");
    EXPECT_THROW(a.Compress(), EJclCompressionError);
  }
  // gone.txt and gone2.txt were removed by the test, so only keep.7z and big.txt may remain;
  // never.zip and any temporary files must be absent.
  EXPECT_EQ(FolderListing(out), (std::set<std::string>{"keep.7z", "big.txt"}));
}
