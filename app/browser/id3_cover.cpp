/*
 * Finds the cover picture in an ID3v2 tag. Id3CoverPictureOfFile reads the tag header, checks it,
 * and reads at most kMaxId3TagBytes of the tag. Id3CoverPicture checks the header, undoes
 * whole-tag unsynchronisation for 2.2 and 2.3, skips any extended header, and then walks the
 * frames, bounding every frame size by the bytes that are left. Picture frames that are compressed
 * or encrypted are skipped. For 2.4, a frame's data-length prefix and its own unsynchronisation
 * are removed, and then ParsePictureFrame splits off the picture bytes.
 */
#include "app/browser/id3_cover.h"

#include <fstream>
#include <vector>

namespace velmor::browser {

namespace {

// A tag header has "ID3", a version byte, a revision byte, the flags at byte 5, and a four-byte
// sync-safe size at bytes 6 to 9.
constexpr std::size_t kHeaderBytes = 10;
constexpr unsigned char kFlagUnsynchronised = 0x80;
constexpr unsigned char kFlagExtendedHeader = 0x40;
// Frame format flags of version 2.4.
constexpr unsigned char kFrameUnsynchronised = 0x02;
constexpr unsigned char kFrameDataLength = 0x01;
constexpr unsigned char kFrameCompressedOrEncrypted = 0x0C;  // 2.4: compression 0x08, encryption 0x04
constexpr unsigned char kFrameCompressedOrEncrypted23 = 0xC0;  // 2.3: compression 0x80, encryption 0x40
constexpr unsigned char kFrontCover = 3;

// Four 7-bit bytes; nullopt when a byte has its top bit set.
std::optional<std::uint32_t> SyncSafe(const unsigned char* p) {
  // Each byte gives seven bits: 00 00 02 01 gives (2 << 7) | 1 = 257.
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] & 0x80) return std::nullopt;
    value = (value << 7) | p[i];
  }
  return value;
}

std::uint32_t BigEndian(const unsigned char* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

// Undoes unsynchronisation: every 0xFF 0x00 becomes 0xFF.
std::vector<unsigned char> Resynchronised(std::span<const unsigned char> data) {
  std::vector<unsigned char> out;
  // The output is never longer than the input, so one reservation is enough.
  out.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    out.push_back(data[i]);
    // The zero byte after 0xFF is skipped: FF 00 E0 becomes FF E0.
    if (data[i] == 0xFF && i + 1 < data.size() && data[i + 1] == 0x00) ++i;
  }
  return out;
}

// Skips a text ended by its terminator (one zero byte, or two aligned ones for UTF-16);
// the position after it, or nullopt when the text runs to the end.
std::optional<std::size_t> SkipTerminated(std::span<const unsigned char> body, std::size_t at, bool wide) {
  if (!wide) {
    for (std::size_t i = at; i < body.size(); ++i) {
      if (body[i] == 0) return i + 1;
    }
    return std::nullopt;
  }
  // The UTF-16 search steps by two from at, so a zero pair that straddles two characters is not
  // taken as the terminator.
  for (std::size_t i = at; i + 1 < body.size(); i += 2) {
    if (body[i] == 0 && body[i + 1] == 0) return i + 2;
  }
  return std::nullopt;
}

struct Picture {
  unsigned char type = 0;
  std::span<const unsigned char> bytes;
};

// An APIC (or, oldFrame, PIC) body: encoding, MIME type (or three-letter format), picture type,
// description, picture data.
std::optional<Picture> ParsePictureFrame(std::span<const unsigned char> body, bool oldFrame) {
  if (body.empty()) return std::nullopt;
  const unsigned char encoding = body[0];
  if (encoding > 3) return std::nullopt;
  // Encodings 1 and 2 are UTF-16, with two-byte terminators; 0 and 3 end their text with one zero
  // byte.
  const bool wide = encoding == 1 || encoding == 2;
  std::size_t at = 1;
  if (oldFrame) {
    // PIC stores a fixed three-byte image format where APIC has a terminated MIME type.
    at += 3;
  } else {
    const auto afterMime = SkipTerminated(body, at, false);
    if (!afterMime) return std::nullopt;
    at = *afterMime;
  }
  if (at >= body.size()) return std::nullopt;
  Picture picture;
  picture.type = body[at++];
  const auto afterDescription = SkipTerminated(body, at, wide);
  // At least one picture byte must follow the description.
  if (!afterDescription || *afterDescription >= body.size()) return std::nullopt;
  picture.bytes = body.subspan(*afterDescription);
  return picture;
}

}  // namespace

std::optional<std::string> Id3CoverPicture(std::span<const unsigned char> data) {
  if (data.size() < kHeaderBytes || data[0] != 'I' || data[1] != 'D' || data[2] != '3') return std::nullopt;
  const unsigned char version = data[3];
  const unsigned char flags = data[5];
  if (version < 2 || version > 4) return std::nullopt;
  const auto tagSize = SyncSafe(&data[6]);
  // The size check runs first, so data.size() - kHeaderBytes cannot underflow.
  if (!tagSize || *tagSize > data.size() - kHeaderBytes) return std::nullopt;
  std::span<const unsigned char> tag = data.subspan(kHeaderBytes, *tagSize);
  // Versions 2.2 and 2.3 unsynchronise the whole tag; 2.4 each frame on its own.
  std::vector<unsigned char> whole;
  if (version < 4 && (flags & kFlagUnsynchronised)) {
    whole = Resynchronised(tag);
    // whole owns the resynchronised bytes, and tag views them for the rest of the function.
    tag = whole;
  }

  std::size_t at = 0;
  if (flags & kFlagExtendedHeader) {
    if (version == 2) return std::nullopt;  // 2.2 used this bit for compression
    if (tag.size() < 4) return std::nullopt;
    // In 2.3 the extended header size leaves out its own four size bytes, hence the + 4; the 2.4
    // sync-safe size counts them.
    const std::optional<std::uint32_t> extended = version == 4 ? SyncSafe(&tag[0]) : BigEndian(&tag[0], 4) + 4;
    if (!extended || *extended > tag.size()) return std::nullopt;
    at = *extended;
  }

  const std::size_t idBytes = version == 2 ? 3 : 4;
  const std::size_t frameHeaderBytes = version == 2 ? 6 : 10;
  std::optional<std::string> first;
  // The loop runs while a whole frame header fits. A zero first byte marks the start of padding.
  while (at + frameHeaderBytes <= tag.size()) {
    const unsigned char* header = &tag[at];
    if (header[0] == 0) break;  // padding
    std::uint32_t size = 0;
    // A 2.2 frame header is a three-byte ID and a three-byte size. In 2.3 it is a four-byte ID, a
    // four-byte big-endian size and two flag bytes; 2.4 is the same but with a sync-safe size.
    if (version == 2) {
      size = BigEndian(header + 3, 3);
    } else if (version == 3) {
      size = BigEndian(header + 4, 4);
    } else {
      const auto safe = SyncSafe(header + 4);
      // A bad frame size ends the walk, keeping any picture already found.
      if (!safe) return first;
      size = *safe;
    }
    const std::size_t bodyStart = at + frameHeaderBytes;
    // The loop condition keeps bodyStart at or below tag.size(), so this subtraction cannot
    // underflow.
    if (size > tag.size() - bodyStart) return first;
    std::span<const unsigned char> body = tag.subspan(bodyStart, size);
    // at moves on before the checks, so every continue below goes on to the next frame.
    at = bodyStart + size;

    const std::string id(reinterpret_cast<const char*>(header), idBytes);
    const bool picture = version == 2 ? id == "PIC" : id == "APIC";
    if (!picture) continue;
    std::vector<unsigned char> frameBytes;
    // header[9] is the second flag byte, which holds the format flags.
    if (version == 3 && (header[9] & kFrameCompressedOrEncrypted23)) continue;
    if (version == 4) {
      const unsigned char format = header[9];
      if (format & kFrameCompressedOrEncrypted) continue;
      if (format & kFrameDataLength) {
        if (body.size() < 4) continue;
        // The data-length indicator is four bytes in front of the frame data.
        body = body.subspan(4);
      }
      if (format & kFrameUnsynchronised) {
        frameBytes = Resynchronised(body);
        body = frameBytes;
      }
    }
    const auto parsed = ParsePictureFrame(body, version == 2);
    if (!parsed) continue;
    std::string bytes(reinterpret_cast<const char*>(parsed->bytes.data()), parsed->bytes.size());
    // A front cover returns at once; otherwise the first parsed picture is kept.
    if (parsed->type == kFrontCover) return bytes;
    if (!first) first = std::move(bytes);
  }
  return first;
}

std::optional<std::string> Id3CoverPictureOfFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  unsigned char header[kHeaderBytes];
  // A file shorter than ten bytes fails here.
  if (!in.read(reinterpret_cast<char*>(header), kHeaderBytes)) return std::nullopt;
  if (header[0] != 'I' || header[1] != 'D' || header[2] != '3') return std::nullopt;
  const auto tagSize = SyncSafe(&header[6]);
  if (!tagSize || *tagSize > kMaxId3TagBytes) return std::nullopt;
  std::vector<unsigned char> data(kHeaderBytes + *tagSize);
  std::copy(std::begin(header), std::end(header), data.begin());
  // A short read is allowed: gcount trims the data to the bytes read, and Id3CoverPicture then
  // rejects a tag whose stated size exceeds them.
  in.read(reinterpret_cast<char*>(data.data() + kHeaderBytes), static_cast<std::streamsize>(*tagSize));
  data.resize(kHeaderBytes + static_cast<std::size_t>(in.gcount()));
  return Id3CoverPicture(data);
}

}  // namespace velmor::browser
