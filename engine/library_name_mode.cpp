/*
 * Finds out, once per process, which of the two name mappings the loaded 7z.so uses. It lets the
 * library's ZIP reader open a tiny archive built in memory and looks at the one name that reader
 * reports. MemoryStream serves that archive as an IInStream, Put16 and Put32 append little-endian
 * fields, and ProbeZip assembles the archive from them.
 */
#include "engine/library_name_mode.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/com_object.h"
#include "engine/file_streams.h"
#include "engine/format_registry.h"
#include "engine/prop_variant.h"
#include "engine/sevenzip_library.h"

namespace velmor::engine {
namespace {

class MemoryStream final : public ComObject<MemoryStream, IInStream> {
 public:
  explicit MemoryStream(std::string data) : data_(std::move(data)) {}
  HRESULT Read(void* data, uint32_t size, uint32_t* processed) override {
    return Guarded([&] {
      // Reading at or past the end returns zero bytes with S_OK rather than failing.
      const size_t n = pos_ < data_.size() ? std::min<size_t>(size, data_.size() - pos_) : 0;
      std::memcpy(data, data_.data() + pos_, n);
      pos_ += n;
      if (processed) *processed = static_cast<uint32_t>(n);
      return S_OK;
    });
  }
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) override {
    return Guarded([&]() -> HRESULT {
      uint64_t target;
      // When SeekTarget rejects the target, the position stays where it was.
      if (!SeekTarget(offset, origin, pos_, data_.size(), &target)) return E_INVALIDARG;
      pos_ = static_cast<size_t>(target);
      if (newPosition) *newPosition = pos_;
      return S_OK;
    });
  }

 private:
  friend class ComObject<MemoryStream, IInStream>;
  ~MemoryStream() override = default;
  std::string data_;
  size_t pos_ = 0;
};

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// An empty stored entry named with the single byte 0xB0 (not UTF-8), without the UTF-8 flag.
std::string ProbeZip() {
  const std::string name = "\xB0";
  std::string z = "PK\x03\x04";
  Put16(z, 10); Put16(z, 0); Put16(z, 0); Put32(z, 0); Put32(z, 0); Put32(z, 0); Put32(z, 0);
  Put16(z, 1); Put16(z, 0);
  z += name;
  // The central record's offset is where the local part ends, and its size is measured once it is
  // written, so both values in the end record follow the actual layout.
  const uint32_t central = static_cast<uint32_t>(z.size());
  z += "PK\x01\x02";
  Put16(z, 10); Put16(z, 10); Put16(z, 0); Put16(z, 0); Put32(z, 0); Put32(z, 0); Put32(z, 0); Put32(z, 0);
  Put16(z, 1); Put16(z, 0); Put16(z, 0); Put16(z, 0); Put16(z, 0); Put32(z, 0); Put32(z, 0);
  z += name;
  const uint32_t centralSize = static_cast<uint32_t>(z.size()) - central;
  z += "PK\x05\x06";
  Put16(z, 0); Put16(z, 0); Put16(z, 1); Put16(z, 1); Put32(z, centralSize); Put32(z, central); Put16(z, 0);
  return z;
}

}  // namespace

LegacyNameMode LibraryLegacyNameMode(const SevenZipLibrary* library) {
  static std::once_flag once;
  // Stays the answer when any probing step below fails, including when the library is null.
  static LegacyNameMode mode = LegacyNameMode::BytesAsCodePoints;
  // Only the first call probes, so a library passed on a later call is ignored and that call
  // returns the cached mode.
  std::call_once(once, [library] {
    if (!library) return;
    const auto registry = TJclCompressionArchiveFormats::FromLibrary(library);
    const auto* zip = registry->FindByName("zip");
    if (!zip) return;
    auto reader = library->Create<IInArchive>(zip->ClassID, IID_IInArchive);
    if (!reader) return;
    auto stream = MakeCom<MemoryStream>(ProbeZip());
    const uint64_t maxCheck = 0;
    if (reader->Open(stream.Get(), &maxCheck, nullptr) != S_OK) return;
    PropVariant v;
    if (reader->GetProperty(0, kpidPath, v.Receive()) == S_OK) {
      const auto name = v.AsWide();
      // Byte 0xB0 is not valid UTF-8, so under the escaping mapping it arrives as U+EF00 + 0xB0 =
      // U+EFB0; any other result keeps BytesAsCodePoints.
      if (name && name->size() == 1 && static_cast<uint32_t>((*name)[0]) == 0xEFB0) mode = LegacyNameMode::Utf8WithEscapes;
    }
    reader->Close();
  });
  return mode;
}

}  // namespace velmor::engine
