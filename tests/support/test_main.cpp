// Every test process runs in a sandbox: HOME, every XDG folder (the user's and the system's
// lists), TMPDIR and the program-files folder point into a fresh folder, so that no test
// touches a real home and none finds what is installed on the machine (a system-wide Velmor's
// velmor.desktop, say). Programs the tests start inherit all of it. The system's data folder
// of the sandbox holds only the machine's MIME database (read only, by a link), which the
// desktop tools need to know any file type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void SetupSandbox() {
  const char* base = std::getenv("TMPDIR");
  std::filesystem::path root = base && *base ? base : "/tmp";
  std::string templ = (root / "velmor-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  const std::filesystem::path sandbox = templ;
  for (const char* sub : {"home", "config", "data", "cache", "state", "tmp", "opt", "system-data", "system-config"}) {
    std::filesystem::create_directories(sandbox / sub);
  }
  // The runtime folder is private, as the login manager makes it.
  if (::mkdir((sandbox / "runtime").c_str(), 0700) != 0 || ::chmod((sandbox / "runtime").c_str(), 0700) != 0) {
    std::perror("runtime folder");
    std::exit(2);
  }
  std::error_code ec;
  if (std::filesystem::is_directory("/usr/share/mime", ec)) {
    std::filesystem::create_directory_symlink("/usr/share/mime", sandbox / "system-data" / "mime", ec);
  }
  setenv("VELMOR_TEST_SANDBOX", sandbox.c_str(), 1);
  setenv("HOME", (sandbox / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (sandbox / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (sandbox / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (sandbox / "cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (sandbox / "state").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (sandbox / "runtime").c_str(), 1);
  setenv("XDG_DATA_DIRS", (sandbox / "system-data").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (sandbox / "system-config").c_str(), 1);
  setenv("TMPDIR", (sandbox / "tmp").c_str(), 1);
  setenv("VELMOR_PROGRAM_FILES", (sandbox / "opt").c_str(), 1);
  setenv("LANGUAGE", "", 1);
}

}  // namespace

int main(int argc, char** argv) {
  SetupSandbox();
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!std::getenv("VELMOR_KEEP_SANDBOX")) {
    std::error_code ec;
    std::filesystem::remove_all(std::getenv("VELMOR_TEST_SANDBOX"), ec);
  }
  return result;
}
