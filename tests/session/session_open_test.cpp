// Opening archives through the session: formats by name and by content, volume sets, nested
// single-stream archives, the sorted entry list, encrypted directories and bad input.
#include <gtest/gtest.h>

#include <set>

#include "app/session/zip_dm_unit.h"
#include "engine/compression_error.h"
#include "engine/archive_fixtures.h"
#include "session/scripted_ui.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor;
using namespace velmor::test;

namespace {

// Collects each item's PackedName in session order, from index 0 to ItemCount()-1, so tests can
// compare the session's sorted list directly. An empty session gives an empty vector.
std::vector<std::string> Paths(app::Tzip_dm& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.ItemCount(); ++i) out.push_back(s.Items(i)->PackedName.str());
  return out;
}

// Holds three files in two nested folders (docs and docs/img). Archived with its folders, this is
// the five entries counted elsewhere: 3 files and 2 folders.
std::filesystem::path SampleTree() {
  const auto dir = MakeTempDir("src");
  MakeTree(dir, {{"readme.txt", "read me"}, {"docs/a.txt", "alpha"}, {"docs/img/b.png", "png"}});
  return dir;
}

// One session is built on the scripted ui, so password answers and errors come from ui. It is
// reused within a test, so each OpenArchive replaces whatever the previous call opened.
class SessionOpen : public testing::Test {
 protected:
  ScriptedUI ui;
  app::Tzip_dm session{ui};
};

}  // namespace

TEST_F(SessionOpen, OpensEachWritableFormatByName) {
  const auto src = SampleTree();
  const auto out = MakeTempDir("out");
  // Every format is written from the same tree with Make7z's -t switch and opened by its
  // extension. IsUpdateArchive must hold for each of these four.
  for (const std::string ext : {"zip", "7z", "tar", "wim"}) {
    const auto archive = out / ("t." + ext);
    Make7z(archive, src, "-t" + ext);
    session.OpenArchive(archive.string(), false);
    ASSERT_NE(session.Archive(), nullptr) << ext;
    std::set<std::string> paths;
    for (const auto& p : Paths(session)) paths.insert(p);
    EXPECT_TRUE(paths.count("docs/img/b.png")) << ext;
    EXPECT_TRUE(paths.count("readme.txt")) << ext;
    EXPECT_EQ(session.GetArchiveName(), archive.string());
    EXPECT_TRUE(session.IsUpdateArchive()) << ext;
  }
}

TEST_F(SessionOpen, ReadOnlyFormatsOpenWithoutUpdate) {
  // A Debian package is an ar archive; binutils' ar makes one.
  const auto dir = MakeTempDir("deb");
  WriteFile(dir / "debian-binary", "2.0\n");
  WriteFile(dir / "control.tar.gz", "not really");
  std::string out;
  // ar runs inside dir so the members are stored with bare names. They are stored as debian-binary
  // then control.tar.gz, yet listed the other way, because the session sorts its entries.
  ASSERT_EQ(RunCommand("cd " + ShellQuote(dir.string()) + " && ar rc pkg.deb debian-binary control.tar.gz", &out), 0)
      << out;
  session.OpenArchive((dir / "pkg.deb").string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_FALSE(session.IsUpdateArchive());
  EXPECT_EQ(Paths(session), (std::vector<std::string>{"control.tar.gz", "debian-binary"}));
}

TEST_F(SessionOpen, FindsTheFormatByContentWhenTheNameSaysNothing) {
  const auto out = MakeTempDir("out");
  Make7z(out / "real.zip", SampleTree());
  // After the rename the extension says nothing, so the format must be found from the bytes.
  // ArchiveName reports the detected format, not the file name.
  std::filesystem::rename(out / "real.zip", out / "data.bin");
  session.OpenArchive((out / "data.bin").string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(session.Archive()->ArchiveName(), "ZIP archive");
  EXPECT_EQ(session.ItemCount(), 5);  // 3 files, 2 folders
}

TEST_F(SessionOpen, VolumeSetsOpenFromTheirFirstVolume) {
  const auto src = MakeTempDir("src");
  std::string big;
  // Builds a text of the digits of 30000 residues, far more than one 40k volume holds. With -mx0
  // storing it as is, the set spreads over several volumes.
  for (int64_t i = 0; i < 30000; ++i) big += std::to_string(i * 104729 % 1000003);
  MakeTree(src, {{"big.txt", big}});
  const auto out = MakeTempDir("out");

  Make7z(out / "a.7z", src, "-mx0 -v40k");
  // Only the first volume's name is given; the rest of the set must be found from it.
  session.OpenArchive((out / "a.7z.001").string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_GE(session.Archive()->VolumeCount(), 3u);
  EXPECT_EQ(Paths(session), std::vector<std::string>{"big.txt"});

  // a.001.zip, a.002.zip, ...: a ZIP cut into numbered pieces.
  Make7z(out / "whole.zip", src, "-mx0");
  const std::string whole = ReadFile(out / "whole.zip");
  // Adding 1 makes three pieces cover every byte. For example, size 300 gives piece 101, so the
  // pieces start at 0, 101 and 202. The last substr is clamped to the 98 bytes left.
  const size_t piece = whole.size() / 3 + 1;
  for (int i = 0; i < 3; ++i) {
    WriteFile(out / ("a.00" + std::to_string(i + 1) + ".zip"), whole.substr(i * piece, piece));
  }
  session.OpenArchive((out / "a.001.zip").string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(session.Archive()->VolumeCount(), 3u);
  // The entry's full size must come through, so the data behind the first piece has to be joined.
  EXPECT_EQ(session.Items(0)->FileSize, big.size());

  // The last volume missing: the library may still list what it finds, but the damage shows as
  // soon as the data is read.
  std::filesystem::remove(out / "a.003.zip");
  session.OpenArchive((out / "a.001.zip").string(), false);
  // The open may fail outright, which is also acceptable. Selecting every item makes TestSelected
  // read all the data, and that must reach the missing piece and throw EJclCompressionError.
  if (session.Archive()) {
    for (int i = 0; i < session.ItemCount(); ++i) session.Items(i)->Selected = true;
    EXPECT_THROW(session.Archive()->TestSelected(), engine::EJclCompressionError);
  }
}

TEST_F(SessionOpen, TarGzShowsTheTapeArchiveInside) {
  const auto src = SampleTree();
  const auto out = MakeTempDir("out");
  std::string log;
  // tar is given "." so it stores names like ./docs/a.txt. The expected "docs/a.txt" below shows
  // the leading "./" is dropped. gzip -n stores no name or time.
  ASSERT_EQ(RunCommand("cd " + ShellQuote(src.string()) + " && tar cf - . | gzip -n > " +
                           ShellQuote((out / "x.tar.gz").string()),
                       &log),
            0)
      << log;
  // Snapshot of the outer file. It is compared at the end to show that unpacking the inner tar
  // leaves this file untouched.
  const std::string before = ReadFile(out / "x.tar.gz");
  session.OpenArchive((out / "x.tar.gz").string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(session.Archive()->ArchiveName(), "TAR archive");
  EXPECT_EQ(session.GetArchiveName(), (out / "x.tar.gz").string()) << "named as opened, not as unpacked";
  std::set<std::string> paths;
  for (const auto& p : Paths(session)) paths.insert(p);
  EXPECT_TRUE(paths.count("docs/a.txt"));
  EXPECT_EQ(ReadFile(out / "x.tar.gz"), before) << "the outer file stays untouched";
}

TEST_F(SessionOpen, GzipOfAPlainFileShowsOneEntryNamedAfterTheArchive) {
  const auto out = MakeTempDir("out");
  WriteFile(out / "notes.txt", "just text, not an archive\n");
  std::string log;
  // gzip -n stores no original name, so the single entry's name "notes.txt" must come from the
  // archive's own name without ".gz".
  ASSERT_EQ(RunCommand("gzip -n -c " + ShellQuote((out / "notes.txt").string()) + " > " +
                           ShellQuote((out / "notes.txt.gz").string()),
                       &log),
            0);
  session.OpenArchive((out / "notes.txt.gz").string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(session.Archive()->ArchiveName(), "GZip archive");
  EXPECT_EQ(Paths(session), std::vector<std::string>{"notes.txt"});
}

TEST_F(SessionOpen, EntriesAreInNormalFormAndSortedByCodeUnits) {
  const auto out = MakeTempDir("out");
  WriteFile(out / "t.zip", BuildZip({{"a.txt", "1"},
                                     {"C.txt", "2"},
                                     {"B.txt", "3"},
                                     {"/abs/x", "4"},
                                     {"win\\y", "5"},
                                     {"\xEF\xBD\x81.txt", "6", true},           // U+FF41, above the surrogates
                                     {"\xF0\x9F\x98\x80.txt", "7", true}}));  // U+1F600, a surrogate pair
  // Order is by code unit: "/" (0x2F) before "B" before "C" before "a". The backslash in "win\y"
  // becomes "/", and "w" sorts after "a".
  session.OpenArchive((out / "t.zip").string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  // A leading "/" stays, so that extraction sees the path as absolute and refuses it.
  EXPECT_EQ(Paths(session), (std::vector<std::string>{"/abs/x", "B.txt", "C.txt", "a.txt", "win/y",
                                                      "\xF0\x9F\x98\x80.txt", "\xEF\xBD\x81.txt"}));
}

// Duplicate names (an archive may store one path twice) are listed in the order stored, also
// when the list is long enough that the sort does more than insertion.
TEST_F(SessionOpen, EntriesWithTheSameNameKeepTheirStoredOrder) {
  std::vector<ZipEntrySpec> entries;
  for (int i = 1; i <= 40; ++i) {
    // Every third copy is stored as "./dup.txt", a name that normalizes to dup.txt, making 40
    // entries of one name. Entry i holds i bytes, so its FileSize records its stored position.
    entries.push_back({(i % 3 == 0 ? "./dup.txt" : "dup.txt"), std::string(static_cast<size_t>(i), 'x')});
    // Names n99 down to n60 come in descending order, so the 80-entry list really has to be
    // rearranged.
    entries.push_back({"n" + std::to_string(100 - i), "y"});
  }
  const auto out = MakeTempDir("out");
  WriteFile(out / "dup.zip", BuildZip(entries));
  session.OpenArchive((out / "dup.zip").string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  std::vector<uint64_t> sizes;
  for (int i = 0; i < session.ItemCount(); ++i) {
    // Comparing with "dup.txt" also catches the "./dup.txt" copies, since their prefix is gone.
    if (session.Items(i)->PackedName == "dup.txt") sizes.push_back(session.Items(i)->FileSize);
  }
  ASSERT_EQ(sizes.size(), 40u);
  // Position i must hold the entry of i+1 bytes. Any swap between equal names would break this.
  for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(sizes[i], i + 1) << "position " << i;
}

TEST_F(SessionOpen, UnreadableFilesLeaveNoArchive) {
  const auto dir = MakeTempDir("bad");
  // Files are 70000 copies of one byte, plain text, a zip signature followed by junk, and a 7z
  // missing its last 40 bytes. All four must be classed NotAnArchive.
  WriteFile(dir / "random.dat", std::string(70000, '\x5A'));
  WriteFile(dir / "notes.txt", "plain text\n");
  WriteFile(dir / "fake.zip", "PK\x03\x04 this is not a zip");
  Make7z(dir / "whole.7z", SampleTree());
  const std::string whole = ReadFile(dir / "whole.7z");
  WriteFile(dir / "cut.7z", whole.substr(0, whole.size() - 40));
  // The link exists but its target was never made, so it is classed NoSuchFile like a name with no
  // file.
  std::filesystem::create_symlink(dir / "gone.zip", dir / "dangling.zip");
  session.SetLanguage("ko-KR");
  const struct {
    const char* name;
    app::TOpenFailure failure;
    const char* why;  // the last line of the message to the person
  } cases[] = {
      {"random.dat", app::TOpenFailure::NotAnArchive, "압축 파일이 아니거나 손상된 파일입니다."},
      {"notes.txt", app::TOpenFailure::NotAnArchive, "압축 파일이 아니거나 손상된 파일입니다."},
      {"fake.zip", app::TOpenFailure::NotAnArchive, "압축 파일이 아니거나 손상된 파일입니다."},
      {"cut.7z", app::TOpenFailure::NotAnArchive, "압축 파일이 아니거나 손상된 파일입니다."},
      {"missing.zip", app::TOpenFailure::NoSuchFile, "파일이 없습니다."},
      {"dangling.zip", app::TOpenFailure::NoSuchFile, "파일이 없습니다."},
      {"", app::TOpenFailure::NotAnArchive, "압축 파일이 아니거나 손상된 파일입니다."},
  };
  for (const auto& c : cases) {
    // An empty name becomes an empty path rather than dir itself, and it is classed NotAnArchive,
    // not NoSuchFile.
    const std::string path = c.name[0] ? (dir / c.name).string() : std::string();
    session.OpenArchive(path, false);
    EXPECT_EQ(session.Archive(), nullptr) << c.name;
    EXPECT_EQ(session.LastOpenFailure(), c.failure) << c.name;
    EXPECT_EQ(session.ItemCount(), 0) << c.name;
    // The message is built from a fixed headline, the path exactly as passed in, and the reason,
    // joined by newlines.
    EXPECT_EQ(session.OpenFailureMessage(path), "압축 파일을 열 수 없습니다.\n" + path + "\n" + c.why) << c.name;
  }
  // In English.
  session.SetLanguage("en-US");
  session.OpenArchive((dir / "missing.zip").string(), false);
  EXPECT_EQ(session.OpenFailureMessage((dir / "missing.zip").string()),
            "The archive cannot be opened.\n" + (dir / "missing.zip").string() + "\nNo such file.");
  session.OpenArchive((dir / "notes.txt").string(), false);
  // The message shows the path given to OpenFailureMessage ("notes.txt"), not the full path that
  // was opened. The caller decides how the name appears.
  EXPECT_EQ(session.OpenFailureMessage("notes.txt"),
            "The archive cannot be opened.\nnotes.txt\nNot an archive, or the archive is damaged.");
  // A password the person declined needs no word; an archive that opened has none.
  session.SetLanguage("ko-KR");
  Make7z(dir / "secret.7z", SampleTree(), "-pright -mhe=on");
  // nullopt declines the prompt. -mhe=on encrypts the names, so the open itself must ask for a
  // password.
  ui.passwords = {std::nullopt};
  session.OpenArchive((dir / "secret.7z").string(), false);
  EXPECT_EQ(session.LastOpenFailure(), app::TOpenFailure::NoPassword);
  EXPECT_EQ(session.OpenFailureMessage((dir / "secret.7z").string()), "");
  // The earlier failure must not leak into this open: a successful open gives an empty message.
  session.OpenArchive((dir / "whole.7z").string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(session.OpenFailureMessage((dir / "whole.7z").string()), "");
}

TEST_F(SessionOpen, EncryptedDirectoryAsksOnceAndAFailureLeavesNoArchive) {
  const auto src = SampleTree();
  const auto archive = MakeTempDir("out") / "secret.7z";
  Make7z(archive, src, "-pright -mhe=on");

  ui.passwords = {std::string("right")};
  session.OpenArchive(archive.string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  // The right answer costs exactly one prompt, and the password is kept on the archive for later
  // reads.
  EXPECT_EQ(ui.passwordRequests, 1);
  EXPECT_EQ(session.Archive()->Password, "right");
  EXPECT_EQ(session.ItemCount(), 5);

  // A wrong password is said to be wrong and asked for again, once per rejection whatever
  // formats the open tries; cancelling then leaves no archive.
  ui.passwordRequests = 0;
  // Three answers: the first request, two retries after rejections, then a cancel on the third
  // question.
  ui.passwords = {std::string("wrong"), std::string("again"), std::nullopt};
  session.OpenArchive(archive.string(), false);
  EXPECT_EQ(session.Archive(), nullptr);
  EXPECT_EQ(session.LastOpenFailure(), app::TOpenFailure::WrongPassword);
  EXPECT_EQ(ui.passwordRequests, 1);
  EXPECT_EQ(ui.passwordRetries, 2);

  // Wrong, then right: the archive opens.
  ui.passwordRequests = ui.passwordRetries = 0;
  ui.passwords = {std::string("wrong"), std::string("right")};
  session.OpenArchive(archive.string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(session.LastOpenFailure(), app::TOpenFailure::None);
  EXPECT_EQ(ui.passwordRetries, 1);
  EXPECT_EQ(session.ItemCount(), 5);
  EXPECT_EQ(session.Archive()->Password, "right");

  ui.passwordRequests = ui.passwordRetries = 0;
  // Cancelling at the first question gives NoPassword, not WrongPassword, and no retries.
  ui.passwords = {std::nullopt};
  session.OpenArchive(archive.string(), false);
  EXPECT_EQ(session.Archive(), nullptr);
  EXPECT_EQ(session.LastOpenFailure(), app::TOpenFailure::NoPassword);
  EXPECT_EQ(ui.passwordRequests, 1);
  EXPECT_EQ(ui.passwordRetries, 0);
}

TEST_F(SessionOpen, IsArchiveFormatJudgesByName) {
  // Only the name is examined, and the extension check ignores case (".7Z"). These paths need not
  // exist.
  EXPECT_TRUE(session.IsArchiveFormat("/w/x.zip"));
  EXPECT_TRUE(session.IsArchiveFormat("/w/X.7Z"));
  EXPECT_FALSE(session.IsArchiveFormat("/w/report.docx"));
  EXPECT_FALSE(session.IsArchiveFormat("/w/setup.exe"));
  EXPECT_FALSE(session.IsArchiveFormat("/w/notes.txt"));
}

TEST(SessionSort, ComparesUtf16CodeUnits) {
  using app::Tzip_dm;
  // The result has the sign of a strcmp-style comparison. "B" (0x0042) sorts before "a" (0x0061),
  // and a proper prefix sorts first.
  EXPECT_LT(Tzip_dm::CompareUtf16Order("B.txt", "a.txt"), 0);
  EXPECT_LT(Tzip_dm::CompareUtf16Order("a", "ab"), 0);
  EXPECT_EQ(Tzip_dm::CompareUtf16Order("x", "x"), 0);
  // U+1F600 (D83D DE00 in UTF-16) sorts before U+FF41, unlike in UTF-8 byte order.
  EXPECT_LT(Tzip_dm::CompareUtf16Order("\xF0\x9F\x98\x80", "\xEF\xBD\x81"), 0);
  // Below the surrogates UTF-8 order holds: U+D7A3 before U+1F600.
  EXPECT_LT(Tzip_dm::CompareUtf16Order("\xED\x9E\xA3", "\xF0\x9F\x98\x80"), 0);
}
