/*
 * Implements the helpers shared by the test suites. SandboxDir reads the folder that the test main
 * puts in VELMOR_TEST_SANDBOX and throws if it is unset, and MakeTempDir builds its folders below
 * it. The file helpers throw on failure, and RunCommand goes through popen. The rest make fixture
 * values: an ended process id, a CRC-32 and a default access list.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace velmor::test {

std::filesystem::path SandboxDir() {
  const char* s = std::getenv("VELMOR_TEST_SANDBOX");
  if (!s) throw std::runtime_error("test sandbox not set up");
  return s;
}

std::filesystem::path MakeTempDir(const std::string& hint) {
  // One counter for the whole process, never reset, so repeated calls in one test with the same
  // hint still get distinct folders.
  static int counter = 0;
  std::string name = hint;
  if (const auto* info = testing::UnitTest::GetInstance()->current_test_info()) {
    name = std::string(info->name()) + "-" + hint;
  }
  // Slashes and spaces become underscores, so a parameterised name such as Case/0 stays a single
  // folder, Case_0.
  for (char& c : name) {
    if (c == '/' || c == ' ') c = '_';
  }
  auto dir = SandboxDir() / "work" / (name + "-" + std::to_string(++counter));
  std::filesystem::create_directories(dir);
  return dir;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int RunCommand(const std::string& command, std::string* output) {
  // Stderr is joined to stdout, so *output holds both. A command ended by a signal returns -1, as
  // does a failed popen.
  const std::string full = command + " 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return -1;
  std::array<char, 4096> buf{};
  std::string out;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  const int status = pclose(pipe);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    // Each single quote closes the quoted span, adds an escaped quote and reopens the span, so
    // it's becomes 'it'\''s'.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::filesystem::path BinPath(const std::string& name) { return std::filesystem::path(VELMOR_BIN_DIR) / name; }

std::filesystem::path DataPath(const std::string& relative) {
  return std::filesystem::path(VELMOR_TEST_DATA_DIR) / relative;
}

uint32_t Crc32(const std::string& bytes) {
  // The table is built once, on first use. Starting from all ones and inverting at the end gives
  // the standard CRC-32, so an empty string yields 0.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace velmor::test

namespace velmor::test {

int EndedProcessId() {
  const pid_t child = ::fork();
  // The child exits at once and waitpid reaps it, so the returned id names neither a running
  // process nor a zombie.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<int>(child);
}

}  // namespace velmor::test

namespace velmor::test {

bool GrantEveryoneByDefault(const std::filesystem::path& folder) {
  // The kernel's binary form of an access list (version 2, then tag, permissions, id per
  // entry): the owner, the group and everyone else may read, write and run.
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  struct {
    uint32_t version = 2;
    Entry entries[3] = {{0x01, 7, ~0u}, {0x04, 7, ~0u}, {0x20, 7, ~0u}};
  } acl;
  // The value is 28 bytes: the 4-byte version and three 8-byte entries, laid out as the struct.
  return ::setxattr(folder.c_str(), "system.posix_acl_default", &acl, sizeof acl, 0) == 0;
}

}  // namespace velmor::test
