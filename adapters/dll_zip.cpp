/*
 * Keeps the decoder rows in a fixed-size, mutex-guarded table and forwards the free functions to
 * its one process-wide instance. Rows are only ever appended, so an index below the count keeps
 * naming the same row. Each query copies the row it needs under the lock and builds its answer
 * after releasing it. Property allocation and the reader factory therefore run without the mutex
 * held.
 */
#include "adapters/dll_zip.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "engine/com_guard.h"
#include "engine/prop_variant.h"

namespace velmor::adapters {

using namespace velmor::engine;

bool TDllFormatTable::RegisterDllFormat(const TDllArcInfo& row) {
  // The scan, the capacity check and the append share one lock, so two concurrent registrations of
  // one class identifier cannot both pass the scan.
  const std::lock_guard lock(mutex_);
  for (size_t i = 0; i < count_; ++i) {
    if (rows_[i].ClassID == row.ClassID) return false;
  }
  if (count_ == kCapacity) return false;
  rows_[count_++] = row;
  return true;
}

HRESULT TDllFormatTable::GetNumberOfFormats(uint32_t* count) const {
  return Guarded([&] {
    const std::lock_guard lock(mutex_);
    // A null count pointer is accepted and still answers S_OK.
    if (count) *count = static_cast<uint32_t>(count_);
    return S_OK;
  });
}

HRESULT TDllFormatTable::GetHandlerProperty2(uint32_t index, PROPID propID, PROPVARIANT* value) const {
  if (!value) return E_INVALIDARG;
  const HRESULT hr = Guarded([&]() -> HRESULT {
    TDllArcInfo row;
    {
      const std::lock_guard lock(mutex_);
      // Returning here, before value->vt is set, is what leaves *value untouched for an
      // out-of-range index.
      if (index >= count_) return E_NOTIMPL;
      row = rows_[index];
    }
    value->vt = VT_NULL;
    switch (propID) {
      case handler_prop::kName:
        SetPropString(value, row.Name ? row.Name : L"");
        return S_OK;
      case handler_prop::kClassID:
        value->vt = VT_BSTR;
        // The class identifier is returned as a BSTR holding its 16 raw bytes, not as text.
        value->bstrVal = AllocBstrBytes(&row.ClassID, sizeof(GUID));
        return S_OK;
      case handler_prop::kExtension:
        if (!row.Ext) return E_NOTIMPL;
        SetPropString(value, row.Ext);
        return S_OK;
      case handler_prop::kAddExtension:
        if (!row.AddExt) return E_NOTIMPL;
        SetPropString(value, row.AddExt);
        return S_OK;
      case handler_prop::kUpdate:
        // A row without a writer factory reports false without calling anything.
        SetPropBool(value, row.CreateOutArchive && row.CreateOutArchive());
        return S_OK;
      case handler_prop::kKeepName:
        SetPropBool(value, row.KeepName);
        return S_OK;
      case handler_prop::kSignature:
        value->vt = VT_BSTR;
        value->bstrVal = AllocBstrBytes(row.Signature.data(), static_cast<uint32_t>(row.Signature.size()));
        return S_OK;
      default:
        return E_NOTIMPL;
    }
  });
  if (hr != S_OK && hr != E_NOTIMPL) value->vt = VT_NULL;  // memory ran out while filling it
  return hr;
}

bool TDllFormatTable::FindRow(const GUID& classID, TDllArcInfo* row) const {
  const std::lock_guard lock(mutex_);
  for (size_t i = 0; i < count_; ++i) {
    if (rows_[i].ClassID == classID) {
      if (row) *row = rows_[i];
      return true;
    }
  }
  return false;
}

HRESULT TDllFormatTable::CreateObject(const GUID& classID, TJclCompressionArchive& archive, IInArchive** reader) const {
  // *reader is cleared first, so every failure before Detach leaves the caller a null pointer.
  if (!reader) return E_INVALIDARG;
  *reader = nullptr;
  TDllArcInfo row;
  return Guarded([&] {
    if (!FindRow(classID, &row) || !row.CreateInArchive) return E_NOINTERFACE;
    ComPtr<IInArchive> created = row.CreateInArchive(archive);
    if (!created) return E_NOINTERFACE;
    *reader = created.Detach();
    return S_OK;
  });
}

// A function-local static, built on first use and kept until the process ends.
TDllFormatTable& DllFormats() {
  static TDllFormatTable table;
  return table;
}

bool RegisterDllFormat(const TDllArcInfo& row) { return DllFormats().RegisterDllFormat(row); }
HRESULT GetNumberOfFormats(uint32_t* count) { return DllFormats().GetNumberOfFormats(count); }
HRESULT GetHandlerProperty2(uint32_t index, PROPID propID, PROPVARIANT* value) {
  return DllFormats().GetHandlerProperty2(index, propID, value);
}
HRESULT CreateObject(const GUID& classID, TJclCompressionArchive& archive, IInArchive** reader) {
  return DllFormats().CreateObject(classID, archive, reader);
}

std::string GuidToString(const GUID& id) {
  char text[40];
  // Uppercase hex in field order: Data4's first two bytes form the fourth group and the other six
  // the fifth. The 38 characters plus the terminator fit the 40-byte buffer.
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.Data1, id.Data2, id.Data3,
                id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

}  // namespace velmor::adapters
