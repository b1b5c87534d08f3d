/*
 * Builds ID3v2 bytes. Id3Tag writes the 10-byte header, whose size field counts only the frames.
 * Id3Frame writes one frame in the layout of the given version, and ApicBody makes the body of an
 * APIC frame to pass to Id3Frame.
 */
#include "support/id3_builder.h"

namespace velmor::test {

namespace {

// Seven bits per byte, most significant first, so no byte has its top bit set: 200 gives the bytes
// 0, 0, 1, 72. Bits above the 28th are dropped.
std::string SyncSafe(std::uint32_t value) {
  std::string out(4, '\0');
  for (int i = 3; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0x7F);
    value >>= 7;
  }
  return out;
}

std::string BigEndian(std::uint32_t value, int bytes) {
  std::string out(static_cast<std::size_t>(bytes), '\0');
  for (int i = bytes - 1; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
  return out;
}

}  // namespace

std::string Id3Tag(int major, const std::string& frames, unsigned char flags) {
  std::string tag = "ID3";
  tag += static_cast<char>(major);
  tag += '\0';
  tag += static_cast<char>(flags);
  tag += SyncSafe(static_cast<std::uint32_t>(frames.size()));
  return tag + frames;
}

std::string Id3Frame(int major, const std::string& id, const std::string& body, unsigned char formatFlags) {
  const auto size = static_cast<std::uint32_t>(body.size());
  // Version 2 frames have a 3-byte size and no flag bytes. In later versions the first flag byte
  // is always zero.
  if (major == 2) return id + BigEndian(size, 3) + body;
  std::string frame = id + (major == 4 ? SyncSafe(size) : BigEndian(size, 4));
  frame += '\0';
  frame += static_cast<char>(formatFlags);
  return frame + body;
}

std::string ApicBody(const std::string& mime, unsigned char pictureType, const std::string& description,
                     const std::string& data) {
  std::string body(1, '\0');
  body += mime;
  body += '\0';
  body += static_cast<char>(pictureType);
  body += description;
  body += '\0';
  return body + data;
}

}  // namespace velmor::test
