#pragma once
// Free space of the file system a folder is (or will be) on.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace velmor::common {

// Bytes an unprivileged user may still write on the file system of path, judged at its
// nearest existing ancestor (the folder may not exist yet); none when it cannot be told.
std::optional<uint64_t> FreeBytesAt(const std::filesystem::path& path);

}  // namespace velmor::common
