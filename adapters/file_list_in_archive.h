#pragma once
// The IInArchive surface the three decoder adapters share: item properties answered from
// their entry list, the property descriptions, the archive's damage as its only archive-level
// property, no nested streams, and reference counting. Each adapter adds Open, Close and
// Extract.
#include <string>

#include "adapters/file_lists.h"
#include "engine/com_object.h"

namespace velmor::engine {
class TJclCompressionArchive;
}

namespace velmor::adapters {

using engine::HRESULT;
using engine::PROPID;
using engine::PROPVARIANT;

class TFileListInArchive
    : public engine::ComObject<TFileListInArchive, engine::IInArchiveGetStream, engine::IInArchive> {
 public:
  // The entry count; E_NOTIMPL while the adapter holds no open archive.
  HRESULT GetNumberOfItems(uint32_t* numItems) override;
  // An entry's property (see the table in the .cpp). An index at or beyond the count answers
  // E_NOTIMPL and leaves *value untouched; unknown properties answer VT_NULL.
  HRESULT GetProperty(uint32_t index, PROPID propID, PROPVARIANT* value) override;
  // 11 properties, described by GetPropertyInfo; the name is never set.
  HRESULT GetNumberOfProperties(uint32_t* numProps) override;
  HRESULT GetPropertyInfo(uint32_t index, engine::BSTR* name, PROPID* propID, engine::VARTYPE* varType) override;
  // kpidErrorFlags: the kArcError* bits the adapter found (FErrorFlags), while it holds an
  // open archive. Every other archive-level property: E_NOTIMPL, nothing set.
  HRESULT GetArchiveProperty(PROPID propID, PROPVARIANT* value) override;
  HRESULT GetNumberOfArchiveProperties(uint32_t* numProps) override;
  HRESULT GetArchivePropertyInfo(uint32_t index, engine::BSTR* name, PROPID* propID, engine::VARTYPE* varType) override;
  // Entries are never handed out as streams: the stream is set to null, E_NOTIMPL.
  HRESULT GetStream(uint32_t index, engine::ISequentialInStream** stream) override;

  // The entries read by Open (for the format classes and tests).
  const TFileList& Files() const { return FFileList; }

 protected:
  friend class engine::ComObject<TFileListInArchive, engine::IInArchiveGetStream, engine::IInArchive>;
  explicit TFileListInArchive(engine::TJclCompressionArchive* archive) : FArchive(archive) {}
  ~TFileListInArchive() override = default;

  // Whether entries can be answered now (EGG and WCX: only while their decoder handle is open).
  virtual bool HasListing() const { return true; }
  // The kpidExtension text of an entry: by default the extension of its name with the dot.
  virtual std::wstring ExtensionOf(const TFile& file) const;
  // The kpidPath text of an entry: by default its name.
  virtual std::string PathOf(const TFile& file) const { return file.Name; }
  // Where a guarded method keeps the exception it caught: the format object's record, so that
  // the running operation reports it; null without a format object.
  engine::CallFailure* Failure() const;

  engine::TJclCompressionArchive* FArchive;  // the format object that created the adapter; not owned
  TFileList FFileList;
  // kArcError* bits for the archive as a whole, set by Open: the decoder's entry list broke
  // off (kArcErrorUnexpectedEnd when the archive ended early, kArcErrorHeaders at a bad record).
  uint32_t FErrorFlags = 0;
};

}  // namespace velmor::adapters
