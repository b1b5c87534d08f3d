/*
 * Builds Velmor's command line and starts a program detached by a double fork: the intermediate
 * child starts a new session, forks the grandchild that execs the program and exits at once, so
 * the caller reaps only that short-lived child. A close-on-exec pipe tells the caller whether exec
 * succeeded.
 */
#include "shellext/program_start.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/platform_folders.h"

namespace velmor::shell {

std::filesystem::path VelmorProgram() { return common::ProgramFilesDir() / "Kestrune" / "Velmor" / "Velmor"; }

std::vector<std::string> VelmorCommandLine(const std::string& argument, bool administrator) {
  const std::string program = VelmorProgram().string();
  if (!administrator) return {program, argument};
  return {program, argument, "--as-administrator"};
}

bool StartDetached(const std::vector<std::string>& argv) noexcept {
  try {
    if (argv.empty()) return false;
    // Everything the children need is made before fork: after it only async-signal-safe calls.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A bare program name is looked up on PATH; anything containing a slash is run as given.
    const bool searchPath = argv[0].find('/') == std::string::npos;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
      ::close(report[0]);
      ::close(report[1]);
      return false;
    }
    if (child == 0) {
      ::setsid();
      const pid_t grandchild = ::fork();
      if (grandchild == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
          ::dup2(null, 0);
          ::dup2(null, 1);
          ::dup2(null, 2);
        }
        ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);  // the report pipe stays open until exec
        if (searchPath) {
          ::execvp(args[0], args.data());
        } else {
          ::execv(args[0], args.data());
        }
        // Reached only when exec failed; the byte tells the caller so.
        const char failed = 1;
        [[maybe_unused]] auto w = ::write(report[1], &failed, 1);
        ::_exit(127);
      }
      ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    char failed = 0;
    ssize_t n;
    while ((n = ::read(report[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    // True only when the intermediate child exited 0 (the second fork worked) and the pipe reached
    // end of file with no byte, meaning exec closed the grandchild's write end.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace velmor::shell
