/*
 * Reports free bytes for unprivileged writes through statvfs, climbing from the absolute path to
 * its parents until one exists.
 */
#include "common/free_space.h"

#include <sys/statvfs.h>

namespace velmor::common {

std::optional<uint64_t> FreeBytesAt(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path at = std::filesystem::absolute(path, ec);
  if (ec) return std::nullopt;
  for (;;) {
    struct statvfs st {};
    if (::statvfs(at.c_str(), &st) == 0) return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    // At the file system root, parent_path equals the path, which ends the climb.
    if (!at.has_parent_path() || at.parent_path() == at) return std::nullopt;
    at = at.parent_path();
  }
}

}  // namespace velmor::common
