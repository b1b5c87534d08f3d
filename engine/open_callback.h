#pragma once
// The callback the format library uses while it opens an archive: progress (which also checks
// for cancellation), further volumes of multi-volume formats, and the password of archives
// whose directory is encrypted.
#include <filesystem>
#include <string>

#include "engine/com_object.h"

namespace velmor::engine {

class TJclCompressionArchive;

class OpenCallback final
    : public ComObject<OpenCallback, IArchiveOpenCallback, IArchiveOpenVolumeCallback, ICryptoGetTextPassword> {
 public:
  // folder and firstName locate the first volume; further volumes are opened only from that folder.
  OpenCallback(TJclCompressionArchive& archive, std::filesystem::path folder, std::string firstName)
      : archive_(archive), folder_(std::move(folder)), firstName_(std::move(firstName)) {}

  HRESULT SetTotal(const uint64_t* files, const uint64_t* bytes) override;
  HRESULT SetCompleted(const uint64_t* files, const uint64_t* bytes) override;
  HRESULT GetProperty(PROPID propID, PROPVARIANT* value) override;
  HRESULT GetStream(const wchar_t* name, IInStream** inStream) override;
  HRESULT CryptoGetTextPassword(BSTR* password) override;

  // True when the library asked for a password during the open.
  bool PasswordWasAsked() const { return passwordAsked_; }

 private:
  friend class ComObject<OpenCallback, IArchiveOpenCallback, IArchiveOpenVolumeCallback, ICryptoGetTextPassword>;
  ~OpenCallback() override = default;
  TJclCompressionArchive& archive_;
  std::filesystem::path folder_;
  std::string firstName_;
  bool passwordAsked_ = false;
};

}  // namespace velmor::engine
