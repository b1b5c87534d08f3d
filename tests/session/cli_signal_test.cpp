// velmor-cli ended by a signal in the middle of its work leaves no temporary file and no empty
// archive behind; what an ended process left is removed when the same folder is next written.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/archive_fixtures.h"
#include "support/test_support.h"

using namespace velmor::test;

namespace {

// Quotes a path for the shell command lines.
std::string Q(const std::filesystem::path& p) { return ShellQuote(p.string()); }

// Starts velmor-cli directly with fork and exec rather than through a shell, so the returned pid
// is the program's own and the signal reaches it.
pid_t StartCli(const std::vector<std::string>& arguments) {
  const std::string program = BinPath("velmor-cli").string();
  // argv is built before the fork, so the child only redirects and execs.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // All three standard streams go to /dev/null, so the child reads nothing from the terminal and
    // its output does not mix with the test's.
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    ::dup2(devNull, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return child;
}

std::set<std::string> Names(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  // The error_code form gives an empty set for a folder that does not exist yet, instead of
  // throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.insert(it->path().filename().string());
  }
  return names;
}

// Waits until a name ending in suffix appears in folder (true), or the process ends first.
bool WaitForTempFile(pid_t child, const std::filesystem::path& folder, const std::string& suffix) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& name : Names(folder)) {
      // The name must be longer than the suffix, so a file named just ".part" does not count.
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return true;
      }
    }
    int status = 0;
    // Reaps the child if it has already ended. The caller then knows the signal would come too
    // late.
    if (::waitpid(child, &status, WNOHANG) == child) return false;
    // Polls every 500 microseconds, so a temporary file that exists only briefly is still caught.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

int WaitFor(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

}  // namespace

TEST(CliSignals, AnInterruptedCommandLeavesNoTemporaryFileBehind) {
  const auto dir = MakeTempDir("sig");
  std::string log;
  // Zeros: small archives that take a while to unpack or pack.
  ASSERT_EQ(RunCommand("head -c 400M /dev/zero > " + Q(dir / "big.bin") + " && echo small > " + Q(dir / "small.txt"), &log),
            0)
      << log;
  // 400 MB of zeros compress to small archives that still take a while to unpack or pack. That
  // leaves time to send the signal while a temporary file exists.
  ASSERT_EQ(RunCommand("cd " + Q(dir) + " && 7z a -bd -tzip -mx1 big.zip big.bin >/dev/null && 7z a -bd -mx1 both.7z big.bin small.txt >/dev/null",
                       &log),
            0)
      << log;
  const std::string bothBefore = ReadFile(dir / "both.7z");

  struct Case {
    int signal;
    std::vector<std::string> arguments;
    std::filesystem::path watched;  // where the temporary file appears
    std::string suffix;
    std::set<std::string> afterwards;  // what the watched folder holds once the process ended
  };
  const auto dest = dir / "dest";
  const auto out = dir / "out";
  std::filesystem::create_directories(out);
  // Extraction is interrupted by each of TERM, INT and HUP, then an archive creation and a delete.
  // Only the delete's folder keeps anything afterwards: its original files and the destination
  // folders.
  const Case cases[] = {
      {SIGTERM, {"x", "--overwrite", (dir / "big.zip").string(), dest.string()}, dest, ".part", {}},
      {SIGINT, {"x", "--overwrite", (dir / "big.zip").string(), dest.string()}, dest, ".part", {}},
      {SIGHUP, {"x", "--overwrite", (dir / "big.zip").string(), dest.string()}, dest, ".part", {}},
      {SIGTERM, {"a", (out / "new.7z").string(), (dir / "big.bin").string()}, out, ".tmp", {}},
      {SIGINT, {"d", (dir / "both.7z").string(), "small.txt"}, dir, ".tmp",
       {"big.bin", "small.txt", "big.zip", "both.7z", "dest", "out"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + std::to_string(c.signal));
    std::filesystem::create_directories(dest);
    const pid_t child = StartCli(c.arguments);
    ASSERT_TRUE(WaitForTempFile(child, c.watched, c.suffix)) << "the command ended before it was interrupted";
    ::kill(child, c.signal);
    const int status = WaitFor(child);
    // The program may clean up, but it must still end by the same signal rather than by a normal
    // exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "the process still ends by the signal";
    EXPECT_EQ(Names(c.watched), c.afterwards);
    std::filesystem::remove_all(dest);
  }
  EXPECT_EQ(ReadFile(dir / "both.7z"), bothBefore) << "an interrupted delete leaves the archive as it was";
}

TEST(CliSignals, LeftoversOfAnEndedProcessGoWhenTheFolderIsNextWritten) {
  const auto dir = MakeTempDir("stale");
  MakeTree(dir / "src", {{"a.txt", "alpha"}});
  Make7z(dir / "s.zip", dir / "src");
  const std::string ended = std::to_string(EndedProcessId());
  const std::string running = std::to_string(::getpid());
  // Stale names have the form: dot, target name, ".velmor-", the pid of an ended process, twelve
  // hex digits, then ".part" or ".tmp".
  const std::string stale[] = {".a.txt.velmor-" + ended + "-0123456789ab.part",
                               ".s2.zip.velmor-" + ended + "-0123456789ab.tmp"};
  // Kept names break that rule: a pid that is still running (the test's own), a missing leading
  // dot, or an extra suffix.
  const std::string kept[] = {".a.txt.velmor-" + running + "-0123456789ab.part",  // a running process's
                              ".s2.zip.velmor-" + running + "-0123456789ab.tmp",
                              "a.txt.velmor-" + ended + "-0123456789ab.part",  // not one of our names
                              ".a.txt.velmor-" + ended + "-0123456789ab.part.keep"};
  const std::string cli = ShellQuote(BinPath("velmor-cli").string());
  // An extraction into the folder, and an archive written into another.
  const std::string commands[] = {cli + " x " + Q(dir / "s.zip") + " " + Q(dir / "dest") + " </dev/null",
                                  cli + " a " + Q(dir / "arcs/s2.zip") + " " + Q(dir / "src/a.txt")};
  const std::filesystem::path folders[] = {dir / "dest", dir / "arcs"};
  // Both commands must remove only the stale names and leave every kept file with its content.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(commands[i]);
    for (const auto& name : stale) WriteFile(folders[i] / name, "old");
    for (const auto& name : kept) WriteFile(folders[i] / name, "keep");
    std::string out;
    ASSERT_EQ(RunCommand(commands[i], &out), 0) << out;
    for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(folders[i] / name)) << name;
    for (const auto& name : kept) EXPECT_EQ(ReadFile(folders[i] / name), "keep") << name;
  }
}
