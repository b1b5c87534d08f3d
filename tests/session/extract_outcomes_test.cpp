// What an extraction tells: hard links made again, damage of the archive itself, the root
// folder entry of "tar cf x.tar .", a full disk, and the guards against archives that write
// far more than they hold.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include "app/session/zip_dm_unit.h"
#include "engine/archive_fixtures.h"
#include "engine/extract_workers.h"
#include "session/scripted_ui.h"
#include "support/tar_builder.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;
using OS = engine::TJclCompressionOperationSuccess;

namespace {

// Every case runs with one reader and with three (where the archive allows several).
class ExtractOutcomes : public testing::TestWithParam<unsigned> {
 protected:
  ScriptedUI ui;
  app::Tzip_dm session{ui};
  // This holds the tmpfs mounted by SmallDisk, if any, so TearDown can detach it even when a test
  // stops early.
  std::filesystem::path mounted_;

  void SetUp() override {
    // GetParam is 1 or 3 readers. Setting 0 in TearDown lifts the forced count so later tests are
    // unaffected.
    engine::SetForcedWorkerCount(GetParam());
    // The session speaks Korean, so the expected messages, summaries and outcome texts are
    // compared in that language.
    session.SetLanguage("ko-KR");
  }
  void TearDown() override {
    engine::SetForcedWorkerCount(0);
    // The archive is closed before unmounting, so no open file keeps the tmpfs busy. MNT_DETACH
    // unmounts lazily even if something still holds it.
    session.CloseArchive();
    if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
  }

  void Open(const std::filesystem::path& archive) {
    session.OpenArchive(archive.string(), false);
    // OpenArchive returns nothing; a null Archive() is the only sign that the open failed.
    ASSERT_NE(session.Archive(), nullptr) << archive;
  }

  // A tape archive made by GNU tar from inside src, of the given names (in this order).
  static std::filesystem::path GnuTar(const std::filesystem::path& src, const std::string& names,
                                      const std::string& archiveName = "t.tar", const std::string& flags = "cf") {
    // Each archive goes into a fresh temporary folder, so repeated calls with the same name do not
    // collide.
    const auto arc = MakeTempDir("arc") / archiveName;
    std::string log;
    // names is passed unquoted, so the shell splits several names, or ".", in the order given.
    EXPECT_EQ(RunCommand("cd " + ShellQuote(src.string()) + " && tar " + flags + " " + ShellQuote(arc.string()) +
                             " " + names,
                         &log),
              0)
        << log;
    return arc;
  }

  // Looks an entry up by its stored name. On a miss, it records a failure and returns a static
  // default item, so the caller's dereference still works.
  const engine::TJclCompressionItem* Entry(const std::string& name) {
    for (const auto* item : session.SortedItems()) {
      if (item->PackedName == name) return item;
    }
    ADD_FAILURE() << "no entry " << name;
    static engine::TJclCompressionItem none;
    return &none;
  }

  // A fresh file system of the given size (a tmpfs); skips the test where none can be mounted.
  std::filesystem::path SmallDisk(const std::string& size) {
    const auto dir = MakeTempDir("disk");
    // mounting needs privileges. On failure, the empty path tells the caller to skip, and mounted_
    // stays empty.
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) return {};
    mounted_ = dir;
    return dir;
  }

  static std::set<std::string> FilesBelow(const std::filesystem::path& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      // Folders get a trailing slash, so "d/" and a file "d" differ. An empty folder gives an
      // empty set.
      out.insert(std::filesystem::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
    }
    return out;
  }
};

// Data that no compressor shrinks much, so that what is written is what the disk must hold.
std::string NoisyData(size_t size) {
  // xorshift32 from a fixed seed produces the same bytes every run, and they do not compress, so
  // 1.5 MiB of it still needs 1.5 MiB on disk.
  std::string out(size, '\0');
  uint32_t x = 2463534242u;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return out;
}

}  // namespace

// The instances are named Readers1 and Readers3 after the worker count.
INSTANTIATE_TEST_SUITE_P(Workers, ExtractOutcomes, testing::Values(1u, 3u),
                         [](const testing::TestParamInfo<unsigned>& info) { return "Readers" + std::to_string(info.param); });

TEST_P(ExtractOutcomes, HardLinksAreMadeAgainFromTheirTargetInTheDestination) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", "hello"}, {"d/c.txt", "other"}});
  std::filesystem::create_hard_link(src / "a.txt", src / "b.txt");
  std::filesystem::create_hard_link(src / "d/c.txt", src / "d/e.txt");
  // GNU tar stores the second name of each linked pair as a link to the first one it met: b.txt to
  // a.txt, and d/e.txt to d/c.txt.
  Open(GnuTar(src, "a.txt b.txt d"));
  const auto dest = MakeTempDir("dest");
  session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
  ASSERT_EQ(ui.reports.size(), 1u);
  EXPECT_EQ(ui.reports[0].failed, 0);
  EXPECT_EQ(ReadFile(dest / "b.txt"), "hello");
  EXPECT_EQ(ReadFile(dest / "d/e.txt"), "other");
  struct stat a {}, b {};
  ASSERT_EQ(::stat((dest / "a.txt").c_str(), &a), 0);
  ASSERT_EQ(::stat((dest / "b.txt").c_str(), &b), 0);
  // The same inode means the link was made again instead of the data being written a second time.
  EXPECT_EQ(a.st_ino, b.st_ino) << "linked, not a second copy";

  // Without the stored folders the link still finds its target where it was written.
  const auto flat = MakeTempDir("flat");
  session.Archive_Sel_Init();
  // The third argument, false, drops the stored folders, so d/e.txt becomes e.txt and must link to
  // c.txt as it was written at the flat top.
  session.ExtractArchive(flat.string(), app::teqt_over, false, true, true, false);
  ASSERT_EQ(ui.reports.size(), 2u);
  for (const auto& row : ui.reports[1].rows) EXPECT_EQ(row.result, OS::osOK) << row.path;
  EXPECT_EQ(ReadFile(flat / "e.txt"), "other");

  EXPECT_TRUE(session.TestArchive());
}

TEST_P(ExtractOutcomes, HardLinksOutsideOrToEntriesNotExtractedFail) {
  const auto arc = MakeTempDir("arc") / "links.tar";
  // Type '1' entries are hard links to the named target. Two point outside the destination,
  // early.txt points to an entry stored after it, missing.txt points to no entry, and fine.txt
  // points to one already written.
  WriteFile(arc, BuildTar({{"climb.txt", "", '1', "../outside.txt"},
                           {"absolute.txt", "", '1', "/etc/hostname"},
                           {"early.txt", "", '1', "later.txt"},
                           {"later.txt", "later"},
                           {"missing.txt", "", '1', "nowhere.txt"},
                           {"fine.txt", "", '1', "later.txt"}}));
  const auto outside = MakeTempDir("outside");
  // outside.txt sits beside the destination, where climb.txt would reach it; it must never be
  // linked into dest.
  WriteFile(outside / "outside.txt", "secret");
  const auto dest = outside / "dest";
  Open(arc);
  session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
  EXPECT_EQ(Entry("climb.txt")->OperationSuccess, OS::osUnsafePath);
  EXPECT_EQ(Entry("absolute.txt")->OperationSuccess, OS::osUnsafePath);
  // A link can only reach an entry already extracted: early.txt comes before later.txt, so it
  // fails even though its target is in the archive.
  EXPECT_EQ(Entry("early.txt")->OperationSuccess, OS::osLinkTargetMissing);
  EXPECT_EQ(Entry("missing.txt")->OperationSuccess, OS::osLinkTargetMissing);
  EXPECT_EQ(Entry("later.txt")->OperationSuccess, OS::osOK);
  EXPECT_EQ(Entry("fine.txt")->OperationSuccess, OS::osOK);
  EXPECT_EQ(FilesBelow(dest), (std::set<std::string>{"later.txt", "fine.txt"}));
  EXPECT_EQ(ReadFile(dest / "fine.txt"), "later");
  ASSERT_EQ(ui.reports.size(), 1u);
  // The four failures are climb.txt, absolute.txt, early.txt and missing.txt.
  EXPECT_EQ(ui.reports[0].failed, 4);
  EXPECT_EQ(app::Tzip_dm::OutcomeText(OS::osLinkTargetMissing), "실패 (링크 대상 없음)");

  // Testing judges the links the same way.
  EXPECT_FALSE(session.TestArchive());
  EXPECT_EQ(Entry("early.txt")->OperationSuccess, OS::osLinkTargetMissing);
  EXPECT_EQ(Entry("fine.txt")->OperationSuccess, OS::osOK);
}

TEST_P(ExtractOutcomes, DamageOfTheArchiveItselfIsReported) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}});
  const std::string tar = ReadFile(GnuTar(src, "a.txt b.txt c.txt"));
  std::string brokenHeader = tar;
  // Byte 148 of a 512-byte tar header begins its checksum field. The second header starts at 1024,
  // because a.txt takes one header block and one data block. Flipping one bit breaks only that
  // header.
  brokenHeader[1024 + 148] ^= 1;  // the second header's checksum
  // Each case raises exactly one damage flag. 1024 + 512 + 2 keeps the second header and 2 bytes
  // of b.txt, so the file ends inside that member's data.
  struct Case {
    const char* name;
    std::string bytes;
    bool headers, end, after;
  } cases[] = {
      {"broken-second-header.tar", brokenHeader, true, false, false},
      {"cut-in-second-member.tar", tar.substr(0, 1024 + 512 + 2), false, true, false},
      {"garbage-after-the-end.tar", tar + std::string(3000, 'x'), false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto arc = MakeTempDir("arc") / c.name;
    WriteFile(arc, c.bytes);
    Open(arc);
    const auto dest = MakeTempDir("dest");
    ui.reports.clear();
    session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
    ASSERT_EQ(ui.reports.size(), 1u);
    // a.txt lies before every point of damage, so it is extracted in each case.
    EXPECT_EQ(ReadFile(dest / "a.txt"), "alpha");
    // Damage is read from the archive after extraction, so it reflects what the read met.
    const auto& damage = session.Archive()->Damage();
    EXPECT_EQ(damage.headersError, c.headers);
    EXPECT_EQ(damage.unexpectedEnd, c.end);
    EXPECT_EQ(damage.dataAfterEnd, c.after);
    EXPECT_NE(ui.reports[0].notice.find("압축 파일이 손상되었습니다"), std::string::npos) << ui.reports[0].notice;
  }

  // An intact archive has no notice.
  Open(GnuTar(src, "a.txt b.txt c.txt"));
  ui.reports.clear();
  session.ExtractArchive(MakeTempDir("dest").string(), app::teqt_over, true, true, true, false);
  ASSERT_EQ(ui.reports.size(), 1u);
  EXPECT_EQ(ui.reports[0].notice, "");
  EXPECT_FALSE(session.Archive()->Damage().Any());
}

TEST_P(ExtractOutcomes, TheRootFolderEntryOfADotArchiveIsNotListed) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", "alpha"}, {"d/b.txt", "beta"}});
  for (const char* flags : {"cf", "czf"}) {
    SCOPED_TRACE(flags);
    Open(GnuTar(src, ".", std::string(flags) == "cf" ? "dot.tar" : "dot.tar.gz", flags));
    // A tar of "." stores a root entry for the folder itself. It is dropped, leaving three items,
    // none with an empty name.
    ASSERT_EQ(session.ItemCount(), 3);  // a.txt, d, d/b.txt
    for (const auto* item : session.SortedItems()) EXPECT_FALSE(item->PackedName.empty());
    const auto dest = MakeTempDir("dest");
    ui.reports.clear();
    session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
    EXPECT_EQ(FilesBelow(dest), (std::set<std::string>{"a.txt", "d/", "d/b.txt"}));
    ASSERT_EQ(ui.reports.size(), 1u);
    // There are three items but a total of 2 in the summary: the folder d is not counted.
    EXPECT_EQ(ui.reports[0].summary, "결과 : 전체 2 (성공 2 / 실패 0)");
    // The top-level names differ (a.txt, d): the smart destination is a folder of its own.
    const std::string smart = session.GetSmartPath("");
    // Both dot.tar and dot.tar.gz give a folder named dot, so every extension is removed, not only
    // the last.
    EXPECT_EQ(smart.substr(smart.size() - 4), "/dot") << smart;
  }
}

TEST_P(ExtractOutcomes, AFullDiskFailsTheEntriesThatDoNotFitAndTheRestGoOn) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"big.bin", NoisyData(1536 * 1024)}, {"small.txt", "small"}});
  for (const char* type : {"zip", "tar", "7z"}) {
    SCOPED_TRACE(type);
    // On a 1 MiB tmpfs, big.bin at 1.5 MiB cannot fit but small.txt can. A fresh disk is mounted
    // for each format.
    const auto disk = SmallDisk("1m");
    if (disk.empty()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const auto arc = MakeTempDir("arc") / (std::string("t.") + type);
    Make7z(arc, src, std::string("-t") + type);
    Open(arc);

    // The declared sizes do not fit: nobody agrees, nothing is written.
    ui.reports.clear();
    ui.continueQuestions.clear();
    // The declared sizes are checked against free space before writing. With no scripted answer,
    // the question counts as declined: no report, no files.
    session.ExtractArchive(disk.string(), app::teqt_over, true, true, true, false);
    EXPECT_TRUE(session.ExtractRefused());
    ASSERT_EQ(ui.continueQuestions.size(), 1u);
    EXPECT_NE(ui.continueQuestions[0].find("빈 공간"), std::string::npos) << ui.continueQuestions[0];
    EXPECT_TRUE(ui.reports.empty());
    EXPECT_TRUE(FilesBelow(disk).empty());

    // Going on anyway: the big entry fails with its reason, the small one is still written.
    ui.continueAnswers = {true};
    session.ExtractArchive(disk.string(), app::teqt_over, true, true, true, false);
    EXPECT_FALSE(session.ExtractRefused());
    ASSERT_EQ(ui.reports.size(), 1u);
    const auto& rows = ui.reports[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].result, OS::osDiskFull);
    EXPECT_EQ(rows[0].outcome, "실패 (디스크 공간 부족)");
    EXPECT_EQ(rows[1].result, OS::osOK);
    EXPECT_EQ(ReadFile(disk / "small.txt"), "small");
    // The part of big.bin written before the disk filled is deleted.
    EXPECT_EQ(FilesBelow(disk), (std::set<std::string>{"small.txt"})) << "no partial file is left";
    // The archive is closed and the disk unmounted here, so the next format gets a fresh empty 1
    // MiB. Clearing mounted_ keeps TearDown from unmounting twice.
    session.CloseArchive();
    ASSERT_EQ(::umount2(disk.c_str(), MNT_DETACH), 0);
    mounted_.clear();
  }
}

TEST_P(ExtractOutcomes, AFullDiskFailsAnAceEntryAndTheRestGoOn) {
  // An 8 KiB (8,192 bytes) disk is smaller than chattr.1 but holds gftp.1 (2,068 bytes).
  const auto disk = SmallDisk("8k");
  if (disk.empty()) GTEST_SKIP() << "no tmpfs can be mounted here";
  Open(DataPath("samples/ace/v1/zdir.ace"));  // chattr.1 (9,148 bytes) comes first
  ui.continueAnswers = {true};
  session.ExtractArchive(disk.string(), app::teqt_over, true, true, true, false);
  EXPECT_EQ(Entry("zman/man1/chattr.1")->OperationSuccess, OS::osDiskFull);
  EXPECT_EQ(Entry("zman/man1/gftp.1")->OperationSuccess, OS::osOK);
  EXPECT_EQ(ReadFile(disk / "zman/man1/gftp.1").size(), 2068u);
  ASSERT_EQ(ui.reports.size(), 1u);
  // No row is left at osNoOperation: every entry after the failing one was still processed.
  for (const auto& row : ui.reports[0].rows) EXPECT_NE(row.result, OS::osNoOperation) << row.path;
}

TEST_P(ExtractOutcomes, AnOutputFarLargerThanTheArchiveAsksFirst) {
  const auto src = MakeTempDir("src");
  // Each file is 4 << 20 bytes, 4 MiB of zeros, so 8 MiB in all compresses to very little.
  MakeTree(src, {{"zeros.bin", std::string(4 << 20, '\0')}, {"z2.bin", std::string(4 << 20, '\0')}});
  const auto bomb7z = MakeTempDir("arc") / "bomb.7z";
  Make7z(bomb7z, src);
  // zeros.egg: 434 bytes that declare and write 197,540,460.
  for (const auto& arc : {bomb7z, DataPath("samples/egg/zeros.egg")}) {
    SCOPED_TRACE(arc.filename().string());
    Open(arc);
    // The output of 8 MiB passes the 1 MiB threshold and far exceeds 100 times the size of either
    // archive.
    session.Archive()->Limit = {100, 1 << 20};  // the rule of 1,000:1 beyond 1 GiB, scaled down
    const auto dest = MakeTempDir("dest");
    ui.continueQuestions.clear();
    session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
    EXPECT_TRUE(session.ExtractRefused());
    ASSERT_EQ(ui.continueQuestions.size(), 1u);
    // The question cites the 1,000:1 rule even though the limits here are scaled down.
    EXPECT_NE(ui.continueQuestions[0].find("1,000"), std::string::npos) << ui.continueQuestions[0];
    EXPECT_TRUE(FilesBelow(dest).empty());
  }

  // Agreed before starting: written without a second question.
  Open(bomb7z);
  session.Archive()->Limit = {100, 1 << 20};
  const auto dest = MakeTempDir("dest");
  ui.continueQuestions.clear();
  ui.continueAnswers = {true};
  session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
  // Only one question is asked: the answer given before starting also covers the writing.
  EXPECT_EQ(ui.continueQuestions.size(), 1u);
  ASSERT_EQ(ui.reports.size(), 1u);
  EXPECT_EQ(ui.reports[0].failed, 0);
  EXPECT_EQ(std::filesystem::file_size(dest / "zeros.bin"), 4u << 20);
}

TEST_P(ExtractOutcomes, AStreamWithoutADeclaredSizeIsStoppedWhileWriting) {
  const auto dir = MakeTempDir("arc");
  WriteFile(dir / "zeros", std::string(8 << 20, '\0'));
  std::string log;
  ASSERT_EQ(RunCommand("bzip2 " + ShellQuote((dir / "zeros").string()), &log), 0) << log;
  Open(dir / "zeros.bz2");
  ASSERT_EQ(session.ItemCount(), 1);
  // bzip2 stores no size, so the check before writing cannot apply and the limit must act while
  // the data is written.
  ASSERT_FALSE(session.Items(0)->SizeKnown);
  session.Archive()->Limit = {100, 1 << 20};
  const auto dest = MakeTempDir("dest");
  session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
  EXPECT_FALSE(session.ExtractRefused());
  // Without a scripted answer, the question asked mid-write is declined. The output stops, and the
  // partial file is removed.
  ASSERT_EQ(ui.continueQuestions.size(), 1u) << "asked while writing";
  EXPECT_TRUE(session.Archive()->StoppedByOutputLimit);
  EXPECT_TRUE(FilesBelow(dest).empty()) << "the partial file is removed";
  ASSERT_EQ(ui.reports.size(), 1u);
  EXPECT_NE(ui.reports[0].notice.find("중지"), std::string::npos) << ui.reports[0].notice;

  ui.continueAnswers = {true};
  ui.reports.clear();
  // The selection is reset so the second extraction takes the whole archive again.
  session.Archive_Sel_Init();
  session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
  // The question comes again (two in all), but the yes lets the full 8 MiB be written and clears
  // the stop flag.
  EXPECT_EQ(ui.continueQuestions.size(), 2u);
  EXPECT_FALSE(session.Archive()->StoppedByOutputLimit);
  EXPECT_EQ(std::filesystem::file_size(dest / "zeros"), 8u << 20);
}
