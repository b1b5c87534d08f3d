// The session's working folders: what is extracted to open, preview or unpack an entry lies in
// folders of this process, goes when the archive closes and at the end, and a crashed
// process's folders go when the next session starts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/session/zip_dm_unit.h"
#include "common/platform_folders.h"
#include "engine/archive_fixtures.h"
#include "session/scripted_ui.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

namespace {

std::filesystem::path EncryptedZip() {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"secret.txt", "classified"}});
  const auto zip = MakeTempDir("arc") / "e.zip";
  Make7z(zip, src, "-pright");
  return zip;
}

std::filesystem::path TarGz() {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", "alpha"}});
  const auto out = MakeTempDir("out") / "x.tar.gz";
  std::string log;
  EXPECT_EQ(RunCommand("cd " + ShellQuote(src.string()) + " && tar cf - . | gzip -n > " + ShellQuote(out.string()), &log),
            0)
      << log;
  return out;
}

unsigned ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

}  // namespace

TEST(SessionWorkFolders, DecryptedEntriesGoWhenTheArchiveClosesOrTheSessionEnds) {
  const auto zip = EncryptedZip();
  const std::string pid = std::to_string(::getpid());
  std::filesystem::path opened, previewed;
  {
    ScriptedUI ui;
    app::Tzip_dm session(ui);
    for (int round = 0; round < 2; ++round) {
      session.OpenArchive(zip.string(), false);
      ASSERT_NE(session.Archive(), nullptr);
      session.Archive_Sel_Init();
      session.Items(0)->Selected = true;
      session.Extract_Temp("right");
      opened = session.ExtractedPath(*session.Items(0));
      session.Archive_Sel_Init();
      session.Items(0)->Selected = true;
      session.Extract_img("right");
      previewed = session.ExtractedPath(*session.Items(0));
      ASSERT_EQ(ReadFile(opened), "classified");
      ASSERT_EQ(ReadFile(previewed), "classified");
      // Folders of this process, readable by this user only.
      EXPECT_EQ(opened.parent_path().filename(), pid);
      EXPECT_EQ(previewed.parent_path().filename(), pid);
      EXPECT_EQ(ModeOf(opened.parent_path()), 0700u);
      EXPECT_EQ(ModeOf(opened.parent_path().parent_path()), 0700u);
      if (round == 0) {
        session.CloseArchive();
      } else {
        session.OpenArchive(TarGz().string(), false);  // another archive replaces this one
      }
      EXPECT_FALSE(std::filesystem::exists(opened));
      EXPECT_FALSE(std::filesystem::exists(previewed));
    }
    session.OpenArchive(zip.string(), false);
    session.Archive_Sel_Init();
    session.Items(0)->Selected = true;
    session.Extract_Temp("right");
    ASSERT_TRUE(std::filesystem::exists(opened));
  }
  EXPECT_FALSE(std::filesystem::exists(opened)) << "the end of the session removes them";
  EXPECT_FALSE(std::filesystem::exists(opened.parent_path()));
}

TEST(SessionWorkFolders, TheInnerTapeOfATarGzLastsAsLongAsItIsOpen) {
  const auto tgz = TarGz();
  std::string tape;
  {
    ScriptedUI ui;
    app::Tzip_dm session(ui);
    session.OpenArchive(tgz.string(), false);
    ASSERT_NE(session.Archive(), nullptr);
    EXPECT_EQ(session.GetArchiveName(), tgz.string()) << "named as opened";
    tape = session.Archive()->Volumes(0).FileName;
    EXPECT_EQ(std::filesystem::path(tape).parent_path(), app::NestedArchiveWorkFolder());
    ASSERT_TRUE(std::filesystem::exists(tape));
    // Opening the inner tape again (a reload) keeps it.
    session.OpenArchive(tape, false);
    ASSERT_NE(session.Archive(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(tape));
    session.CloseArchive();
    EXPECT_FALSE(std::filesystem::exists(tape));
    session.OpenArchive(tgz.string(), false);
    ASSERT_TRUE(std::filesystem::exists(tape));
  }
  EXPECT_FALSE(std::filesystem::exists(tape)) << "the end of the session removes it";
}

TEST(SessionWorkFolders, ACrashedSessionsFoldersGoAtTheNextStartAndARunningOnesStay) {
  const std::string ended = std::to_string(EndedProcessId());
  const std::string running = std::to_string(::getppid());
  std::vector<std::filesystem::path> bases;
  {
    ScriptedUI ui;
    app::Tzip_dm session(ui);
    bases = {app::NestedArchiveFolder(), app::PreviewFolder().parent_path(), app::OpenTempFolder().parent_path()};
  }
  for (const auto& base : bases) {
    WriteFile(base / ended / "left.txt", "x");
    WriteFile(base / running / "busy.txt", "y");
  }
  WriteFile(app::NestedArchiveFolder() / "VelmorTemp.temp", "list");
  ScriptedUI ui;
  app::Tzip_dm next(ui);
  for (const auto& base : bases) {
    SCOPED_TRACE(base);
    EXPECT_FALSE(std::filesystem::exists(base / ended));
    EXPECT_EQ(ReadFile(base / running / "busy.txt"), "y");
  }
  EXPECT_EQ(ReadFile(app::NestedArchiveFolder() / "VelmorTemp.temp"), "list");
}
