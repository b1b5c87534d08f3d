#include "common/platform_folders.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace velmor::common {
namespace {

std::filesystem::path FromEnv(const char* name, const std::filesystem::path& fallback) {
  const char* v = std::getenv(name);
  if (v && *v) return v;
  return fallback;
}

}  // namespace

std::filesystem::path HomeDir() { return FromEnv("HOME", "/"); }

std::filesystem::path AppDataDir() { return FromEnv("XDG_CONFIG_HOME", HomeDir() / ".config"); }

std::filesystem::path TempDir() { return FromEnv("TMPDIR", "/tmp"); }

std::filesystem::path ProgramFilesDir() { return FromEnv("VELMOR_PROGRAM_FILES", "/opt"); }

std::filesystem::path ProgramPath() {
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  buf.resize(static_cast<size_t>(n));
  return buf;
}

std::filesystem::path ProgramDir() { return ProgramPath().parent_path(); }

}  // namespace velmor::common
