#pragma once
// The first file names of a ZIP read straight from its central directory, without opening the
// whole archive: the menu's preview needs six names, and a ZIP of 100,000 entries takes the
// format library most of a second to open. Only the central directory's first records are read,
// each length checked against the file; anything unusual (several disks, data in front of the
// archive, an encrypted central directory, a record that does not fit) answers nothing, and the
// caller opens the archive the normal way.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/legacy_names.h"

namespace velmor::cli {

// The stored paths (UTF-8; names without the UTF-8 flag decoded as `decoding` says, judged by
// the names read) of the first `limit` entries that are not folders, in archive order.
std::optional<std::vector<std::string>> FirstZipFileNames(const std::filesystem::path& file, int limit,
                                                          const engine::NameDecoding& decoding);

}  // namespace velmor::cli
