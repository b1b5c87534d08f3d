// Writing through the session: new archives from add lists, the tape wrap of single-stream
// formats, volumes, adding to and deleting from the open archive, and failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "app/session/hand_off.h"
#include "app/session/zip_dm_unit.h"
#include "common/platform_folders.h"
#include "engine/archive_fixtures.h"
#include "session/scripted_ui.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

namespace {

// Each test gets its own session, UI and temporary folder. SetUp builds the input tree of four
// files in two nested folders.
class SessionWrite : public testing::Test {
 protected:
  ScriptedUI ui;
  // ui is declared before session, so it is built first and destroyed last, outliving the session
  // that refers to it.
  app::Tzip_dm session{ui};
  std::filesystem::path dir = MakeTempDir("w");

  void SetUp() override {
    MakeTree(dir / "in", {{"a.txt", "alpha"}, {"b.txt", "beta"}, {"folder/c.txt", "gamma"}, {"folder/sub/d.txt", "delta"}});
  }
  std::string In(const std::string& rel) const { return (dir / "in" / rel).string(); }

  // A set of every item's PackedName, so tests compare contents without caring about order.
  std::set<std::string> Paths() {
    std::set<std::string> s;
    for (int i = 0; i < session.ItemCount(); ++i) s.insert(session.Items(i)->PackedName.str());
    return s;
  }
  // Runs `7z t` and reports true only on exit status 0. A password is always passed, so 7z is
  // given one even for an unencrypted archive. A wrong password on an encrypted one makes the test
  // fail.
  static bool SevenZipTests(const std::filesystem::path& p, const std::string& pw = "-") {
    std::string out;
    return RunCommand("7z t -bd -p" + ShellQuote(pw) + " " + ShellQuote(p.string()), &out) == 0;
  }
};

}  // namespace

TEST_F(SessionWrite, NewArchiveHoldsTheAddListAndIsOpenAfterwards) {
  const auto target = dir / "new.zip";
  // Level 5, password "pw", volume size 0, which gives one file where 65536 below gives volumes.
  // The folder entry pulls in its whole subtree, as Paths shows: folder/sub and folder/sub/d.txt.
  session.NewCreateArchive(target.string(), {"a.txt|" + In("a.txt") + "|0|0", "folder|" + In("folder") + "|1|1"}, 5,
                           "pw", 0);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(session.GetArchiveName(), target.string());
  EXPECT_EQ(Paths(), (std::set<std::string>{"a.txt", "folder", "folder/c.txt", "folder/sub", "folder/sub/d.txt"}));
  EXPECT_TRUE(SevenZipTests(target, "pw"));
  EXPECT_FALSE(SevenZipTests(target, "nope"));

  // The same name again: a new, uniquely named archive; the old one stays as it was.
  const std::string before = ReadFile(target);
  // Asking again for an existing name writes new(2).zip beside it and opens that one. A bare path
  // entry is stored under its file name.
  session.NewCreateArchive(target.string(), {In("b.txt")}, 5, "", 0);
  EXPECT_EQ(ReadFile(target), before);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(session.GetArchiveName(), (dir / "new(2).zip").string());
  EXPECT_EQ(Paths(), std::set<std::string>{"b.txt"});
}

TEST_F(SessionWrite, SplitArchiveIsWrittenAsNumberedVolumes) {
  std::string noise;
  uint32_t x = 7;
  // A fixed seed gives the same bytes on every run. Keeping the top byte of each step gives data
  // that does not shrink. So 200000 bytes at level 0 need four 65536-byte volumes, three full and
  // one part, named b.001.7z to b.004.7z.
  for (int i = 0; i < 200000; ++i) noise += static_cast<char>((x = x * 1664525 + 1013904223) >> 24);
  WriteFile(dir / "in/noise.bin", noise);
  session.NewCreateArchive((dir / "b.7z").string(), {In("noise.bin")}, 0, "", 65536);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir / "b.001.7z"));
  EXPECT_TRUE(std::filesystem::exists(dir / "b.004.7z"));
  EXPECT_FALSE(std::filesystem::exists(dir / "b.7z"));
  EXPECT_EQ(session.GetArchiveName(), (dir / "b.001.7z").string());
  EXPECT_EQ(Paths(), std::set<std::string>{"noise.bin"});
  // Once split, the archive cannot be updated through the session.
  EXPECT_FALSE(session.IsUpdateArchive()) << "a volume set is read-only";
}

// gzip holds a single stream, so two files are first put into a tar named after the archive
// (two.tar) and that tar is compressed. The 7z listing shows the stream's name, and tar shows both
// files.
TEST_F(SessionWrite, SingleStreamFormatsWrapSeveralFilesInATapeArchive) {
  session.NewCreateArchive((dir / "two.tgz").string(), {"a.txt|" + In("a.txt") + "|0|0", "b.txt|" + In("b.txt") + "|0|0"},
                           5, "", 0);
  std::string out;
  ASSERT_EQ(RunCommand("7z l -slt " + ShellQuote((dir / "two.tgz").string()), &out), 0) << out;
  EXPECT_NE(out.find("Path = two.tar"), std::string::npos) << out;
  ASSERT_EQ(RunCommand("tar tzf " + ShellQuote((dir / "two.tgz").string()), &out), 0) << out;
  EXPECT_NE(out.find("a.txt"), std::string::npos);
  EXPECT_NE(out.find("b.txt"), std::string::npos);

  // One file that already is a tape archive is compressed as it is, without a second layer.
  ASSERT_EQ(RunCommand("cd " + ShellQuote((dir / "in").string()) + " && tar cf ../t.tar a.txt", &out), 0);
  // A single input that is already a tar is compressed as it is. tar then lists a.txt, not a tar
  // inside a tar.
  session.NewCreateArchive((dir / "one.tbz").string(), {"t.tar|" + (dir / "t.tar").string() + "|0|0"}, 5, "", 0);
  ASSERT_EQ(RunCommand("tar tjf " + ShellQuote((dir / "one.tbz").string()), &out), 0) << out;
  EXPECT_EQ(out, "a.txt\n");
}

namespace {

// Looks, when the session names the tape it compresses, at every tape archive below the
// temporary folder: where it lies and who may read it.
class TapeWatchUI : public ScriptedUI {
 public:
  struct Seen {
    std::filesystem::path path;
    unsigned fileMode;
    unsigned folderMode;
  };
  std::vector<Seen> tapes;

  // Every progress window the session asks for is a watcher that records the tapes it finds.
  std::unique_ptr<app::TProgressUI> CreateProgress() override { return std::make_unique<Progress>(*this); }

 private:
  class Progress : public app::TProgressUI {
   public:
    explicit Progress(TapeWatchUI& ui) : ui_(ui) {}
    void SetCaption(const std::string&) override {}
    void Show() override {}
    void SetArchive(engine::TJclCompressionArchive*) override {}
    void OnProgress(int64_t, int64_t) override {}
    bool Cancelled() const override { return false; }
    void ShowFinished() override {}
    // Only a name ending in ".tar" triggers a scan. The scan walks all of TempDir recursively and
    // records every .tar with its own and its folder's permission bits, while the tape still
    // exists mid-compression.
    void ShowName(const std::string& name) override {
      if (name.size() < 4 || name.substr(name.size() - 4) != ".tar") return;
      for (const auto& e : std::filesystem::recursive_directory_iterator(common::TempDir())) {
        if (e.path().extension() != ".tar") continue;
        struct stat file {}, folder {};
        ::stat(e.path().c_str(), &file);
        ::stat(e.path().parent_path().c_str(), &folder);
        ui_.tapes.push_back({e.path(), file.st_mode & 0777u, folder.st_mode & 0777u});
      }
    }

   private:
    TapeWatchUI& ui_;
  };
};

}  // namespace

TEST_F(SessionWrite, TheTapeOfAWrapIsPrivateAndGoesAfterwards) {
  ::chmod(In("a.txt").c_str(), 0600);
  ::chmod(In("b.txt").c_str(), 0600);
  // With private sources, the tape written from them must be private as well.
  TapeWatchUI watch;
  {
    app::Tzip_dm writer(watch);
    writer.NewCreateArchive((dir / "private.tgz").string(),
                            {"a.txt|" + In("a.txt") + "|0|0", "b.txt|" + In("b.txt") + "|0|0"}, 5, "", 0);
    // Exactly one .tar anywhere below TempDir when the name was shown.
    ASSERT_EQ(watch.tapes.size(), 1u) << "the tape exists while it is compressed";
    const auto& tape = watch.tapes[0];
    EXPECT_EQ(tape.path.filename(), "private.tar");
    // The tape lies in a subfolder of TempDir, not directly in it.
    EXPECT_NE(tape.path.parent_path(), common::TempDir()) << "not under a name every user can predict";
    EXPECT_EQ(tape.fileMode, 0600u);
    EXPECT_EQ(tape.folderMode, 0700u);
    // Checked after NewCreateArchive has returned: the tape's folder is gone with it.
    EXPECT_FALSE(std::filesystem::exists(tape.path.parent_path())) << "the folder goes with the tape";
  }
  std::string out;
  ASSERT_EQ(RunCommand("tar tzf " + ShellQuote((dir / "private.tgz").string()), &out), 0) << out;
  EXPECT_NE(out.find("b.txt"), std::string::npos);

  // A failed wrap (a source vanished) leaves nothing behind either.
  const auto before = std::distance(std::filesystem::directory_iterator(common::TempDir()), {});
  // gone.txt does not exist, so the wrap fails partway. The count of TempDir entries must match
  // the count before.
  session.NewCreateArchive((dir / "broken.tgz").string(),
                           {"a.txt|" + In("a.txt") + "|0|0", "gone.txt|" + (dir / "gone.txt").string() + "|0|0"}, 5, "",
                           0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(common::TempDir()), {}), before);
}

// README.TXT in the archive is replaced by readme.txt, so the name match ignores case. A bare path
// added under "docs" becomes docs/a.txt next to docs/x.txt.
TEST_F(SessionWrite, AddReplacesNamesRegardlessOfCaseAndDeleteRemoves) {
  MakeTree(dir / "src", {{"README.TXT", "old"}, {"keep.txt", "k"}, {"docs/x.txt", "x"}});
  Make7z(dir / "u.zip", dir / "src");
  WriteFile(dir / "readme.txt", "new");
  session.OpenArchive((dir / "u.zip").string(), false);
  ASSERT_TRUE(session.IsUpdateArchive());
  // An empty folder argument adds at the archive's root.
  session.AddArchive("", {"readme.txt|" + (dir / "readme.txt").string() + "|0|0"});
  session.AddArchive("docs", {In("a.txt")});
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(Paths(), (std::set<std::string>{"docs", "docs/a.txt", "docs/x.txt", "keep.txt", "readme.txt"}));

  session.Archive_Sel_Init();
  for (int i = 0; i < session.ItemCount(); ++i) {
    // starts_with selects the docs folder item and every entry under it.
    if (session.Items(i)->PackedName.view().starts_with("docs")) session.Items(i)->Selected = true;
  }
  session.DeleteSelected();
  // Reopened so the listing comes from the rewritten file on disk.
  session.OpenArchive((dir / "u.zip").string(), false);
  EXPECT_EQ(Paths(), (std::set<std::string>{"keep.txt", "readme.txt"}));
  EXPECT_TRUE(SevenZipTests(dir / "u.zip"));

  // Deleting every entry deletes the archive's file.
  session.Archive_Sel_Init();
  // With every entry selected, the delete removes the archive file and leaves no archive open.
  for (int i = 0; i < session.ItemCount(); ++i) session.Items(i)->Selected = true;
  session.DeleteSelected();
  EXPECT_EQ(session.Archive(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir / "u.zip"));
}

// An ar-based .deb opens but is not written. Both the add and the delete must leave its bytes
// unchanged.
TEST_F(SessionWrite, ReadOnlyFormatsAreNeverWritten) {
  std::string out;
  ASSERT_EQ(RunCommand("cd " + ShellQuote((dir / "in").string()) + " && ar rc ../p.deb a.txt", &out), 0);
  const std::string before = ReadFile(dir / "p.deb");
  session.OpenArchive((dir / "p.deb").string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  session.AddArchive("", {In("b.txt")});
  session.Archive_Sel_Init();
  session.Items(0)->Selected = true;
  session.DeleteSelected();
  EXPECT_EQ(ReadFile(dir / "p.deb"), before);
}

TEST_F(SessionWrite, AnUnreadableSourceIsNamedAndNothingIsLost) {
  Make7z(dir / "keep.7z", dir / "in");
  const std::string before = ReadFile(dir / "keep.7z");
  // A FIFO with no writer cannot be read as a file, so adding it fails. The error must name it.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  session.OpenArchive((dir / "keep.7z").string(), false);
  session.AddArchive("", {(dir / "pipe").string()});
  EXPECT_NE(session.LastError().find("pipe"), std::string::npos) << session.LastError();
  EXPECT_EQ(ReadFile(dir / "keep.7z"), before);

  // A new archive whose only source is the FIFO leaves no file behind. It also leaves nothing in
  // the folder whose name holds ".velmor-".
  session.NewCreateArchive((dir / "fresh.zip").string(), {(dir / "pipe").string()}, 5, "", 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "fresh.zip")) << "no empty or partial archive is left";
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(e.path().filename().string().find(".velmor-"), std::string::npos) << e.path();
  }
}

TEST_F(SessionWrite, CompressDirectlyFromTheFileManager) {
  // The hand-off list holds CRLF-separated lines, the sources first and the target archive last.
  WriteFile(app::HandOffListPath(), In("a.txt") + "\r\n" + In("b.txt") + "\r\n" + (dir / "w.zip").string() + "\r\n");
  struct NoWindows : app::THandOffWindows {
    // Answers the extract-to question with nothing, so no window is needed.
    std::optional<app::TExtractToChoice> AskExtractTo(app::Tzip_dm&) override { return std::nullopt; }
  } windows;
  EXPECT_TRUE(app::RunHandOffCommand(session, {"CTM_5"}, windows));
  session.OpenArchive((dir / "w.zip").string(), false);
  EXPECT_EQ(Paths(), (std::set<std::string>{"a.txt", "b.txt"}));
  std::string out;
  ASSERT_EQ(RunCommand("7z l -slt " + ShellQuote((dir / "w.zip").string()), &out), 0);
  // No password was given, so 7z must not report any entry as encrypted.
  EXPECT_EQ(out.find("Encrypted = +"), std::string::npos);
}

TEST_F(SessionWrite, ASplitArchiveTakesANameFreeForTheWholeSet) {
  std::string noise;
  uint32_t x = 11;
  for (int i = 0; i < 200000; ++i) noise += static_cast<char>((x = x * 1664525 + 1013904223) >> 24);
  WriteFile(dir / "in/noise.bin", noise);
  session.NewCreateArchive((dir / "vol.7z").string(), {In("noise.bin")}, 0, "", 65536);
  ASSERT_EQ(session.GetArchiveName(), (dir / "vol.001.7z").string());
  std::map<std::string, std::string> oldSet;
  for (int n = 1; n <= 4; ++n) {
    const std::string name = "vol.00" + std::to_string(n) + ".7z";
    oldSet[name] = ReadFile(dir / name);
  }

  // The same name again, one volume this time: the old set stays whole and a new name is used.
  session.NewCreateArchive((dir / "vol.7z").string(), {In("a.txt")}, 5, "", 65536);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(session.GetArchiveName(), (dir / "vol(2).001.7z").string());
  EXPECT_EQ(Paths(), std::set<std::string>{"a.txt"});
  for (const auto& [name, bytes] : oldSet) EXPECT_EQ(ReadFile(dir / name), bytes) << name;

  // Any file that could be a volume of the set, or the name itself, makes the name taken.
  struct Case {
    std::vector<std::string> existing;
    std::string firstVolume;
  };
  // Traced cases: s.002.zip or s.zip alone give s(2). Also having s.0100.zip and s(2).001.zip
  // gives s(3). s.01.zip, s.x01.zip and s.001.7z count as nothing, so s.001.zip is used. Volume
  // size 65536 names even a tiny archive .001.
  for (const Case& c : std::vector<Case>{{{}, "s.001.zip"},
                                         {{"s.002.zip"}, "s(2).001.zip"},
                                         {{"s.zip"}, "s(2).001.zip"},
                                         {{"s.0100.zip", "s(2).001.zip"}, "s(3).001.zip"},
                                         {{"s.01.zip", "s.x01.zip", "s.001.7z"}, "s.001.zip"}}) {
    const auto folder = MakeTempDir("set");
    for (const auto& name : c.existing) WriteFile(folder / name, "not ours");
    session.NewCreateArchive((folder / "s.zip").string(), {In("a.txt")}, 5, "", 65536);
    EXPECT_EQ(session.GetArchiveName(), (folder / c.firstVolume).string()) << testing::PrintToString(c.existing);
    for (const auto& name : c.existing) EXPECT_EQ(ReadFile(folder / name), "not ours") << name;
  }
}

TEST_F(SessionWrite, APasswordIsNeverDroppedByAFormatThatCannotEncrypt) {
  // The language is switched so the refusal message is checked in its translated form.
  session.SetLanguage("ko-KR");
  Make7z(dir / "shown.7z", dir / "in");
  // Formats that cannot hold a password must refuse one. Each refusal gives a nonzero result, one
  // shown error naming the password, no file at all, and leaves shown.7z open.
  for (const std::string name : {"p.tar", "p.tgz", "p.tar.bz2", "p.wim"}) {
    SCOPED_TRACE(name);
    session.OpenArchive((dir / "shown.7z").string(), false);
    // Cleared per format so the count of one error applies to this attempt alone.
    ui.errors.clear();
    session.NewCreateArchive((dir / name).string(), {In("a.txt"), In("b.txt")}, 5, "secret", 0);
    EXPECT_NE(session.FOperationResult, 0);
    EXPECT_NE(session.LastError().find("암호"), std::string::npos) << session.LastError();
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << "nothing is written, not even an empty file";
    EXPECT_EQ(session.GetArchiveName(), (dir / "shown.7z").string()) << "the shown archive stays open";
  }
  // Without a password the same formats are written.
  session.NewCreateArchive((dir / "p.tar").string(), {In("a.txt")}, 5, "", 0);
  EXPECT_EQ(session.FOperationResult, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "p.tar"));
}

TEST_F(SessionWrite, ChangesToAnOpenedTarGzAreWrittenIntoTheRealFile) {
  for (const std::string ext : {"tar.gz", "tbz"}) {
    SCOPED_TRACE(ext);
    const auto outer = dir / ("x." + ext);
    // bzip2 for .tbz and gzip for .tar.gz, so both compressors go through the same test.
    const std::string compress = ext == "tbz" ? "bzip2" : "gzip -n";
    std::string out;
    ASSERT_EQ(RunCommand("cd " + ShellQuote((dir / "in").string()) + " && tar cf - a.txt folder | " + compress + " > " +
                             ShellQuote(outer.string()),
                         &out),
              0)
        << out;
    ASSERT_EQ(::chmod(outer.c_str(), 0640), 0);
    // LC_ALL=C makes sort order bytes the same everywhere, so the listing can be compared as one
    // string.
    const std::string tarList = std::string(ext == "tbz" ? "tar tjf " : "tar tzf ") + ShellQuote(outer.string()) + " | LC_ALL=C sort";

    session.OpenArchive(outer.string(), false);
    ASSERT_TRUE(session.IsUpdateArchive());
    // The name reported is the file the person opened, even though the session works on the tar
    // inside.
    EXPECT_EQ(session.GetArchiveName(), outer.string()) << "the file the person opened, not the unpacked tar";
    session.AddArchive("folder", {In("b.txt")});
    EXPECT_EQ(session.FOperationResult, 0) << session.LastError();
    ASSERT_EQ(RunCommand(tarList, &out), 0) << out;
    EXPECT_EQ(out, "a.txt\nfolder/\nfolder/b.txt\nfolder/c.txt\nfolder/sub/\nfolder/sub/d.txt\n");
    EXPECT_EQ(session.GetArchiveName(), outer.string());
    EXPECT_TRUE(Paths().count("folder/b.txt"));
    struct stat st {};
    ASSERT_EQ(::stat(outer.c_str(), &st), 0);
    // Rewriting the outer file keeps its 0640 mode rather than taking the default for new files.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";

    // Deleting, too, changes the real file; a second change after the first still reaches it.
    session.Archive_Sel_Init();
    for (int i = 0; i < session.ItemCount(); ++i) {
      if (session.Items(i)->PackedName == "a.txt") session.Items(i)->Selected = true;
    }
    session.DeleteSelected();
    EXPECT_EQ(session.FOperationResult, 0) << session.LastError();
    ASSERT_EQ(RunCommand(tarList, &out), 0) << out;
    EXPECT_EQ(out, "folder/\nfolder/b.txt\nfolder/c.txt\nfolder/sub/\nfolder/sub/d.txt\n");
    EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();

    // Read back from the real file, the archive shows what was written.
    session.CloseArchive();
    session.OpenArchive(outer.string(), false);
    EXPECT_EQ(Paths(), (std::set<std::string>{"folder", "folder/b.txt", "folder/c.txt", "folder/sub", "folder/sub/d.txt"}));

    // Deleting every entry deletes the file that was opened.
    session.Archive_Sel_Init();
    for (int i = 0; i < session.ItemCount(); ++i) session.Items(i)->Selected = true;
    session.DeleteSelected();
    EXPECT_EQ(session.Archive(), nullptr);
    // Emptying the inner tar removes the outer file the person opened.
    EXPECT_FALSE(std::filesystem::exists(outer));
  }
}

TEST_F(SessionWrite, AGzipThatNamesItsTarOpensAsTheTarAndTakesAdditions) {
  // Velmor's own .tgz stores the tar's name, as gzip does for "gzip x.tar".
  const auto tgz = dir / "own.tgz";
  // The tgz is made with the session's own writer, so its gzip header carries the tar's name.
  session.NewCreateArchive(tgz.string(), {"a.txt|" + In("a.txt") + "|1|1", "b.txt|" + In("b.txt") + "|1|1"}, 5, "", 0);
  session.CloseArchive();
  session.OpenArchive(tgz.string(), false);
  ASSERT_TRUE(session.IsUpdateArchive());
  EXPECT_EQ(Paths(), (std::set<std::string>{"a.txt", "b.txt"}));
  session.AddArchive("", {In("folder")});
  EXPECT_EQ(session.FOperationResult, 0) << session.LastError();
  std::string out;
  ASSERT_EQ(RunCommand("tar tzf " + ShellQuote(tgz.string()) + " | LC_ALL=C sort", &out), 0) << out;
  EXPECT_EQ(out, "a.txt\nb.txt\nfolder/\nfolder/c.txt\nfolder/sub/\nfolder/sub/d.txt\n");
  // After the add, the 7z listing still shows the gzip stream named own.tar.
  ASSERT_EQ(RunCommand("7z l -slt -ba " + ShellQuote(tgz.string()) + " | grep '^Path = '", &out), 0) << out;
  EXPECT_EQ(out, "Path = own.tar\n") << "the stream keeps its name";

  // A gzip of a plain file holds that one file: adding is refused in words, the file unchanged.
  ASSERT_EQ(RunCommand("gzip -k " + ShellQuote(In("a.txt")), &out), 0) << out;
  const std::string before = ReadFile(In("a.txt.gz"));
  session.OpenArchive(In("a.txt.gz"), false);
  ASSERT_NE(session.Archive(), nullptr);
  ui.errors.clear();
  session.AddArchive("", {In("b.txt")});
  EXPECT_NE(session.FOperationResult, 0);
  ASSERT_EQ(ui.errors.size(), 1u);
  // The refusal must be a message, not that raw code.
  EXPECT_EQ(session.LastError().find("80070057"), std::string::npos) << session.LastError();
  // The refused add leaves the .gz byte for byte as it was.
  EXPECT_EQ(ReadFile(In("a.txt.gz")), before);
}
