#pragma once
// Replaces a file's contents so that a crash never leaves it half written: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary file is then
// renamed over the old one.
#include <filesystem>
#include <string_view>

namespace velmor::common {

// True when the file now holds exactly these bytes. On failure the old file is untouched and
// no temporary file is left behind. Never throws.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) noexcept;

}  // namespace velmor::common
