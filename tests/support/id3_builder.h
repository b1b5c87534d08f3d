#pragma once
// ID3v2 tags made at test time: a header and frames, as an MP3 file starts.
#include <cstdint>
#include <string>

namespace velmor::test {

// An ID3v2 header of version major (2, 3 or 4) with flags, over frames of the given bytes.
std::string Id3Tag(int major, const std::string& frames, unsigned char flags = 0);

// A frame of version 3 (plain size) or 4 (sync-safe size); formatFlags is the second flag byte.
std::string Id3Frame(int major, const std::string& id, const std::string& body, unsigned char formatFlags = 0);

// An APIC body: Latin-1 encoding, the MIME type, the picture type, a description, the data.
std::string ApicBody(const std::string& mime, unsigned char pictureType, const std::string& description,
                     const std::string& data);

}  // namespace velmor::test
