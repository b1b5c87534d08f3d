#pragma once
// Judging the output path the caller chose for an entry, before anything is written.
#include <filesystem>
#include <string_view>

#include <optional>

#include "common/extraction_root.h"

namespace velmor::egg {

// Answers the output path to write, with its folder (or, for a folder entry, itself)
// created through the extraction root of its destination, set into `extraction`, which
// remembers the folders it made so that a failing entry can take them away again. Throws DecodeError(UnsafeName) when the entry's stored name is absolute,
// climbs with "..", holds a control character or is empty (nothing left once "." parts
// are dropped), when the output path holds "..", or when a folder on the way below the
// destination is a symbolic link; the destination is the output path with the entry's own
// path taken off its end. DecodeError(Io) when a folder cannot be created (what was made
// for it is removed first).
std::filesystem::path PrepareOutputPath(std::string_view storedName, std::string_view outputPath, bool isDirectory,
                                        std::optional<common::ExtractionRoot>& extraction);

}  // namespace velmor::egg
