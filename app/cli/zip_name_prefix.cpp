/*
 * Reads the end record and the first central directory records of a ZIP straight from the file, in
 * small reads at exact offsets, and returns the first non-folder names as UTF-8. The end record
 * gives the directory's place and size. When any of its fields is saturated, the ZIP64 end record
 * supplies the values instead. Each central record's length fields lead to the next one, and every
 * read is checked against the directory's end. Any mismatch, or any exception, gives no answer.
 */
#include "app/cli/zip_name_prefix.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "common/text_utf.h"

namespace velmor::cli {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
// The end record is 22 bytes and its comment at most 0xFFFF more, so it always lies within this
// many final bytes.
constexpr size_t kMaxTail = 22 + 0xFFFF;
constexpr size_t kCentralHeader = 46;
// Folders before the first files are skipped; a central directory that is nothing but
// folders for this long is left to the normal open.
constexpr uint64_t kMaxRecords = 50000;

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Little-endian: the bytes 01 02 03 04 read as 0x04030201.
uint32_t Le32(const unsigned char* p) { return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16); }
uint64_t Le64(const unsigned char* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

bool ReadAt(std::ifstream& in, uint64_t offset, size_t size, std::string* out) {
  out->resize(size);
  // clear() drops the end-of-file flag that a previous short read left; without it, seekg and read
  // would fail.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(out->data(), static_cast<std::streamsize>(size));
  return static_cast<size_t>(in.gcount()) == size;
}

struct RawName {
  std::string bytes;
  bool utf8 = false;
};

}  // namespace

std::optional<std::vector<std::string>> FirstZipFileNames(const std::filesystem::path& file, int limit,
                                                          const engine::NameDecoding& decoding) {
  try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const uint64_t size = std::filesystem::file_size(file, ec);
    if (ec || size < 22) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;

    const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(size, kMaxTail));
    std::string tail;
    if (!ReadAt(in, size - tailSize, tailSize, &tail)) return std::nullopt;
    const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
    // The end record: the last signature whose comment reaches exactly to the end.
    size_t end = std::string::npos;
    // Walks backward from the last offset where a 22-byte record fits; with an empty comment the
    // record sits at tailSize - 22. A signature whose comment length does not end exactly at the
    // file's end is taken as data and passed over.
    for (size_t i = tailSize - 22 + 1; i-- > 0;) {
      if (Le32(t + i) == kEndSignature && i + 22 + Le16(t + i + 20) == tailSize) {
        end = i;
        break;
      }
    }
    if (end == std::string::npos) return std::nullopt;
    const uint64_t endOffset = size - tailSize + end;
    if (Le16(t + end + 4) != 0 || Le16(t + end + 6) != 0) return std::nullopt;  // several disks
    uint64_t records = Le16(t + end + 10);
    uint64_t cdSize = Le32(t + end + 12);
    uint64_t cdOffset = Le32(t + end + 16);
    uint64_t cdEnd = endOffset;
    // A saturated count, size or offset means the real values are in the ZIP64 end record, which
    // is found through the locator 20 bytes before the end record.
    if (records == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
      if (end < 20 || Le32(t + end - 20) != kZip64LocatorSignature) return std::nullopt;
      const uint64_t zip64End = Le64(t + end - 20 + 8);
      std::string record;
      if (zip64End > size || !ReadAt(in, zip64End, 56, &record)) return std::nullopt;
      const auto* r = reinterpret_cast<const unsigned char*>(record.data());
      if (Le32(r) != kZip64EndSignature) return std::nullopt;
      records = Le64(r + 32);
      cdSize = Le64(r + 40);
      cdOffset = Le64(r + 48);
      cdEnd = zip64End;
    }
    // Data in front of the archive (a self-extractor) shifts every offset: left to the library.
    if (cdOffset > cdEnd || cdEnd - cdOffset != cdSize) return std::nullopt;

    std::vector<RawName> names;
    uint64_t at = cdOffset;
    std::string header, name;
    // Stops after all records, after kMaxRecords of them, or once limit names are collected.
    for (uint64_t n = 0; n < records && n < kMaxRecords && static_cast<int>(names.size()) < limit; ++n) {
      if (at + kCentralHeader > cdEnd || !ReadAt(in, at, kCentralHeader, &header)) return std::nullopt;
      const auto* h = reinterpret_cast<const unsigned char*>(header.data());
      if (Le32(h) != kCentralSignature) return std::nullopt;
      const uint16_t flags = Le16(h + 8);
      if (flags & (1u << 13)) return std::nullopt;  // encrypted central directory
      const uint64_t nameLength = Le16(h + 28);
      // The next record follows the 46-byte header, the name, the extra field and the comment.
      const uint64_t next = at + kCentralHeader + nameLength + Le16(h + 30) + Le16(h + 32);
      if (next > cdEnd || !ReadAt(in, at + kCentralHeader, static_cast<size_t>(nameLength), &name)) return std::nullopt;
      at = next;
      const bool folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
      if (name.empty() || folder) continue;
      // Bit 11 of the flags marks a UTF-8 name.
      names.push_back({name, (flags & (1u << 11)) != 0});
    }
    // Reaching kMaxRecords before limit names were found gives no answer, leaving the archive to
    // the normal open.
    if (static_cast<int>(names.size()) < limit && records > kMaxRecords) return std::nullopt;

    std::vector<std::string> unflagged;
    for (const RawName& n : names) {
      if (!n.utf8) unflagged.push_back(n.bytes);
    }
    // One code page is chosen for all unflagged names together, judged from those names only.
    const std::string codePage = unflagged.empty() ? std::string() : engine::ChooseCodePage(unflagged, decoding);
    std::vector<std::string> out;
    for (const RawName& n : names) {
      if (n.utf8) {
        // A flagged name that is not valid UTF-8 is passed through a conversion to UTF-16 and
        // back.
        out.push_back(common::IsValidUtf8(n.bytes) ? n.bytes : common::Utf16ToUtf8(common::Utf8ToUtf16(n.bytes)));
      } else {
        out.push_back(engine::DecodeCodePage(n.bytes, codePage));
      }
    }
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace velmor::cli
