/*
 * Serves the format library's requests during one archive open on behalf of a
 * TJclCompressionArchive. It covers cancellation through progress calls, the first volume's name,
 * sibling volumes by name, and the password. Each request runs inside Guarded, with the archive's
 * LibraryCallFailure passed along.
 */
#include "engine/open_callback.h"

#include "common/text_utf.h"
#include "engine/compression_archive.h"
#include "engine/file_streams.h"
#include "engine/prop_variant.h"

namespace velmor::engine {

HRESULT OpenCallback::SetTotal(const uint64_t*, const uint64_t*) {
  // The counts are ignored; progress calls only turn the archive's cancel flag into E_ABORT.
  return Guarded([&] { return archive_.CancelCurrentOperation ? E_ABORT : S_OK; }, &archive_.LibraryCallFailure);
}

HRESULT OpenCallback::SetCompleted(const uint64_t*, const uint64_t*) {
  return Guarded([&] { return archive_.CancelCurrentOperation ? E_ABORT : S_OK; }, &archive_.LibraryCallFailure);
}

HRESULT OpenCallback::GetProperty(PROPID propID, PROPVARIANT* value) {
  return Guarded(
      [&] {
        value->vt = VT_EMPTY;
        // Only the name is answered; every other property is reported as empty.
        if (propID == kpidName) SetPropString(value, common::Utf8ToWide(firstName_));
        return S_OK;
      },
      &archive_.LibraryCallFailure);
}

HRESULT OpenCallback::GetStream(const wchar_t* name, IInStream** inStream) {
  return Guarded(
      [&] {
        if (!inStream) return E_INVALIDARG;
        *inStream = nullptr;
        if (!name) return S_FALSE;
        // Rejected names and missing files both answer S_FALSE with a null stream.
        const std::string n = common::WideToUtf8(name);
        // Volumes are siblings of the first one: a name with a folder part is not followed.
        if (n.empty() || n.find('/') != std::string::npos || n == "." || n == "..") return S_FALSE;
        auto stream = InFileStream::Open(folder_ / n);
        if (!stream) return S_FALSE;
        *inStream = stream.Detach();
        return S_OK;
      },
      &archive_.LibraryCallFailure);
}

HRESULT OpenCallback::CryptoGetTextPassword(BSTR* password) {
  return Guarded(
      [&] {
        if (!password) return E_INVALIDARG;
        *password = nullptr;
        passwordAsked_ = true;
        if (archive_.Password.empty()) {
          // Ask once per archive object: a declined or failed request is not repeated for every
          // format the open tries.
          if (archive_.passwordAsked_ || !archive_.OnPassword) return E_ABORT;
          archive_.passwordAsked_ = true;
          std::string pw;
          // An empty answer counts as declined, the same as a refusal.
          if (!archive_.OnPassword(pw) || pw.empty()) return E_ABORT;
          // Kept on the archive, so later formats tried in the same open reuse it without asking
          // again.
          archive_.Password = pw;
        }
        *password = AllocBstr(common::Utf8ToWide(archive_.Password));
        return S_OK;
      },
      &archive_.LibraryCallFailure);
}

}  // namespace velmor::engine
