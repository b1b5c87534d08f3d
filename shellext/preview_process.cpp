/*
 * Runs an external lister in its own session, collects its standard output under a time and size
 * limit, and turns the complete lines it printed into bare file names. PreviewNames spawns the
 * lister with a pipe as standard output and polls the pipe until output ends, grows too large or
 * the deadline passes. It then reaps or kills the process, and hands the text to NamesOf only
 * after an exit with status 0.
 */
#include "shellext/preview_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velmor::shell {
namespace {

// Output beyond 16 KiB counts as overflow and empties the answer; the size is checked after each
// read, so up to one buffer more may be held.
constexpr size_t kMaxOutput = 16 * 1024;

// Takes at most limit complete lines, skips empty ones and keeps the part after the last slash;
// e.g. "a/b.txt\ndocs/\nc" gives only "b.txt": "docs/" leaves an empty name and "c" has no
// newline.
std::vector<std::string> NamesOf(const std::string& output, int limit) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < output.size() && static_cast<int>(names.size()) < limit) {
    const size_t end = output.find('\n', start);
    if (end == std::string::npos) break;  // a line cut off by the end is not used
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const size_t slash = line.find_last_of('/');
    const std::string name = slash == std::string::npos ? line : line.substr(slash + 1);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace

std::chrono::milliseconds PreviewTimeLimit() noexcept {
  const char* text = std::getenv("VELMOR_PREVIEW_TIME_LIMIT_MS");
  if (text == nullptr || *text == '\0') return kPreviewTimeLimit;
  long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    // Checking value before each digit keeps the long from overflowing; e.g. "250" gives 250 ms,
    // while "49", "12x" or "-5" fall back to the default.
    if (*p < '0' || *p > '9' || value > 10000) return kPreviewTimeLimit;
    value = value * 10 + (*p - '0');
  }
  if (value < 50 || value > 10000) return kPreviewTimeLimit;
  return std::chrono::milliseconds(value);
}

std::vector<std::string> PreviewNames(const std::filesystem::path& lister, const std::string& archive, int limit,
                                      std::chrono::milliseconds timeLimit) noexcept {
  try {
    int fds[2];
    // Close-on-exec keeps both ends out of the lister; the dup2 below gives it a copy of the write
    // end as descriptor 1 without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Its own session: no controlling terminal to ask a password on, no signals from ours.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    // Signals the file manager ignores, such as SIGPIPE, are reset to their default in the lister,
    // and its signal mask is emptied.
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::string program = lister.string();
    const std::string count = std::to_string(limit);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("l"),
                               const_cast<char*>("--names"), const_cast<char*>(count.c_str()),
                               const_cast<char*>("--"), const_cast<char*>(archive.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (spawned != 0) {
      ::close(fds[0]);
      return {};
    }

    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    std::string output;
    bool ended = false;
    bool overflow = false;
    char buffer[4096];
    while (!ended && !overflow) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fds[0], POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      // An interrupted poll is retried; a timeout or poll error ends the loop with ended still
      // false, so the process is killed below.
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        ended = true;
        break;
      }
      output.append(buffer, static_cast<size_t>(n));
      overflow = output.size() > kMaxOutput;
    }
    ::close(fds[0]);

    int status = 0;
    // Only a lister whose output ended is waited for; after a timeout or overflow waited stays 0
    // and the kill path runs.
    pid_t waited = ended ? ::waitpid(pid, &status, WNOHANG) : 0;
    if (waited == 0 && ended) {
      // Output closed; the process is finishing. Give it the rest of the time limit.
      while (waited == 0 && std::chrono::steady_clock::now() < deadline) {
        ::usleep(1000);
        waited = ::waitpid(pid, &status, WNOHANG);
      }
    }
    if (waited != pid) {
      ::kill(pid, SIGKILL);
      // Reaping after SIGKILL leaves no zombie; the blocking wait repeats only on EINTR.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return {};
    }
    if (overflow || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return NamesOf(output, limit);
  } catch (...) {
    return {};
  }
}

}  // namespace velmor::shell
