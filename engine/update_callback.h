#pragma once
// The callback the format library uses while it writes an archive: which items are new and
// which are kept from the old archive, their properties, the data of new items (read from
// disk), the password, progress and cancellation.
#include <string>

#include "engine/com_object.h"

namespace velmor::engine {

class TJclCompressArchive;

class UpdateCallback final
    : public ComObject<UpdateCallback, IArchiveUpdateCallback2, ICryptoGetTextPassword2, ICryptoGetTextPassword> {
 public:
  explicit UpdateCallback(TJclCompressArchive& archive) : archive_(archive) {}

  HRESULT SetTotal(uint64_t total) override;
  HRESULT SetCompleted(const uint64_t* completeValue) override;
  HRESULT GetUpdateItemInfo(uint32_t index, int32_t* newData, int32_t* newProps, uint32_t* indexInArchive) override;
  HRESULT GetProperty(uint32_t index, PROPID propID, PROPVARIANT* value) override;
  HRESULT GetStream(uint32_t index, ISequentialInStream** inStream) override;
  HRESULT SetOperationResult(int32_t operationResult) override;
  HRESULT GetVolumeSize(uint32_t index, uint64_t* size) override;
  HRESULT GetVolumeStream(uint32_t index, ISequentialOutStream** volumeStream) override;
  HRESULT CryptoGetTextPassword2(int32_t* passwordIsDefined, BSTR* password) override;
  HRESULT CryptoGetTextPassword(BSTR* password) override;

  // The source file that could not be read, with the reason; empty when none failed.
  const std::string& SourceError() const { return sourceError_; }

 private:
  friend class ComObject<UpdateCallback, IArchiveUpdateCallback2, ICryptoGetTextPassword2, ICryptoGetTextPassword>;
  ~UpdateCallback() override = default;
  TJclCompressArchive& archive_;
  uint64_t total_ = 0;
  std::string sourceError_;
};

}  // namespace velmor::engine
