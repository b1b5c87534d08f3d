#pragma once
// 7-Zip's format library, loaded once from the program's own folder (never the search path).
#include <filesystem>
#include <memory>
#include <string>

#include "engine/com_ptr.h"
#include "engine/com_types.h"

namespace velmor::engine {

class SevenZipLibrary {
 public:
  using CreateObjectFn = HRESULT (*)(const GUID* clsid, const GUID* iid, void** out);
  using GetNumberOfFormatsFn = HRESULT (*)(uint32_t* count);
  using GetHandlerProperty2Fn = HRESULT (*)(uint32_t formatIndex, PROPID propID, PROPVARIANT* value);

  // The library beside the running program ("7z.so" in its folder), loaded on first use.
  // Null when it is missing or lacks an entry point.
  static SevenZipLibrary* Instance();
  static std::filesystem::path DefaultPath();

  // Loads a library from an explicit path; null on failure (message in *error).
  static std::unique_ptr<SevenZipLibrary> Load(const std::filesystem::path& path, std::string* error);

  ~SevenZipLibrary();
  SevenZipLibrary(const SevenZipLibrary&) = delete;
  SevenZipLibrary& operator=(const SevenZipLibrary&) = delete;

  uint32_t NumberOfFormats() const;
  HRESULT GetHandlerProperty(uint32_t index, PROPID prop, PROPVARIANT* value) const;
  template <class I>
  ComPtr<I> Create(const GUID& clsid, const GUID& iid) const {
    ComPtr<I> out;
    if (createObject_(&clsid, &iid, reinterpret_cast<void**>(out.Receive())) != S_OK) out.Reset();
    return out;
  }

 private:
  SevenZipLibrary() = default;
  void* handle_ = nullptr;
  CreateObjectFn createObject_ = nullptr;
  GetNumberOfFormatsFn getNumberOfFormats_ = nullptr;
  GetHandlerProperty2Fn getHandlerProperty2_ = nullptr;
};

}  // namespace velmor::engine
