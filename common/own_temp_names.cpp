/*
 * Makes and recognises process-tagged names of temporary files and folders, and removes those
 * whose maker has ended. OwnTempTag writes the pid from CurrentPid and a random suffix.
 * TempFileOwner and the folder scan read that pid back through LeadingPid, and ProcessEnded
 * decides whether it still runs. Only regular files or folders owned by the effective user are
 * removed.
 */
#include "common/own_temp_names.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <random>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor::common {
namespace {

constexpr std::string_view kTagStart = ".velmor-";

// Reads the decimal digits at the front of s; 0 when there are none or too many.
pid_t LeadingPid(std::string_view s, size_t* used) {
  long long value = 0;
  size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i < 10) value = value * 10 + (s[i++] - '0');
  *used = i;
  // An empty run of digits, an eleventh digit, zero, or a value above 0x3FFFFFFF each give 0, so a
  // name with an over-long number is never taken for a process.
  if (i == 0 || (i < s.size() && s[i] >= '0' && s[i] <= '9') || value <= 0 || value > 0x3FFFFFFF) return 0;
  return static_cast<pid_t>(value);
}

bool IsHex(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool OwnedByUs(const struct stat& st) { return st.st_uid == ::geteuid(); }

// This process's id, asked of the kernel once (and again in a child after fork): a temporary
// name is made for every extracted file.
std::atomic<pid_t> cachedPid{0};

pid_t CurrentPid() {
  pid_t pid = cachedPid.load(std::memory_order_relaxed);
  if (pid != 0) return pid;
  // The fork handler is registered once and clears the cache in the child, so the child asks
  // getpid anew; if registration fails, the pid is never cached and every call asks the kernel.
  static const bool forgetOnFork = [] {
    return ::pthread_atfork(nullptr, nullptr, [] { cachedPid.store(0, std::memory_order_relaxed); }) == 0;
  }();
  pid = ::getpid();
  if (forgetOnFork) cachedPid.store(pid, std::memory_order_relaxed);
  return pid;
}

}  // namespace

std::string OwnTempTag() {
  // Each thread has its own generator, seeded once, so tags need no lock; 48 random bits are
  // printed as 12 hex digits.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  char tag[48];
  std::snprintf(tag, sizeof tag, ".velmor-%ld-%012llx", static_cast<long>(CurrentPid()),
                static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFULL));
  return tag;
}

pid_t TempFileOwner(std::string_view name) {
  std::string_view ending;
  for (std::string_view e : {std::string_view(".part"), std::string_view(".tmp")}) {
    if (name.size() > e.size() && name.substr(name.size() - e.size()) == e) ending = e;
  }
  if (ending.empty() || name.empty() || name.front() != '.') return 0;
  // The last tag is taken, and it may not start the name: ".a.txt.velmor-4242-00ab12cd34ef.part"
  // gives rest "4242-00ab12cd34ef" and owner 4242.
  const size_t start = name.rfind(kTagStart);
  if (start == std::string_view::npos || start == 0) return 0;
  std::string_view rest = name.substr(start + kTagStart.size());
  rest.remove_suffix(ending.size());
  size_t used = 0;
  const pid_t pid = LeadingPid(rest, &used);
  if (pid == 0 || used >= rest.size() || rest[used] != '-' || !IsHex(rest.substr(used + 1))) return 0;
  return pid;
}

bool ProcessEnded(pid_t pid) {
  if (pid <= 0 || pid == ::getpid()) return false;
  // Only ESRCH means there is no such process; EPERM, from a process of another user, leaves it
  // counted as running.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

void RemoveStaleTempFiles(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = TempFileOwner(entry->d_name);
    if (owner == 0 || !ProcessEnded(owner)) continue;
    struct stat st {};
    // Checked relative to the open folder without following links, so a link with a matching name
    // is never removed.
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && OwnedByUs(st)) ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

void RemoveStaleProcessFolders(const std::filesystem::path& folder, std::string_view prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    size_t used = 0;
    const pid_t pid = LeadingPid(rest, &used);
    // After the pid, either the name ends or a dash follows: with prefix "velmor-", both
    // "velmor-12-ab" and "velmor-12" qualify, but "velmor-12x" does not.
    if (pid == 0 || (used < rest.size() && rest[used] != '-')) continue;
    if (!ProcessEnded(pid)) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !OwnedByUs(st)) continue;
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

}  // namespace velmor::common
