#pragma once
// The cover picture embedded in an MP3 file's ID3v2 tag (the APIC frame of versions 2.3 and
// 2.4, the PIC frame of 2.2). Pure byte parsing; the file is outside data, so every length is
// checked against what is there.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace velmor::browser {

// The largest tag read from a file; a larger one gives no picture.
inline constexpr std::uint64_t kMaxId3TagBytes = 32u * 1024 * 1024;

// The picture bytes (as stored: JPEG, PNG, ...) of the tag at the start of data: the front
// cover (picture type 3) when there is one, else the first picture. nullopt when data starts
// with no ID3v2 tag, the tag holds no picture, or the tag is malformed.
std::optional<std::string> Id3CoverPicture(std::span<const unsigned char> data);

// Id3CoverPicture of the tag at the start of a file (at most kMaxId3TagBytes of it are read).
std::optional<std::string> Id3CoverPictureOfFile(const std::filesystem::path& file);

}  // namespace velmor::browser
