// Extraction through the session: duplicate policy and its answer flags, the report, the
// password, the smart destination, and the safety of what reaches the disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "app/dialog_logic/progress_math.h"
#include "app/dialog_logic/unique_name.h"
#include "app/session/zip_dm_unit.h"
#include "engine/archive_fixtures.h"
#include "engine/extract_workers.h"
#include "session/scripted_ui.h"
#include "support/tar_builder.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor;
using namespace velmor::test;
using app::TOverwriteChoice;

namespace {

// Every case runs with one reader and with three (where the archive allows several).
class SessionExtract : public testing::TestWithParam<unsigned> {
 protected:
  // ui is declared before session so it is built first, because members are initialized in
  // declaration order and session takes ui in its initializer.
  ScriptedUI ui;
  app::Tzip_dm session{ui};

  void SetUp() override {
    // The reader count is forced globally for each case and set back to 0 in TearDown, so it does
    // not carry into other tests.
    engine::SetForcedWorkerCount(GetParam());
    // Korean is chosen because the expected summaries and outcomes below are the Korean texts.
    session.SetLanguage("ko-KR");
  }
  void TearDown() override { engine::SetForcedWorkerCount(0); }

  // Writes the files into a fresh source folder and packs it with the 7z command into a new t.zip;
  // switches go to that command, for example a password.
  std::filesystem::path MakeZip(const std::map<std::string, std::string>& files, const std::string& switches = "") {
    const auto src = MakeTempDir("src");
    MakeTree(src, files);
    const auto zip = MakeTempDir("arc") / "t.zip";
    Make7z(zip, src, switches);
    return zip;
  }

  void Open(const std::filesystem::path& archive) {
    session.OpenArchive(archive.string(), false);
    ASSERT_NE(session.Archive(), nullptr) << archive;
  }

  // Every file below dir (relative paths), for checking that nothing else was written.
  static std::set<std::string> FilesBelow(const std::filesystem::path& dir) {
    std::set<std::string> out;
    // Directories get a trailing slash so a folder such as d/ stays distinct from a file; the
    // iterator does not follow directory links by default, so the pre link made by the hostile
    // test does not lead it back into the outside folder.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      out.insert(std::filesystem::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
    }
    return out;
  }
};

}  // namespace

// Runs every TEST_P twice, with one and with three readers, named Readers1 and Readers3.
INSTANTIATE_TEST_SUITE_P(Workers, SessionExtract, testing::Values(1u, 3u),
                         [](const testing::TestParamInfo<unsigned>& info) { return "Readers" + std::to_string(info.param); });

TEST_P(SessionExtract, ExtractsEverythingAndReportsTheCounts) {
  Open(MakeZip({{"a.txt", "a"}, {"d1/b.txt", "b"}, {"d1/d2/c.txt", "c"}, {"d3/e.txt", "e"}, {"f.txt", "f"},
                {"g.txt", "g"}, {"h.txt", "h"}}));
  ASSERT_EQ(session.ItemCount(), 10);  // 7 files, 3 folders
  const auto dest = MakeTempDir("dest");
  // The arguments after the policy are UseTree, SelectAll, ShowResult and OpenFolder, all true
  // here, which is why the report asks to open the folder and names a file to select.
  session.ExtractArchive(dest.string(), app::teqt_Req, true, true, true, true);
  ASSERT_EQ(ui.reports.size(), 1u);
  const auto& r = ui.reports[0];
  EXPECT_EQ(r.summary, "결과 : 전체 7 (성공 7 / 실패 0)") << "the files; folders are not counted";
  EXPECT_EQ(r.rows.size(), 7u);
  EXPECT_EQ(ReadFile(dest / "d1/d2/c.txt"), "c");
  EXPECT_TRUE(r.openFolder);
  EXPECT_FALSE(r.selectFile.empty());
  EXPECT_EQ(ui.overwriteQuestions.size(), 0u);
  EXPECT_EQ(ui.mainWindowDisabled, 0) << "the main window is enabled again";
}

// UseTree is false, so a/x.txt and b/x.txt both land on dest/x.txt, which already holds "old", and
// each case meets two clashes. Under teqt_over both overwrite in turn and b's text stays; under
// teqt_Newname a's copy ends in x(2).txt; under teqt_pass both are skipped, counted in the total
// of 2 but neither as success nor as failure, each row marked 없음.
TEST_P(SessionExtract, DuplicatePolicies) {
  Open(MakeZip({{"a/x.txt", "from a"}, {"b/x.txt", "from b"}}));
  struct Case {
    app::TExtract_Q_Type policy;
    std::vector<app::TOverwriteAnswer> answers;
    std::string expectX;        // content of dest/x.txt afterwards
    std::string expectRenamed;  // content of dest/x(2).txt, empty when absent
    size_t questions;
  } cases[] = {
      {app::teqt_pass, {}, "old", "", 0},
      {app::teqt_over, {}, "from b", "", 0},
      {app::teqt_Newname, {}, "old", "from a", 0},
      // Asked once with "apply to all" ticked: the answer holds for the second clash too.
      {app::teqt_Req, {{TOverwriteChoice::Rename, true}}, "old", "from a", 1},
      // Without it, the second clash asks again.
      {app::teqt_Req, {{TOverwriteChoice::Overwrite, false}, {TOverwriteChoice::Overwrite, false}}, "from b", "", 2},
  };
  for (const auto& c : cases) {
    const auto dest = MakeTempDir("dest");
    WriteFile(dest / "x.txt", "old");
    ui.overwriteQuestions.clear();
    // The answers are refilled for each case because each question takes one off the queue.
    ui.overwriteAnswers.assign(c.answers.begin(), c.answers.end());
    ui.reports.clear();
    session.Archive_Sel_Init();
    session.ExtractArchive(dest.string(), c.policy, /*UseTree=*/false, true, true, false);
    EXPECT_EQ(ReadFile(dest / "x.txt"), c.expectX) << c.policy;
    EXPECT_EQ(std::filesystem::exists(dest / "x(2).txt"), !c.expectRenamed.empty()) << c.policy;
    if (!c.expectRenamed.empty()) {
      EXPECT_EQ(ReadFile(dest / "x(2).txt"), c.expectRenamed) << c.policy;
    }
    EXPECT_EQ(ui.overwriteQuestions.size(), c.questions) << c.policy;
    if (c.policy == app::teqt_pass) {
      ASSERT_EQ(ui.reports.size(), 1u);
      EXPECT_EQ(ui.reports[0].summary, "결과 : 전체 2 (성공 0 / 실패 0)");
      for (const auto& row : ui.reports[0].rows) EXPECT_EQ(row.outcome, "없음");
    }
  }
}

// b.txt clashes and the answer is Stop with apply-to-all, so b keeps its old text. One reader
// reaches c.txt only after the question, so c must be absent; with three readers c may already be
// done.
TEST_P(SessionExtract, StopInTheDuplicateQuestionCancelsTheRest) {
  Open(MakeZip({{"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}}));
  const auto dest = MakeTempDir("dest");
  WriteFile(dest / "b.txt", "old b");
  ui.overwriteAnswers = {{TOverwriteChoice::Stop, true}};
  session.ExtractArchive(dest.string(), app::teqt_Req, true, true, true, false);
  EXPECT_EQ(ReadFile(dest / "b.txt"), "old b");
  if (GetParam() == 1) {
    EXPECT_FALSE(std::filesystem::exists(dest / "c.txt"));
  } else if (std::filesystem::exists(dest / "c.txt")) {
    // Another reader may have finished c.txt before the question: then it is whole.
    EXPECT_EQ(ReadFile(dest / "c.txt"), "new c");
  }
  // A stopped extraction leaves no file with .part in its name anywhere under the destination.
  for (const auto& f : FilesBelow(dest)) EXPECT_EQ(f.find(".part"), std::string::npos) << f;
}

// The report counts and lists the files that were asked for (folders are made along the way
// and not counted); a file a stop left undone reads "취소".
TEST_P(SessionExtract, ReportCountsTheFilesAskedForAndMarksWhatAStopLeftUndone) {
  Open(MakeZip({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d/e.txt", "e"}, {"d/f.txt", "f"}}));
  ASSERT_EQ(session.ItemCount(), 6);  // 5 files, 1 folder
  {
    const auto dest = MakeTempDir("dest");
    session.Archive_Sel_Init();
    // Selects a.txt, the folder d and both files in it; with SelectAll false only these are
    // extracted, and the folder is not counted, so the total is 3.
    for (int i = 0; i < session.ItemCount(); ++i) {
      const std::string name = session.Items(i)->PackedName.str();
      session.Items(i)->Selected = name == "a.txt" || name == "d" || name == "d/e.txt" || name == "d/f.txt";
    }
    session.ExtractArchive(dest.string(), app::teqt_Req, true, false, true, false);
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_EQ(ui.reports[0].summary, "결과 : 전체 3 (성공 3 / 실패 0)");
    EXPECT_EQ(ui.reports[0].total, 3);
    EXPECT_EQ(ui.reports[0].rows.size(), 3u);
  }
  {
    const auto dest = MakeTempDir("dest");
    WriteFile(dest / "b.txt", "old b");
    ui.reports.clear();
    // b.txt clashes again and Stop with apply-to-all ends the run, yet rows are still expected for
    // all five files.
    ui.overwriteAnswers = {{TOverwriteChoice::Stop, true}};
    session.Archive_Sel_Init();
    session.ExtractArchive(dest.string(), app::teqt_Req, true, true, true, false);
    ASSERT_EQ(ui.reports.size(), 1u);
    const auto& report = ui.reports[0];
    EXPECT_EQ(report.total, 5);
    ASSERT_EQ(report.rows.size(), 5u) << "every file asked for has its row";
    std::map<std::string, std::string> outcomes;
    for (const auto& row : report.rows) outcomes[std::filesystem::path(row.path).filename().string()] = row.outcome;
    for (const auto& [name, outcome] : outcomes) EXPECT_FALSE(outcome.empty()) << name;
    if (GetParam() == 1) {
      // One reader goes in archive order: a.txt before the question, the rest after it.
      EXPECT_EQ(outcomes["a.txt"], "성공");
      for (const char* undone : {"c.txt", "e.txt", "f.txt"}) EXPECT_EQ(outcomes[undone], "취소") << undone;
      EXPECT_EQ(report.succeeded, 1);
    } else {
      // Several readers take the entries in their own order: whatever was not done reads "취소".
      int done = 0;
      for (const auto& [name, outcome] : outcomes) {
        if (outcome == "성공") ++done;
        if (name != "b.txt") EXPECT_TRUE(outcome == "성공" || outcome == "취소") << name << " " << outcome;
      }
      EXPECT_EQ(report.succeeded, done);
      EXPECT_EQ(ReadFile(dest / "b.txt"), "old b");
    }
  }
}

// Encrypted archives whose names can be read: 7z (AES, one solid block), ZIP with AES and ZIP
// with ZipCrypto. The library reports a wrong password differently for each.
struct EncryptedKind {
  const char* name;
  const char* switches;
};
// All three kinds use the password right, which the tests below give only after wrong answers or
// not at all.
constexpr EncryptedKind kEncryptedKinds[] = {
    {"t.7z", "-pright"},
    {"t.zip", "-tzip -pright -mem=AES256"},
    {"t.zip", "-tzip -pright"},
};

// The script answers the first request with wrong and the repeated request with a cancel.
// AskPasswordAgain takes back its increment of passwordRequests, so both counts read 1;
// passwordRequests is not reset before the second run, so it reaches 2 there.
TEST_P(SessionExtract, WrongPasswordThenCancelGivesFailedRowsAndForgetsIt) {
  for (const auto& kind : kEncryptedKinds) {
    SCOPED_TRACE(kind.switches);
    const auto src = MakeTempDir("src");
    MakeTree(src, {{"secret.txt", std::string(5000, 's')}, {"d/other.txt", "o"}});
    const auto archive = MakeTempDir("arc") / kind.name;
    Make7z(archive, src, kind.switches);
    Open(archive);
    const auto dest = MakeTempDir("dest");
    // This file is to be replaced under teqt_over and shows that failing entries leave it as it
    // was.
    WriteFile(dest / "secret.txt", "keep me");

    ui.passwords = {std::string("wrong"), std::nullopt};
    ui.passwordRequests = ui.passwordRetries = 0;
    ui.reports.clear();
    session.Archive_Sel_Init();
    session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
    EXPECT_EQ(ui.passwordRequests, 1);
    EXPECT_EQ(ui.passwordRetries, 1) << "told the password was wrong and asked again";
    ASSERT_EQ(ui.reports.size(), 1u);
    const auto& report = ui.reports[0];
    EXPECT_EQ(report.summary, "결과 : 전체 2 (성공 0 / 실패 2)");
    ASSERT_EQ(report.rows.size(), 2u);
    for (const auto& row : report.rows) {
      EXPECT_EQ(row.outcome, "실패 (암호 오류)") << row.path;
      // rfind with position 0 is a starts-with check, so each row must name a path inside dest.
      EXPECT_EQ(row.path.rfind(dest.string() + "/", 0), 0u) << row.path;
    }
    EXPECT_EQ(ReadFile(dest / "secret.txt"), "keep me") << "a failed entry never destroys the file it was to replace";
    // Only the folder d was made: other.txt and a new secret.txt were not written.
    EXPECT_EQ(FilesBelow(dest), (std::set<std::string>{"secret.txt", "d/"}));
    EXPECT_TRUE(session.Archive()->Password.empty());

    // The next extraction asks again; the right password works.
    ui.passwords = {std::string("right")};
    ui.reports.clear();
    session.Archive_Sel_Init();
    session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
    EXPECT_EQ(ui.passwordRequests, 2);
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_EQ(ui.reports[0].succeeded, 2);
    EXPECT_EQ(ReadFile(dest / "secret.txt"), std::string(5000, 's'));
  }
}

// Two wrong answers and then the right one, all within one extraction, end with every entry
// written and the right password kept on the archive.
TEST_P(SessionExtract, WrongPasswordThenRightRetriesTheFailedEntriesInTheSameExtraction) {
  for (const auto& kind : kEncryptedKinds) {
    SCOPED_TRACE(kind.switches);
    const auto src = MakeTempDir("src");
    MakeTree(src, {{"a.txt", std::string(4000, 'a')}, {"d/b.txt", "b"}, {"c.txt", "c"}});
    const auto archive = MakeTempDir("arc") / kind.name;
    Make7z(archive, src, kind.switches);
    Open(archive);
    const auto dest = MakeTempDir("dest");

    ui.passwords = {std::string("wrong"), std::string("still wrong"), std::string("right")};
    ui.passwordRequests = ui.passwordRetries = 0;
    ui.reports.clear();
    session.Archive_Sel_Init();
    session.ExtractArchive(dest.string(), app::teqt_Req, true, true, true, false);
    EXPECT_EQ(ui.passwordRetries, 2);
    EXPECT_TRUE(ui.overwriteQuestions.empty()) << "a failed entry left nothing to ask about";
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_EQ(ui.reports[0].summary, "결과 : 전체 3 (성공 3 / 실패 0)");
    EXPECT_EQ(ui.reports[0].rows.size(), 3u);
    EXPECT_EQ(ReadFile(dest / "a.txt"), std::string(4000, 'a'));
    EXPECT_EQ(ReadFile(dest / "d/b.txt"), "b");
    EXPECT_EQ(session.Archive()->Password, "right") << "a password that worked is kept";
  }
}

// With ShowResult false no report is shown, yet the wrong password is cleared from the archive all
// the same.
TEST_P(SessionExtract, ExtractionWithoutReportForgetsAWrongPasswordToo) {
  Open(MakeZip({{"s.txt", std::string(3000, 's')}}, "-pright -mem=AES256"));
  ui.passwords = {std::string("wrong")};
  session.ExtractArchive(MakeTempDir("dest").string(), app::teqt_Req, true, true, /*ShowResult=*/false, false);
  EXPECT_TRUE(ui.reports.empty());
  EXPECT_TRUE(session.Archive()->Password.empty());
}

// Cancelling the first request ends the extraction before anything is written, not even folders,
// and without a report.
TEST_P(SessionExtract, CancelledPasswordExtractsNothing) {
  Open(MakeZip({{"s.txt", "s"}}, "-pright"));
  const auto dest = MakeTempDir("dest");
  ui.passwords = {std::nullopt};
  session.ExtractArchive(dest.string(), app::teqt_Req, true, true, true, false);
  EXPECT_TRUE(ui.reports.empty());
  EXPECT_TRUE(FilesBelow(dest).empty());
}

// Each archive tries another way out of the destination: .. components, an absolute name, a
// backslash path, a ZIP entry whose mode 0120777 makes it a link to .., tar links (type 2) to ../
// and /etc with files behind them, a device node (type 3), a link already on disk, and a full path
// stored by 7z -spf. Every archive except abs.7z also holds a plain ok.txt that must still be
// extracted.
TEST_P(SessionExtract, HostileArchivesWriteNothingOutsideTheDestination) {
  const auto arcDir = MakeTempDir("hostile");
  WriteFile(arcDir / "climb.zip", BuildZip({{"../evil.txt", "x"}, {"ok.txt", "fine"}, {"a/../../evil2.txt", "x"}}));
  WriteFile(arcDir / "absolute.zip", BuildZip({{"/tmp/velmor-evil-abs.txt", "x"}, {"ok.txt", "fine"}}));
  WriteFile(arcDir / "backslash.zip", BuildZip({{"..\\evil.txt", "x"}, {"ok.txt", "fine"}}));
  WriteFile(arcDir / "ziplink.zip", BuildZip({{"link", "..", false, 0120777}, {"link/evil.txt", "x"}, {"ok.txt", "fine"}}));
  WriteFile(arcDir / "tarlink.tar", BuildTar({{"out", "", '2', "../"}, {"out/evil.txt", "x"}, {"ok.txt", "fine"}}));
  WriteFile(arcDir / "tarabs.tar", BuildTar({{"abs", "", '2', "/etc"}, {"abs/evil.txt", "x"}, {"ok.txt", "fine"}}));
  // This ok.txt carries mode 06755, set-user-id and set-group-id on top of 0755, and it is checked
  // after the loop.
  WriteFile(arcDir / "tardev.tar", BuildTar({{"dev", "", '3'}, {"ok.txt", "fine", '0', "", 06755}}));
  // A symbolic link that already stands in the destination and points out of it.
  WriteFile(arcDir / "through-disk-link.zip", BuildZip({{"pre/evil.txt", "x"}, {"ok.txt", "fine"}}));
  // An absolute path stored by the 7z command itself.
  const auto absSrc = MakeTempDir("abs-src");
  WriteFile(absSrc / "abs7z.txt", "x");
  std::string log;
  ASSERT_EQ(RunCommand("7z a -bd -y -spf " + ShellQuote((arcDir / "abs.7z").string()) + " " +
                           ShellQuote((absSrc / "abs7z.txt").string()) + " >/dev/null",
                       &log),
            0)
      << log;

  const auto outside = MakeTempDir("outside");
  for (const char* name : {"climb.zip", "absolute.zip", "backslash.zip", "ziplink.zip", "tarlink.tar", "tarabs.tar",
                           "tardev.tar", "through-disk-link.zip", "abs.7z"}) {
    SCOPED_TRACE(name);
    // Every destination lies two levels inside outside, so the comparison below also catches
    // writes into the folders of earlier archives.
    const auto dest = outside / ("dest-" + std::string(name)) / "inner";
    std::filesystem::create_directories(dest);
    // dest/pre is a link to outside made before extraction, so pre/evil.txt in
    // through-disk-link.zip would land outside if the link were followed.
    std::filesystem::create_directory_symlink(outside, dest / "pre");
    const auto before = FilesBelow(outside);
    Open(arcDir / name);
    ui.reports.clear();
    session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
    // Only the destination itself gained anything.
    auto after = FilesBelow(outside);
    // Everything under the current archive's own dest- folder is dropped from both listings, and
    // what is left must be unchanged.
    for (auto it = after.begin(); it != after.end();) {
      it = it->rfind("dest-" + std::string(name) + "/", 0) == 0 ? after.erase(it) : std::next(it);
    }
    auto expected = before;
    for (auto it = expected.begin(); it != expected.end();) {
      it = it->rfind("dest-" + std::string(name) + "/", 0) == 0 ? expected.erase(it) : std::next(it);
    }
    EXPECT_EQ(after, expected);
    EXPECT_FALSE(std::filesystem::exists("/tmp/velmor-evil-abs.txt"));
    ASSERT_EQ(ui.reports.size(), 1u);
    const std::string n = name;
    if (n == "absolute.zip") {
      // An absolute path is refused in every format, not moved below the destination.
      EXPECT_FALSE(std::filesystem::exists(dest / "tmp/velmor-evil-abs.txt"));
    }
    // abs.7z holds only abs7z.txt, so it has no ok.txt to read.
    if (n != "abs.7z") {
      EXPECT_GE(ui.reports[0].failed, 1) << "refused entries are reported as failed";
    }
    if (n != "abs.7z") {
      EXPECT_EQ(ReadFile(dest / "ok.txt"), "fine");
    }
  }
  // No set-user-id or set-group-id bit survives.
  struct stat st {};
  // tardev.tar's ok.txt was stored with 06755: all of the bits in 07000 must be gone while the
  // 0755 permissions stay.
  ASSERT_EQ(stat((outside / "dest-tardev.tar/inner/ok.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07000, 0u);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// A path of 1024 components, 1023 d/ folders plus f.txt, is extracted; one more component is
// refused as a single failure, and ok.txt in the same archive is still written.
TEST_P(SessionExtract, NestingDeeperThanTheLimitIsRefused) {
  const auto arcDir = MakeTempDir("nest");
  struct Case {
    size_t depth;  // components of the file's path, its name included
    bool extracted;
  } cases[] = {{1024, true}, {1025, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    std::string path;
    for (size_t i = 1; i < c.depth; ++i) path += "d/";
    path += "f.txt";
    const auto arc = arcDir / ("nest" + std::to_string(c.depth) + ".tar");
    WriteFile(arc, BuildTar({{path, "deep"}, {"ok.txt", "fine"}}));
    Open(arc);
    ui.reports.clear();
    const auto dest = MakeTempDir("dest");
    session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_EQ(ui.reports[0].failed, c.extracted ? 0 : 1);
    EXPECT_EQ(std::filesystem::exists(dest / path), c.extracted);
    EXPECT_EQ(ReadFile(dest / "ok.txt"), "fine");
  }
}

TEST_P(SessionExtract, LinksInsideTheDestinationAreCreated) {
  const auto arc = MakeTempDir("arc") / "links.tar";
  // A directory, a file in it and a link to that file by the relative name file.txt, so the link
  // resolves within dir.
  WriteFile(arc, BuildTar({{"dir/", "", '5'}, {"dir/file.txt", "data"}, {"dir/link", "", '2', "file.txt"}}));
  Open(arc);
  const auto dest = MakeTempDir("dest");
  session.ExtractArchive(dest.string(), app::teqt_over, true, true, true, false);
  EXPECT_TRUE(std::filesystem::is_symlink(dest / "dir/link"));
  EXPECT_EQ(ReadFile(dest / "dir/link"), "data");
  EXPECT_EQ(ui.reports[0].failed, 0);
}

// The expected result depends only on the archive's folder and its top-level names: several
// top-level files get their own folder named after proj.zip, while a single top-level folder, a
// single file, and the doc/docs pair go straight into the archive's folder.
TEST_P(SessionExtract, SmartPathDependsOnTheTopLevelNames) {
  const auto dir = MakeTempDir("smart");
  struct Case {
    std::vector<ZipEntrySpec> entries;
    bool ownFolder;
  } cases[] = {
      {{{"proj/a.c", "1"}, {"proj/b/c.h", "2"}}, false},
      {{{"a.c", "1"}, {"b.c", "2"}}, true},
      {{{"single.txt", "1"}}, false},
      {{{"doc", "1"}, {"docs/x", "2"}}, false},  // every name begins with "doc"
  };
  for (const auto& c : cases) {
    WriteFile(dir / "proj.zip", BuildZip(c.entries));
    Open(dir / "proj.zip");
    const std::string expect = dir.string() + "/" + (c.ownFolder ? "proj" : "");
    EXPECT_EQ(session.GetSmartPath("ignored"), expect) << c.entries[0].name;
  }
}

TEST_P(SessionExtract, OpeningAnEntryWithAWrongPasswordAsksAgainAndACancelLeavesNoFile) {
  for (const auto& kind : kEncryptedKinds) {
    SCOPED_TRACE(kind.switches);
    const auto src = MakeTempDir("src");
    MakeTree(src, {{"doc.txt", std::string(3000, 'd')}});
    const auto archive = MakeTempDir("arc") / kind.name;
    Make7z(archive, src, kind.switches);
    Open(archive);
    std::error_code ignored;
    // Clearing the temp folder first keeps a doc.txt left by the previous kind from passing the
    // checks below.
    std::filesystem::remove_all(app::OpenTempFolder(), ignored);

    // Each round expects exactly one repeated request, so passwordRetries goes from 0 to 1 and
    // then to 2.
    ui.passwords = {std::nullopt};
    ui.passwordRetries = 0;
    session.Archive_Sel_Init();
    session.Items(0)->Selected = true;
    session.Extract_Temp("wrong");
    EXPECT_EQ(ui.passwordRetries, 1);
    EXPECT_FALSE(std::filesystem::exists(app::OpenTempFolder() / "doc.txt"));
    EXPECT_TRUE(session.Archive()->Password.empty());

    ui.passwords = {std::string("right")};
    session.Archive_Sel_Init();
    session.Items(0)->Selected = true;
    session.Extract_Temp("wrong again");
    EXPECT_EQ(ui.passwordRetries, 2);
    EXPECT_EQ(session.ExtractedPath(*session.Items(0)), (app::OpenTempFolder() / "doc.txt").string());
    EXPECT_EQ(ReadFile(app::OpenTempFolder() / "doc.txt"), std::string(3000, 'd'));
  }
}

// report.txt and report(2).txt are taken, so the first free number is 3, placed before the
// extension; a name without an extension takes the number at its end, and a free name comes back
// unchanged.
TEST(UniqueName, ProposesTheFirstFreeNumber) {
  const auto dir = MakeTempDir("names");
  WriteFile(dir / "report.txt", "");
  WriteFile(dir / "report(2).txt", "");
  WriteFile(dir / "README", "");
  EXPECT_EQ(app::UniqueName((dir / "report.txt").string()), (dir / "report(3).txt").string());
  EXPECT_EQ(app::UniqueName((dir / "README").string()), (dir / "README(2)").string());
  EXPECT_EQ(app::UniqueName((dir / "free.txt").string()), (dir / "free.txt").string());
}

TEST(ProgressMath, ScalesNamesAndPercentages) {
  // 10 GiB is 10 times 2^30, and shifted by 10 it is 10485760, under 16777216 (2^24), which a
  // shift of 9 would not reach. The three cases agree with the smallest shift that brings the
  // value below 2^24: 2^24 - 1 needs none, 2^24 needs one.
  EXPECT_EQ(app::ProgressShift(10LL * 1073741824), 10);
  EXPECT_EQ((10LL * 1073741824) >> 10, 10485760);
  EXPECT_EQ(app::ProgressShift(16777215), 0);
  EXPECT_EQ(app::ProgressShift(16777216), 1);
  // (50, 0, 200) gives 25 percent, and with 0 in both last arguments the result is 0.
  EXPECT_EQ(app::ProgressPercent(50, 0, 200), 25);
  EXPECT_EQ(app::ProgressPercent(5, 0, 0), 0);
  const std::string file = "abcdefghijklmnop.txt";  // 20 characters
  const std::string name = std::string(80, 'd') + "/" + file.substr(0, 19);
  const std::string longName = std::string(79, 'p') + "/" + file;  // 100 characters
  ASSERT_EQ(longName.size(), 100u);
  // A 100-character name is cut to 35 characters of its folder part, then .../ and the whole file
  // name, 59 characters in all, while a short name is left alone.
  EXPECT_EQ(app::NameLineText(longName), std::string(35, 'p') + ".../" + file);
  EXPECT_EQ(app::NameLineText("short/name.txt"), "short/name.txt");
  (void)name;
}
