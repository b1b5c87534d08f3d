#pragma once
// RAII for PROPVARIANT and BSTR values exchanged with the format library.
// A BSTR is a malloc'ed block: [32-bit byte length][wchar_t characters][NUL]; the pointer
// points at the characters. The library frees BSTRs we hand it, so we build them the same way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/com_types.h"

namespace velmor::engine {

BSTR AllocBstr(std::wstring_view text);
BSTR AllocBstrBytes(const void* bytes, uint32_t byteLength);
void FreeBstr(BSTR b);
uint32_t BstrByteLength(BSTR b);

class PropVariant {
 public:
  PropVariant() { v_.vt = VT_EMPTY; v_.uhVal = 0; v_.wReserved1 = v_.wReserved2 = v_.wReserved3 = 0; }
  ~PropVariant() { Clear(); }
  PropVariant(const PropVariant&) = delete;
  PropVariant& operator=(const PropVariant&) = delete;

  void Clear();
  PROPVARIANT* Receive() {
    Clear();
    return &v_;
  }
  const PROPVARIANT& Raw() const { return v_; }
  VARTYPE Type() const { return v_.vt; }
  bool IsEmpty() const { return v_.vt == VT_EMPTY || v_.vt == VT_NULL; }

  // Typed readers: nullopt when the value has another type.
  std::optional<std::wstring> AsWide() const;
  std::optional<std::string> AsUtf8() const;
  std::optional<bool> AsBool() const;
  std::optional<uint64_t> AsUInt64() const;  // any unsigned or non-negative signed integer type
  std::optional<uint32_t> AsUInt32() const;
  std::optional<uint64_t> AsFileTime() const;
  // Raw bytes of a BSTR (for class identifiers and signatures).
  std::optional<std::string> AsBytes() const;

 private:
  PROPVARIANT v_;
};

// Fillers for values we answer to the library (the target is assumed empty).
void SetPropString(PROPVARIANT* v, std::wstring_view text);
void SetPropBool(PROPVARIANT* v, bool b);
void SetPropUInt32(PROPVARIANT* v, uint32_t x);
void SetPropUInt64(PROPVARIANT* v, uint64_t x);
void SetPropFileTime(PROPVARIANT* v, uint64_t filetime);

}  // namespace velmor::engine
