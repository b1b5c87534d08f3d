// Every test process runs in a sandbox: HOME, the XDG folders, TMPDIR and the
// program-files folder point into a fresh folder, so no test touches a real home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
  for (const char* sub : {"home", "config", "data", "cache", "tmp", "opt"}) {
    std::filesystem::create_directories(sandbox / sub);
  }
  setenv("VELMOR_TEST_SANDBOX", sandbox.c_str(), 1);
  setenv("HOME", (sandbox / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (sandbox / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (sandbox / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (sandbox / "cache").c_str(), 1);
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
