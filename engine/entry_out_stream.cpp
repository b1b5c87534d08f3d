#include "engine/entry_out_stream.h"

#include <algorithm>
#include <cerrno>

#include "engine/extract_host.h"

namespace velmor::engine {

bool IsDiskFullError(int err) { return err == ENOSPC || err == EDQUOT; }

HRESULT EntryOutStream::Write(const void* data, uint32_t size, uint32_t* processed) {
  try {
    if (processed) *processed = 0;
    uint32_t keep = size;
    if (declaredSize_) {
      const uint64_t room = *declaredSize_ - std::min(written_, *declaredSize_);
      if (room < size) {
        keep = static_cast<uint32_t>(room);
        overflowed_ = true;
      }
    }
    if (writeError_ == 0 && keep > 0) {
      uint32_t done = 0;
      if (file_->Write(data, keep, &done) != S_OK) writeError_ = file_->LastError() ? file_->LastError() : EIO;
      written_ += done;
      if (!host_.NoteBytesWritten(done)) return E_ABORT;
    }
    if (processed) *processed = size;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace velmor::engine
