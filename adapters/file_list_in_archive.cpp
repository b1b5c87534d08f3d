/*
 * Answers the engine's IInArchive questions from the adapter's TFileList. GetProperty turns one
 * TFile into a PROPVARIANT for each property ID, the kProperties table describes the properties a
 * caller can list, and GetArchiveProperty offers only the error flags. Every item query goes
 * through HasListing first, so a subclass can refuse them while its decoder is closed. Listing
 * archive-level properties and getting nested streams are refused with E_NOTIMPL.
 */
#include "adapters/file_list_in_archive.h"

#include <array>

#include "common/text_utf.h"
#include "engine/compression_archive.h"
#include "engine/prop_variant.h"

namespace velmor::adapters {

using namespace velmor::engine;

namespace {

// One row of the property table, handed out by GetPropertyInfo.
struct PropertyDescription {
  PROPID id;
  VARTYPE type;
};

constexpr std::array<PropertyDescription, 11> kProperties = {{
    {kpidPath, VT_BSTR},
    {kpidAttrib, VT_UI4},
    {kpidIsDir, VT_BOOL},
    {kpidSize, VT_UI8},
    {kpidPackSize, VT_UI8},
    {kpidCTime, VT_FILETIME},
    {kpidATime, VT_FILETIME},
    {kpidMTime, VT_FILETIME},
    {kpidComment, VT_BSTR},
    {kpidCRC, VT_UI4},
    {kpidEncrypted, VT_BOOL},
}};

void SetSigned64(PROPVARIANT* v, int64_t x) {
  v->vt = VT_I8;
  v->hVal = x;
}

}  // namespace

// The dot counts only when it comes after the last '/' or '\\': "a/b.tar.gz" gives ".gz", while
// "v1.0/readme" (dot at 2, separator at 4) and "readme" give an empty text.
std::wstring TFileListInArchive::ExtensionOf(const TFile& file) const {
  const size_t separator = file.Name.find_last_of("/\\");
  const size_t dot = file.Name.find_last_of('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
  return common::Utf8ToWide(file.Name.substr(dot));
}

HRESULT TFileListInArchive::GetNumberOfItems(uint32_t* numItems) {
  if (!HasListing()) return E_NOTIMPL;
  if (numItems) *numItems = static_cast<uint32_t>(FFileList.Count());
  return S_OK;
}

engine::CallFailure* TFileListInArchive::Failure() const {
  return FArchive ? &FArchive->LibraryCallFailure : nullptr;
}

HRESULT TFileListInArchive::GetProperty(uint32_t index, PROPID propID, PROPVARIANT* value) {
  // An exception thrown inside the lambda is caught by Guarded and kept in the record that
  // Failure() names.
  return engine::Guarded([&]() -> HRESULT {
    if (!HasListing() || index >= FFileList.Count()) return E_NOTIMPL;
    if (!value) return E_INVALIDARG;
    const TFile& file = FFileList.Items(index);
    // This is cleared only after the index and pointer checks, so a refused call leaves *value as
    // it was; each case below then overwrites it.
    value->vt = VT_EMPTY;
    switch (propID) {
      case kpidPath: SetPropString(value, common::Utf8ToWide(PathOf(file))); break;
      case kpidExtension: SetPropString(value, ExtensionOf(file)); break;
      case kpidIsDir: SetPropBool(value, file.IsDirectory()); break;
      // Both sizes go out as signed 64-bit values (VT_I8), taken straight from the int64_t fields.
      case kpidSize: SetSigned64(value, file.UnpackedSize); break;
      case kpidPackSize: SetSigned64(value, file.PackedSize); break;
      case kpidAttrib: SetPropUInt32(value, file.Attribute); break;
      case kpidCTime:
      case kpidATime:
      // All three times answer with the single modification time that the entry record holds.
      case kpidMTime: SetPropFileTime(value, static_cast<uint64_t>(file.LastModified)); break;
      case kpidEncrypted: SetPropBool(value, file.Encrypted); break;
      case kpidCRC: SetPropUInt32(value, file.CRC); break;
      case kpidMethod:
      case kpidHostOS:
      case kpidFileSystem:
      case kpidUser:
      // These answer with a single space, not an empty text.
      case kpidGroup: SetPropString(value, L" "); break;
      case kpidComment: SetPropString(value, common::Utf8ToWide(file.Comment)); break;
      default: value->vt = VT_NULL; break;
    }
    return S_OK;
  }, Failure());
}

HRESULT TFileListInArchive::GetNumberOfProperties(uint32_t* numProps) {
  if (numProps) *numProps = static_cast<uint32_t>(kProperties.size());
  return S_OK;
}

HRESULT TFileListInArchive::GetPropertyInfo(uint32_t index, BSTR*, PROPID* propID, VARTYPE* varType) {
  // Indexes from 11 up are refused; a null propID or varType is skipped.
  if (index >= kProperties.size()) return E_INVALIDARG;
  if (propID) *propID = kProperties[index].id;
  if (varType) *varType = kProperties[index].type;
  return S_OK;
}

HRESULT TFileListInArchive::GetArchiveProperty(PROPID propID, PROPVARIANT* value) {
  if (propID != kpidErrorFlags || !HasListing()) return E_NOTIMPL;
  if (!value) return E_INVALIDARG;
  SetPropUInt32(value, FErrorFlags);
  return S_OK;
}

HRESULT TFileListInArchive::GetNumberOfArchiveProperties(uint32_t*) { return E_NOTIMPL; }

HRESULT TFileListInArchive::GetArchivePropertyInfo(uint32_t, BSTR*, PROPID*, VARTYPE*) { return E_NOTIMPL; }

HRESULT TFileListInArchive::GetStream(uint32_t, ISequentialInStream** stream) {
  if (stream) *stream = nullptr;
  return E_NOTIMPL;
}

}  // namespace velmor::adapters
