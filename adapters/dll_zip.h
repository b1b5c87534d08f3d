#pragma once
// The DLL-format table: one row per decoder library that loaded, answered through the same
// three queries as 7-Zip's format library (number of formats, handler properties, create a
// reader). The format classes of jcl_compression_ex.h find their reader here by class
// identifier.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/com_ptr.h"
#include "engine/sevenzip_interfaces.h"

namespace velmor::engine {
class TJclCompressionArchive;
}

namespace velmor::adapters {

using engine::GUID;
using engine::HRESULT;
using engine::PROPID;
using engine::PROPVARIANT;

// Creates the adapter for one archive object (the object it reads the password, the
// destination and volume 0's file name from). Null when the decoder cannot serve it.
using TCreateInArchiveFunc = engine::ComPtr<engine::IInArchive> (*)(engine::TJclCompressionArchive& archive);
// Creates a writer; no row has one.
using TCreateOutArchiveFunc = engine::ComPtr<engine::IOutArchive> (*)();

// One row. The texts are static literals: the table owns nothing.
struct TDllArcInfo {
  const wchar_t* Name = nullptr;    // display name of the format
  const wchar_t* Ext = nullptr;     // extension masks, ";"-separated
  const wchar_t* AddExt = nullptr;  // additional extension; null in every row
  GUID ClassID{};                   // key of CreateObject
  std::basic_string_view<uint8_t> Signature;  // leading bytes; empty in every row
  bool KeepName = true;
  TCreateInArchiveFunc CreateInArchive = nullptr;
  TCreateOutArchiveFunc CreateOutArchive = nullptr;
};

class TDllFormatTable {
 public:
  static constexpr size_t kCapacity = 101;

  // Copies the row into the next free slot. A row whose class identifier is already present
  // is not added again (registration may run more than once), and a full table takes no
  // more rows; false in both cases.
  bool RegisterDllFormat(const TDllArcInfo& row);

  // The row count; always S_OK.
  HRESULT GetNumberOfFormats(uint32_t* count) const;
  // A handler property of one row, numbered as 7-Zip numbers them. An index at or beyond the
  // count answers E_NOTIMPL and leaves *value untouched; otherwise *value starts as VT_NULL.
  HRESULT GetHandlerProperty2(uint32_t index, PROPID propID, PROPVARIANT* value) const;
  // The reader of the first row with this class identifier, created for the archive object;
  // E_NOINTERFACE when no row has it (or its factory yields nothing).
  HRESULT CreateObject(const GUID& classID, engine::TJclCompressionArchive& archive, engine::IInArchive** reader) const;

  // A copy of the row with this class identifier; false when there is none.
  bool FindRow(const GUID& classID, TDllArcInfo* row) const;

 private:
  mutable std::mutex mutex_;
  std::array<TDllArcInfo, kCapacity> rows_{};
  size_t count_ = 0;
};

// The process-wide table that start-up fills.
TDllFormatTable& DllFormats();

// The queries on the process-wide table.
bool RegisterDllFormat(const TDllArcInfo& row);
HRESULT GetNumberOfFormats(uint32_t* count);
HRESULT GetHandlerProperty2(uint32_t index, PROPID propID, PROPVARIANT* value);
HRESULT CreateObject(const GUID& classID, engine::TJclCompressionArchive& archive, engine::IInArchive** reader);

// "{23170F69-40C1-278A-1000-000220010000}", the registry text form of a class identifier.
std::string GuidToString(const GUID& id);

}  // namespace velmor::adapters
