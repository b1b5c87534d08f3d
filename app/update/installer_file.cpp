/*
 * Places and checks a downloaded installer. InstallerFolder makes the private cache folder, and
 * InstallerPath picks a file name inside it. InstallerMatches compares the digest the document
 * names with the file's SHA-256 from FileSha256. Callers see failure as an empty path, nullopt or
 * an empty digest.
 */
#include "app/update/installer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <vector>

#include <nettle/sha2.h>

#include "common/platform_folders.h"
#include "common/private_folder.h"

namespace velmor::update {

std::filesystem::path InstallerFolder() {
  const auto folder = common::UserCacheFolder() / "update";
  // Both the cache folder and its update subfolder must be made private; if either fails the empty
  // path is returned.
  return common::EnsurePrivateFolder(folder.parent_path()) && common::EnsurePrivateFolder(folder) ? folder
                                                                                                 : std::filesystem::path();
}

std::optional<std::filesystem::path> InstallerPath(const std::filesystem::path& folder, const std::string& saveAsName) {
  // A name is used as given only when it is 1 to 200 bytes, not "." or "..", and has no slash,
  // backslash or control byte; otherwise a new unique "~XXXXXX" file is created.
  const bool plain = !saveAsName.empty() && saveAsName.size() <= 200 && saveAsName != "." && saveAsName != ".." &&
                     std::none_of(saveAsName.begin(), saveAsName.end(),
                                  [](unsigned char c) { return c == '/' || c == '\\' || c < 0x20 || c == 0x7f; });
  if (plain) return folder / saveAsName;
  std::string pattern = (folder / "~XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) return std::nullopt;
  // The descriptor is closed at once; the empty file stays, so the name remains reserved for the
  // download.
  close(fd);
  return std::filesystem::path(buffer.data());
}

std::string FileSha256(const std::filesystem::path& file) {
  // O_NOFOLLOW makes a symbolic link fail to open, and the fstat check rejects anything not a
  // regular file; both give an empty digest.
  const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {};
  }
  sha256_ctx ctx;
  sha256_init(&ctx);
  std::vector<uint8_t> block(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, block.data(), block.size());
    // A read error drops the partial hash and yields the empty string.
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    sha256_update(&ctx, static_cast<size_t>(n), block.data());
  }
  close(fd);
  if (!ok) return {};
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&ctx, digest.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const uint8_t b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

bool InstallerMatches(const std::filesystem::path& file, const std::string& expected) {
  std::string want;
  for (const unsigned char c : expected) {
    // Blanks are dropped and letters lowered, so an upper-case or spaced digest still equals
    // FileSha256's lower-case hex; anything but 64 hex digits never matches.
    if (c == ' ' || c == '\t') continue;
    want += static_cast<char>(std::tolower(c));
  }
  if (want.size() != 64 || !std::all_of(want.begin(), want.end(), [](unsigned char c) { return std::isxdigit(c); }))
    return false;
  const std::string have = FileSha256(file);
  return !have.empty() && have == want;
}

}  // namespace velmor::update
