/*
 * Turns the bytes of an ACE volume into header structures. ReadRawHeader reads a 4-byte prefix,
 * loads the body whose size that prefix states and checks its 16-bit CRC. The Parse functions then
 * walk the body with BodyReader, which throws AceError(Damaged) on any field that would run past
 * the body's end. FindMainHeader scans the start of a volume for the signature, tries each hit as
 * a header that starts seven bytes earlier, and returns the first one that parses as a main
 * header. Each parser first skips the three type and flag bytes that RawHeader already holds.
 */
#include "decoders/ace/archive_headers.h"

#include <algorithm>
#include <cstring>

#include "decoders/ace/ace_crc.h"
#include "decoders/ace/ace_error.h"

namespace velmor::ace {
namespace {

constexpr char kMagic[] = "**ACE**";
constexpr size_t kMagicSize = 7;

// Bounds-checked little-endian reading of a header body.
class BodyReader {
 public:
  explicit BodyReader(std::span<const uint8_t> body) : body_(body) {}
  size_t position() const { return pos_; }
  size_t remaining() const { return body_.size() - pos_; }
  uint8_t U8() { return Take(1)[0]; }
  uint16_t U16() {
    const auto b = Take(2);
    // The bytes are promoted to int before the shift, so no bits are lost before the cast; bytes
    // 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  uint32_t U32() {
    const auto b = Take(4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
  }
  uint64_t U64() {
    // The low word is read into its own variable first because the order in which operands of one
    // expression are evaluated is unspecified.
    const uint64_t low = U32();
    return low | (static_cast<uint64_t>(U32()) << 32);
  }
  // The check is against what is left, so pos_ never passes the body's end. With a 5-byte body,
  // Take(2) succeeds twice and the third call throws.
  std::span<const uint8_t> Take(size_t n) {
    if (n > remaining()) ThrowDamaged("header field runs past the header's end");
    const auto part = body_.subspan(pos_, n);
    pos_ += n;
    return part;
  }

 private:
  std::span<const uint8_t> body_;
  size_t pos_ = 0;
};

// A 16-bit length followed by that many bytes. The result is at most 65535 bytes and is further
// bounded by the body.
std::vector<uint8_t> TakeSizedBlock(BodyReader& in) {
  const uint16_t size = in.U16();
  const auto bytes = in.Take(size);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

RawHeader ReadRawHeader(const VolumeData& volume, uint64_t offset) {
  uint8_t prefix[4];
  if (volume.ReadAt(offset, prefix) != sizeof prefix) throw AceError(AceFailure::Truncated, "archive ends inside a header");
  // The stored CRC covers only the body, not these four prefix bytes.
  const uint16_t storedCrc = static_cast<uint16_t>(prefix[0] | (prefix[1] << 8));
  const uint16_t size = static_cast<uint16_t>(prefix[2] | (prefix[3] << 8));
  // Three bytes is the least that holds the type byte and the two flag bytes read below.
  if (size < 3) ThrowDamaged("header too small");
  RawHeader raw;
  raw.body.resize(size);
  if (volume.ReadAt(offset + 4, raw.body) != size) throw AceError(AceFailure::Truncated, "archive ends inside a header");
  // The CRC runs over the whole body, type and flags included, and only its low 16 bits are
  // compared.
  if ((AceCrc32(raw.body) & 0xFFFFu) != storedCrc) ThrowDamaged("header CRC mismatch");
  raw.type = raw.body[0];
  raw.flags = static_cast<uint16_t>(raw.body[1] | (raw.body[2] << 8));
  // A 30-byte body whose prefix is at offset 100 ends at 134.
  raw.end = offset + 4 + size;
  return raw;
}

MainHeader ParseMainHeader(const RawHeader& raw) {
  if (raw.type != static_cast<uint8_t>(HeaderType::Main)) ThrowDamaged("not a main header");
  BodyReader in(raw.body);
  in.Take(3);
  MainHeader main;
  main.flags = raw.flags;
  if (std::memcmp(in.Take(kMagicSize).data(), kMagic, kMagicSize) != 0) ThrowDamaged("main header without signature");
  main.versionExtract = in.U8();
  main.versionCreated = in.U8();
  main.host = in.U8();
  main.volumeNumber = in.U8();
  main.time = in.U32();
  // The eight bytes after the time are skipped without being interpreted.
  in.Take(8);
  // The advert length byte is present even when the advert flag is clear.
  if (in.remaining() > 0) {
    const uint8_t advertSize = in.U8();
    const auto advert = in.Take(advertSize);
    main.advert.assign(advert.begin(), advert.end());
  }
  // The comment block follows the advert, so the advert must be consumed first.
  if (main.flags & header_flag::kComment) main.packedComment = TakeSizedBlock(in);
  main.end = raw.end;
  return main;
}

FileHeader ParseFileHeader(const RawHeader& raw) {
  const bool wide = raw.type == static_cast<uint8_t>(HeaderType::File64);
  if (!wide && raw.type != static_cast<uint8_t>(HeaderType::File32)) ThrowDamaged("not a file header");
  // The packed size is part of every file header, whether the flag says so or not
  // (archives made by other tools leave the flag clear for empty files).
  if (wide != ((raw.flags & header_flag::k64Bit) != 0)) ThrowDamaged("file header size width does not match its type");
  BodyReader in(raw.body);
  in.Take(3);
  FileHeader file;
  file.flags = raw.flags;
  // wide selects 64-bit packed and original sizes, which moves every later field, the name
  // included, 8 bytes further in.
  file.packedSize = wide ? in.U64() : in.U32();
  file.originalSize = wide ? in.U64() : in.U32();
  file.time = in.U32();
  file.attributes = in.U32();
  file.crc = in.U32();
  file.method = in.U8();
  file.quality = in.U8();
  file.params = in.U16();
  in.U16();  // reserved
  const uint16_t nameSize = in.U16();
  const auto name = in.Take(nameSize);
  file.rawName.assign(name.begin(), name.end());
  if (file.flags & header_flag::kComment) file.packedComment = TakeSizedBlock(in);
  // Packed data begins right after the header, so its offset is the header's end.
  file.dataOffset = raw.end;
  return file;
}

uint64_t ParseAddSize(const RawHeader& raw) {
  if (!(raw.flags & header_flag::kAddSize)) return 0;
  BodyReader in(raw.body);
  in.Take(3);
  // The size is read right after type and flags, and its width follows k64Bit.
  return (raw.flags & header_flag::k64Bit) ? in.U64() : in.U32();
}

std::optional<MainHeader> FindMainHeader(const VolumeData& volume, uint64_t searchLimit) {
  constexpr size_t kWindow = 64 * 1024;
  std::vector<uint8_t> buffer(kWindow + kMagicSize);
  // The scan reads searchLimit + 14 bytes, so headers starting at offsets 0 through searchLimit
  // can match. With searchLimit 7, 21 bytes are read and a header at 0 through 7 is accepted.
  const uint64_t end = std::min<uint64_t>(volume.Size(), searchLimit + kMagicSize + 7);
  // Each candidate costs a CRC over up to 64 KiB; a hostile file full of signatures must
  // not turn the search into minutes of work.
  constexpr int kMaxCandidates = 256;
  int candidates = 0;
  for (uint64_t base = 0; base < end; base += kWindow) {
    // The buffer is 7 bytes longer than the step, so consecutive windows overlap and a signature
    // that crosses a window boundary is still seen.
    const size_t got = volume.ReadAt(base, std::span(buffer).first(std::min<uint64_t>(buffer.size(), end - base)));
    for (size_t i = 0; i + kMagicSize <= got; ++i) {
      if (std::memcmp(buffer.data() + i, kMagic, kMagicSize) != 0) continue;
      const uint64_t magicAt = base + i;
      // A signature fewer than 7 bytes in has no room for the prefix, type and flags before it.
      if (magicAt < 7) continue;
      if (++candidates > kMaxCandidates) return std::nullopt;
      try {
        const RawHeader raw = ReadRawHeader(volume, magicAt - 7);
        // A header that passes its CRC but has another type is skipped, and the search goes on.
        if (raw.type == static_cast<uint8_t>(HeaderType::Main)) return ParseMainHeader(raw);
      } catch (const AceError&) {
        // not a header after all; keep searching
      }
    }
  }
  return std::nullopt;
}

}  // namespace velmor::ace
