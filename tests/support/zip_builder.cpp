/*
 * Writes a ZIP archive in one pass. Each entry's local header and data go to out, while its
 * central-directory record, holding the local header's offset, collects in central. After the loop
 * the central directory and the end record are appended. Entries are stored uncompressed with a
 * fixed timestamp, so both size fields equal the data length and the CRC covers the data itself.
 */
#include "support/zip_builder.h"

#include "support/test_support.h"

namespace velmor::test {
namespace {

// Little-endian, low byte first: 0x0800 gives the bytes 0x00, 0x08.
void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

}  // namespace

std::string BuildZip(const std::vector<ZipEntrySpec>& entries) {
  std::string out;
  std::string central;
  constexpr uint32_t kDosTime = (10u << 11) | (30u << 5);               // 10:30:00
  constexpr uint32_t kDosDate = ((2024u - 1980u) << 9) | (5u << 5) | 17u;  // 2024-05-17
  for (const auto& e : entries) {
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = Crc32(e.data);
    const uint32_t flags = e.utf8Flag ? 0x0800 : 0;
    out += "PK\x03\x04";
    Put16(out, 20);
    Put16(out, flags);
    Put16(out, 0);  // stored
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, crc);
    Put32(out, static_cast<uint32_t>(e.data.size()));
    Put32(out, static_cast<uint32_t>(e.data.size()));
    Put16(out, static_cast<uint32_t>(e.name.size()));
    Put16(out, 0);
    out += e.name;
    out += e.data;

    central += "PK\x01\x02";
    // With a Unix mode the high byte of made-by is 3. That tells readers that the top 16 bits of
    // the external attributes hold st_mode.
    Put16(central, e.unixMode ? (3u << 8) | 20u : 20u);  // made by
    Put16(central, 20);
    Put16(central, flags);
    Put16(central, 0);
    Put16(central, kDosTime);
    Put16(central, kDosDate);
    Put32(central, crc);
    Put32(central, static_cast<uint32_t>(e.data.size()));
    Put32(central, static_cast<uint32_t>(e.data.size()));
    Put16(central, static_cast<uint32_t>(e.name.size()));
    Put16(central, 0);  // extra
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    // A name ending in '/' marks a folder. The low attribute byte then gets the DOS directory bit,
    // and every other entry gets the archive bit.
    const bool dir = !e.name.empty() && e.name.back() == '/';
    Put32(central, (e.unixMode << 16) | (dir ? 0x10u : 0x20u));
    Put32(central, offset);
    central += e.name;
  }
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  out += "PK\x05\x06";
  Put16(out, 0);
  Put16(out, 0);
  // Both counts are the same, because everything sits on the single disk numbered 0.
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

}  // namespace velmor::test
