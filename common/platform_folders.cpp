/*
 * Resolves each folder from one environment variable, with an empty value counted as unset, and
 * otherwise uses a fixed or home-based fallback. List variables are split on colons, and
 * ProgramPath reads the /proc/self/exe link.
 */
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

std::vector<std::filesystem::path> ListFromEnv(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  std::string text = v && *v ? v : fallback;
  std::vector<std::filesystem::path> out;
  size_t start = 0;
  // Looping while start <= size lets a last part after the final colon be taken.
  while (start <= text.size()) {
    size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    // Empty parts are skipped: "/a::/b:" gives /a and /b.
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::filesystem::path DataHomeDir() { return FromEnv("XDG_DATA_HOME", HomeDir() / ".local" / "share"); }

std::vector<std::filesystem::path> SystemDataDirs() { return ListFromEnv("XDG_DATA_DIRS", "/usr/local/share:/usr/share"); }

std::vector<std::filesystem::path> SystemConfigDirs() { return ListFromEnv("XDG_CONFIG_DIRS", "/etc/xdg"); }

// A missing or empty HOME gives "/", so the home-based fallbacks become /.config, /.cache and
// /.local/share.
std::filesystem::path HomeDir() { return FromEnv("HOME", "/"); }

std::filesystem::path AppDataDir() { return FromEnv("XDG_CONFIG_HOME", HomeDir() / ".config"); }

std::filesystem::path TempDir() { return FromEnv("TMPDIR", "/tmp"); }

std::filesystem::path RuntimeDir() { return FromEnv("XDG_RUNTIME_DIR", {}); }

std::filesystem::path CacheHomeDir() { return FromEnv("XDG_CACHE_HOME", HomeDir() / ".cache"); }

std::filesystem::path ProgramFilesDir() { return FromEnv("VELMOR_PROGRAM_FILES", "/opt"); }

std::filesystem::path ProgramPath() {
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  // readlink writes no terminating zero; on failure the path is empty, and ProgramDir is then
  // empty too.
  if (n <= 0) return {};
  buf.resize(static_cast<size_t>(n));
  return buf;
}

std::filesystem::path ProgramDir() { return ProgramPath().parent_path(); }

}  // namespace velmor::common
