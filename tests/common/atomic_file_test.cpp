// The atomic output file: written beside its target under a temporary name of this process,
// renamed over the target only when intact; on any failure the target stays as it was and no
// temporary file is left. The full disk is a file-size limit (RLIMIT_FSIZE) in a child process.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/atomic_file_write.h"
#include "common/own_temp_names.h"
#include "common/temp_registry.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using velmor::common::AtomicFile;
using velmor::common::SyncPolicy;
using velmor::test::MakeTempDir;
using velmor::test::ReadFile;
using velmor::test::WriteFile;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child whose files may grow to limit bytes; a write beyond it fails with
// EFBIG, as on a full disk (the signal that would end the child is ignored). Returns the
// child's exit status: body's answer, 0 for true.
int WithFileSizeLimit(rlim_t limit, const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(3);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace

TEST(AtomicFile, ReplacesTheTargetOnlyWhenCommitted) {
  const fs::path dir = MakeTempDir("atomic");
  WriteFile(dir / "t.txt", "old");
  {
    AtomicFile out(dir / "t.txt", {});
    ASSERT_TRUE(out.Ok()) << out.Error();
    ASSERT_TRUE(out.Write(std::string_view("new contents")));
    // Beside the target, hidden, carrying this process's id.
    EXPECT_EQ(out.Temporary().parent_path(), dir);
    EXPECT_EQ(velmor::common::TempFileOwner(out.Temporary().filename().string()), ::getpid());
    EXPECT_EQ(ReadFile(dir / "t.txt"), "old");
    ASSERT_TRUE(out.Commit()) << out.Error();
  }
  EXPECT_EQ(ReadFile(dir / "t.txt"), "new contents");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"t.txt"});

  {
    AtomicFile abandoned(dir / "t.txt", {});
    ASSERT_TRUE(abandoned.Write(std::string_view("never")));
  }
  EXPECT_EQ(ReadFile(dir / "t.txt"), "new contents");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"t.txt"});
}

TEST(AtomicFile, AChildProcessNamesItsTemporaryFilesAfterItself) {
  // The parent's name first, so that a remembered process id would be the parent's.
  const fs::path dir = MakeTempDir("atomic");
  ASSERT_EQ(velmor::common::TempFileOwner(velmor::common::TempNameBeside(dir / "a").filename().string()), ::getpid());
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const pid_t owner = velmor::common::TempFileOwner(velmor::common::TempNameBeside(dir / "b").filename().string());
    const bool own = owner == ::getpid();
    (void)!::write(pipeFds[1], own ? "y" : "n", 1);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  char answer = '?';
  EXPECT_EQ(::read(pipeFds[0], &answer, 1), 1);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(answer, 'y') << "a child's temporary name must carry the child's id, not its parent's";
}

TEST(AtomicFile, NeverReplacesWhenAskedNotTo) {
  const fs::path dir = MakeTempDir("atomic");
  WriteFile(dir / "t.txt", "old");
  AtomicFile out(dir / "t.txt", {.replace = false});
  ASSERT_TRUE(out.Write(std::string_view("new")));
  EXPECT_FALSE(out.Commit());
  EXPECT_EQ(out.Error(), EEXIST);
  EXPECT_EQ(ReadFile(dir / "t.txt"), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"t.txt"});
}

TEST(AtomicFile, TheTemporaryNameIsRegisteredForTheSignalCleanUp) {
  const fs::path dir = MakeTempDir("atomic");
  AtomicFile out(dir / "t.txt", {});
  ASSERT_TRUE(out.Write(std::string_view("half")));
  ASSERT_TRUE(fs::exists(out.Temporary()));
  velmor::common::RemoveRegisteredTemps();  // what the handler of SIGINT/SIGTERM/SIGHUP does
  EXPECT_FALSE(fs::exists(out.Temporary()));
  EXPECT_FALSE(out.Commit());
  EXPECT_FALSE(fs::exists(dir / "t.txt"));
}

TEST(AtomicFile, OpensANewFileWithTheGivenModeAndNeverThroughALink) {
  const fs::path dir = MakeTempDir("atomic");
  const mode_t mask = ::umask(022);
  AtomicFile out(dir / "run.sh", {.mode = 0755});
  ::umask(mask);
  ASSERT_TRUE(out.Commit());
  struct stat st {};
  ASSERT_EQ(::stat((dir / "run.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // A link planted under the temporary name is not followed (O_EXCL|O_NOFOLLOW).
  fs::create_symlink(dir / "victim", dir / "planted");
  EXPECT_EQ(velmor::common::CreateNewFile(dir / "planted", 0666), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(fs::exists(dir / "victim"));
}

TEST(AtomicFile, RestartStartsTheFileAgain) {
  const fs::path dir = MakeTempDir("atomic");
  AtomicFile out(dir / "t.txt", {});
  ASSERT_TRUE(out.Write(std::string_view("first try, longer")));
  ASSERT_TRUE(out.Restart());
  ASSERT_TRUE(out.Write(std::string_view("second")));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFile(dir / "t.txt"), "second");
}

// A disk that fills up while writing: the write fails, Commit refuses, the old file stays
// whole and nothing else is left in the folder, with every sync policy.
TEST(AtomicFile, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
  for (const SyncPolicy sync : {SyncPolicy::None, SyncPolicy::File, SyncPolicy::FileAndFolder}) {
    const fs::path dir = MakeTempDir("full");
    WriteFile(dir / "t.bin", "old");
    const int status = WithFileSizeLimit(16 * 1024, [&] {
      AtomicFile out(dir / "t.bin", {.sync = sync});
      const std::string block(64 * 1024, 'x');
      const bool written = out.Write(std::string_view(block));
      const bool committed = out.Commit();
      return !written && !committed && out.Error() == EFBIG;
    });
    EXPECT_EQ(status, 0) << static_cast<int>(sync);
    EXPECT_EQ(ReadFile(dir / "t.bin"), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"t.bin"});
  }
}

TEST(AtomicFile, WriteFileAtomicallyOnAFullDisk) {
  const fs::path dir = MakeTempDir("full");
  WriteFile(dir / "settings.ini", "[old]\n");
  ::chmod((dir / "settings.ini").c_str(), 0640);
  const int status = WithFileSizeLimit(1024, [&] {
    return !velmor::common::WriteFileAtomically(dir / "settings.ini", std::string(8192, 'x'));
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(dir / "settings.ini"), "[old]\n");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"settings.ini"});

  ASSERT_TRUE(velmor::common::WriteFileAtomically(dir / "settings.ini", "[new]\n"));
  EXPECT_EQ(ReadFile(dir / "settings.ini"), "[new]\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "settings.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replacement keeps the old permissions
}
