/*
 * Implements BSTR storage with malloc, plus the PropVariant accessors and setters. A BSTR points
 * just past a 4-byte byte count, and its text ends with one zero wchar_t. So the allocation,
 * length and free functions all move the pointer by that prefix. The PropVariant getters return
 * nullopt whenever the stored type does not fit the request.
 */
#include "engine/prop_variant.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/text_utf.h"

namespace velmor::engine {

BSTR AllocBstrBytes(const void* bytes, uint32_t byteLength) {
  // With 4-byte wchar_t, AllocBstr(L"ab") stores 8 as the length and takes 4 + 8 + 4 = 16 bytes.
  auto* block = static_cast<uint8_t*>(std::malloc(sizeof(uint32_t) + byteLength + sizeof(wchar_t)));
  // A failed allocation throws, as new does, instead of returning null.
  if (!block) throw std::bad_alloc();
  std::memcpy(block, &byteLength, sizeof(uint32_t));
  if (byteLength) std::memcpy(block + sizeof(uint32_t), bytes, byteLength);
  std::memset(block + sizeof(uint32_t) + byteLength, 0, sizeof(wchar_t));
  return reinterpret_cast<BSTR>(block + sizeof(uint32_t));
}

BSTR AllocBstr(std::wstring_view text) {
  return AllocBstrBytes(text.data(), static_cast<uint32_t>(text.size() * sizeof(wchar_t)));
}

void FreeBstr(BSTR b) {
  // Must be given a pointer from AllocBstrBytes, because it frees from the start of the length
  // prefix.
  if (b) std::free(reinterpret_cast<uint8_t*>(b) - sizeof(uint32_t));
}

uint32_t BstrByteLength(BSTR b) {
  if (!b) return 0;
  uint32_t len;
  std::memcpy(&len, reinterpret_cast<uint8_t*>(b) - sizeof(uint32_t), sizeof(uint32_t));
  return len;
}

void PropVariant::Clear() {
  if (v_.vt == VT_BSTR) FreeBstr(v_.bstrVal);
  v_.vt = VT_EMPTY;
  // Only a BSTR owns memory; zeroing uhVal also clears the smaller members that share its storage.
  v_.uhVal = 0;
}

std::optional<std::wstring> PropVariant::AsWide() const {
  if (v_.vt != VT_BSTR) return std::nullopt;
  if (!v_.bstrVal) return std::wstring();
  // The length comes from the prefix, not from a terminator, so embedded zero characters are kept.
  return std::wstring(v_.bstrVal, BstrByteLength(v_.bstrVal) / sizeof(wchar_t));
}

std::optional<std::string> PropVariant::AsUtf8() const {
  auto w = AsWide();
  if (!w) return std::nullopt;
  return common::WideToUtf8(*w);
}

std::optional<bool> PropVariant::AsBool() const {
  if (v_.vt != VT_BOOL) return std::nullopt;
  return v_.boolVal != VARIANT_FALSE;
}

std::optional<uint64_t> PropVariant::AsUInt64() const {
  switch (v_.vt) {
    case VT_UI1: return v_.bVal;
    case VT_UI2: return v_.uiVal;
    case VT_UI4:
    case VT_UINT: return v_.ulVal;
    case VT_UI8: return v_.uhVal;
    // Negative signed values give nullopt rather than wrapping to large numbers.
    case VT_I2: return v_.iVal < 0 ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(v_.iVal));
    case VT_I4:
    case VT_INT: return v_.lVal < 0 ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(v_.lVal));
    case VT_I8: return v_.hVal < 0 ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(v_.hVal));
    default: return std::nullopt;
  }
}

std::optional<uint32_t> PropVariant::AsUInt32() const {
  auto x = AsUInt64();
  // Values above 0xFFFFFFFF give nullopt instead of being cut to 32 bits.
  if (!x || *x > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<uint32_t>(*x);
}

std::optional<uint64_t> PropVariant::AsFileTime() const {
  if (v_.vt != VT_FILETIME) return std::nullopt;
  return (static_cast<uint64_t>(v_.filetime.dwHighDateTime) << 32) | v_.filetime.dwLowDateTime;
}

std::optional<std::string> PropVariant::AsBytes() const {
  if (v_.vt != VT_BSTR) return std::nullopt;
  if (!v_.bstrVal) return std::string();
  // Returns the stored bytes as they are, with no wide-to-UTF-8 conversion; a null BSTR gives an
  // empty string.
  return std::string(reinterpret_cast<const char*>(v_.bstrVal), BstrByteLength(v_.bstrVal));
}

// Whatever v held before is overwritten, not freed.
void SetPropString(PROPVARIANT* v, std::wstring_view text) {
  v->vt = VT_BSTR;
  v->bstrVal = AllocBstr(text);
}

void SetPropBool(PROPVARIANT* v, bool b) {
  v->vt = VT_BOOL;
  v->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetPropUInt32(PROPVARIANT* v, uint32_t x) {
  v->vt = VT_UI4;
  v->ulVal = x;
}

void SetPropUInt64(PROPVARIANT* v, uint64_t x) {
  v->vt = VT_UI8;
  v->uhVal = x;
}

void SetPropFileTime(PROPVARIANT* v, uint64_t filetime) {
  v->vt = VT_FILETIME;
  v->filetime.dwLowDateTime = static_cast<uint32_t>(filetime);
  v->filetime.dwHighDateTime = static_cast<uint32_t>(filetime >> 32);
}

}  // namespace velmor::engine
