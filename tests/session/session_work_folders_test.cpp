// The session's working folders: what is extracted to open, preview or unpack an entry lies in
// folders of this process, goes when the archive closes and at the end, and a crashed
// process's folders go when the next session starts.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <cstdlib>
#include <optional>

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

// EXPECT_EQ is used rather than ASSERT_EQ because gtest's fatal assertions only work in functions
// returning void. A failed pack is reported with the shell log, and the path is still returned.
// gzip -n keeps the original name and time out of the header.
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

// Uses lstat, so a symlink reports its own bits rather than its target's. Only the permission bits
// are kept. A missing path gives 0, which fails any 0700 expectation instead of aborting the test.
unsigned ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Sets (or, with nullopt, unsets) an environment variable for as long as it lives.
class ScopedEnv {
 public:
  // The previous value is saved before anything changes, so the destructor can put it back. Only
  // the pointer to the name is kept, so the name must outlive the object; the string literals used
  // here do.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Restores the saved value, or unsets the variable if it was unset when this object was built.
  // Each case of a loop therefore starts from the test's own environment.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // Copying is forbidden so that two objects never both restore the same variable.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Opens the entry of an encrypted archive with its program, as a double click does: where it
// was extracted to and what it held there (both empty when nothing was extracted).
struct Opened {
  // An empty path when the entry was not extracted as a regular file.
  std::filesystem::path file;
  std::string content;
  std::vector<std::string> errors;  // what the person was told
};
// Each call builds and ends its own session. Its work folders are therefore gone by the time the
// caller looks at them, which is why the content is read here.
Opened OpenEntry(const std::filesystem::path& zip) {
  ScriptedUI ui;
  app::Tzip_dm session(ui);
  session.OpenArchive(zip.string(), false);
  // An archive that fails to open returns an empty result, including no errors.
  if (!session.Archive()) return {};
  session.Archive_Sel_Init();
  session.Items(0)->Selected = true;
  session.Extract_Temp("right");
  const std::filesystem::path file = session.ExtractedPath(*session.Items(0));
  std::error_code ec;
  // When nothing usable was extracted, the path and content stay empty but the errors are kept.
  // Callers can then check what the person was told.
  if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return {{}, {}, ui.errors};
  return {file, ReadFile(file), ui.errors};  // read now: the session removes its folder when it ends
}

// Whatever Velmor made in the shared temporary folder.
std::vector<std::string> VelmorNamesIn(const std::filesystem::path& folder) {
  // Only names holding the lowercase substring "velmor" are collected, since std::string::find is
  // case-sensitive.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find("velmor") != std::string::npos) names.push_back(name);
  }
  return names;
}

}  // namespace

// Two rounds check both ways an archive stops being shown. Round 0 closes it, and round 1 replaces
// it with a freshly made tar.gz. Each must remove the file extracted for opening and the one
// extracted for preview.
TEST(SessionWorkFolders, DecryptedEntriesGoWhenTheArchiveClosesOrTheSessionEnds) {
  const auto zip = EncryptedZip();
  // The per-process folder is named by this process id, so the test compares the parent folder's
  // name with it.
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
      // The selection is set up again for the preview extraction, so it does not depend on what
      // Extract_Temp left selected.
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
      // Both the process folder and the base folder above it must be 0700.
      EXPECT_EQ(ModeOf(opened.parent_path().parent_path()), 0700u);
      if (round == 0) {
        session.CloseArchive();
      } else {
        session.OpenArchive(TarGz().string(), false);  // another archive replaces this one
      }
      EXPECT_FALSE(std::filesystem::exists(opened));
      EXPECT_FALSE(std::filesystem::exists(previewed));
    }
    // After the rounds, the zip is opened again and its entry extracted to the same path `opened`
    // held. This shows the path is reused, and gives the end of the session something to remove.
    session.OpenArchive(zip.string(), false);
    session.Archive_Sel_Init();
    session.Items(0)->Selected = true;
    session.Extract_Temp("right");
    ASSERT_TRUE(std::filesystem::exists(opened));
  }
  EXPECT_FALSE(std::filesystem::exists(opened)) << "the end of the session removes them";
  // The session's end takes the process folder as well, not only the files in it.
  EXPECT_FALSE(std::filesystem::exists(opened.parent_path()));
}

// Opening a .tgz unpacks its inner tar into the nested-archive work folder. Volume 0 of the open
// archive is that tar, while GetArchiveName still reports the .tgz.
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
    // Reopening the .tgz unpacks the tape to the same path again, so the session's end has a file
    // to remove.
    session.OpenArchive(tgz.string(), false);
    ASSERT_TRUE(std::filesystem::exists(tape));
  }
  EXPECT_FALSE(std::filesystem::exists(tape)) << "the end of the session removes it";
}

// EndedProcessId gives an id whose process is gone. The parent of this test process is certainly
// running.
TEST(SessionWorkFolders, ACrashedSessionsFoldersGoAtTheNextStartAndARunningOnesStay) {
  const std::string ended = std::to_string(EndedProcessId());
  const std::string running = std::to_string(::getppid());
  std::vector<std::filesystem::path> bases;
  {
    ScriptedUI ui;
    app::Tzip_dm session(ui);
    // Three bases, each holding one folder per process id. The nested-archive base is returned
    // directly; the preview and open folders are this process's own, so their parents are the
    // bases.
    bases = {app::NestedArchiveFolder(), app::PreviewFolder().parent_path(), app::OpenTempFolder().parent_path()};
  }
  for (const auto& base : bases) {
    WriteFile(base / ended / "left.txt", "x");
    WriteFile(base / running / "busy.txt", "y");
  }
  // A file lying in the base itself, not in a process folder, must be left alone by the cleanup.
  WriteFile(app::NestedArchiveFolder() / "VelmorTemp.temp", "list");
  ScriptedUI ui;
  // Constructing the next session is what runs the cleanup of folders whose process has ended.
  app::Tzip_dm next(ui);
  for (const auto& base : bases) {
    SCOPED_TRACE(base);
    EXPECT_FALSE(std::filesystem::exists(base / ended));
    EXPECT_EQ(ReadFile(base / running / "busy.txt"), "y");
  }
  EXPECT_EQ(ReadFile(app::NestedArchiveFolder() / "VelmorTemp.temp"), "list");
}

// The test expects both XDG_RUNTIME_DIR and XDG_CACHE_HOME to be set in the test environment.
TEST(SessionWorkFolders, OpenedEntriesGoToThePrivateRuntimeFolderElseTheCacheFolderNeverTheSharedOne) {
  const auto zip = EncryptedZip();
  const std::string pid = std::to_string(::getpid());
  const std::filesystem::path runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::filesystem::path cache = std::getenv("XDG_CACHE_HOME");
  const auto open = MakeTempDir("open");
  // A 0755 runtime folder is one others may enter, so it must be passed over for the cache folder.
  ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
  const auto linked = MakeTempDir("linked");
  // The linked target is private (0700), yet it is reached only through a symlink. The link alone
  // must cause it to be rejected.
  ASSERT_EQ(::chmod(linked.c_str(), 0700), 0);
  const auto link = MakeTempDir("links") / "runtime";
  std::filesystem::create_directory_symlink(linked, link);
  const struct {
    const char* what;
    std::optional<std::string> runtimeDir;
    std::filesystem::path base;
  } cases[] = {
      {"a private runtime folder", runtime.string(), runtime / "velmor"},
      {"no runtime folder", std::nullopt, cache / "velmor"},
      {"a runtime folder others may enter", open.string(), cache / "velmor"},
      {"a relative runtime folder", "run/user", cache / "velmor"},
      {"a runtime folder that is a link", link.string(), cache / "velmor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The variable is changed for this case only and restored before the next one.
    const ScopedEnv env("XDG_RUNTIME_DIR", c.runtimeDir);
    // OpenTempFolder is worked out from the environment at each call, so it follows the case's
    // setting.
    EXPECT_EQ(app::OpenTempFolder(), c.base / pid);
    const Opened opened = OpenEntry(zip);
    EXPECT_EQ(opened.file, c.base / pid / "secret.txt");
    EXPECT_EQ(opened.content, "classified");
    EXPECT_TRUE(opened.errors.empty());
    EXPECT_EQ(ModeOf(c.base), 0700u);
    // Whichever base is chosen, no fallback into the shared temporary folder may happen.
    EXPECT_TRUE(VelmorNamesIn(common::TempDir()).empty());
  }
}

// Each case plants something at runtime/velmor before opening. The session must refuse with one
// error naming that path, rather than use it or fall back to the cache or shared folder.
TEST(SessionWorkFolders, APlantedLinkAForeignFolderOrAnOpenOneIsNeverUsed) {
  const auto zip = EncryptedZip();
  const std::filesystem::path base = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "velmor";
  const auto elsewhere = MakeTempDir("elsewhere");
  const struct {
    const char* what;
    std::function<bool()> plant;  // false: cannot be made here (a foreign folder needs root)
  } cases[] = {
      {"a link to another folder", [&] {
         std::filesystem::create_directory_symlink(elsewhere, base);
         return true;
       }},
      {"a folder of another user", [&] {
         // Only root can hand a folder to another owner. For anyone else the case is reported and
         // left out.
         if (::geteuid() != 0) return false;
         std::filesystem::create_directory(base);
         return ::chmod(base.c_str(), 0700) == 0 && ::chown(base.c_str(), 65534, 65534) == 0;
       }},
      {"a folder of ours that anyone may write into", [&] {
         std::filesystem::create_directory(base);
         return ::chmod(base.c_str(), 0777) == 0;
       }},
      {"a folder of ours that the group may enter", [&] {
         // Even 0750, with no write bit for others, must be refused; any access beyond the owner
         // counts.
         std::filesystem::create_directory(base);
         return ::chmod(base.c_str(), 0750) == 0;
       }},
      {"a file", [&] {
         WriteFile(base, "x");
         return true;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // The error_code overload does not throw when nothing is there yet. It clears the previous
    // case's plant.
    std::filesystem::remove_all(base, ec);
    if (!c.plant()) {
      std::cerr << "note: " << c.what << " cannot be made by this user; that case is left out\n";
      continue;
    }
    const Opened opened = OpenEntry(zip);
    EXPECT_EQ(opened.file, std::filesystem::path()) << "nothing is extracted";
    ASSERT_EQ(opened.errors.size(), 1u) << "and the person is told why";
    EXPECT_NE(opened.errors[0].find(base.string()), std::string::npos) << opened.errors[0];
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing went through the link";
    // symlink_status does not follow a link, so only a real directory at the base is checked for
    // emptiness.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(base))) {
      EXPECT_TRUE(std::filesystem::is_empty(base)) << "nothing went into the folder";
    }
    EXPECT_TRUE(VelmorNamesIn(common::TempDir()).empty()) << "and nothing went to the shared folder instead";
    // Removed again so the next case and the final check start without a base.
    std::filesystem::remove_all(base, ec);
  }
  // A folder of ours made 0700 before (an earlier session's) is used.
  ASSERT_TRUE(std::filesystem::create_directory(base));
  ASSERT_EQ(::chmod(base.c_str(), 0700), 0);
  // An existing private folder of this user is accepted, and the process folder is made inside it.
  const Opened opened = OpenEntry(zip);
  EXPECT_EQ(opened.file, base / std::to_string(::getpid()) / "secret.txt");
  EXPECT_EQ(opened.content, "classified");
}
