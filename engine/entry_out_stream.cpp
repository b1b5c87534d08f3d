/*
 * Caps each entry's written data at its declared size and counts every byte against the output
 * guard. Data refused by the disk or past the cap is still reported as taken.
 */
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
      // The subtraction is clamped at zero. With 100 declared, 90 written and 30 offered, room is
      // 10: ten bytes are kept and the entry is marked overflowed.
      const uint64_t room = *declaredSize_ - std::min(written_, *declaredSize_);
      if (room < size) {
        keep = static_cast<uint32_t>(room);
        overflowed_ = true;
      }
    }
    if (writeError_ == 0 && keep > 0) {
      const uint32_t done =
          file_->Write(std::span<const uint8_t>(static_cast<const uint8_t*>(data), keep)) ? keep : 0;
      // EIO stands in when the file reports no errno of its own.
      if (done == 0) writeError_ = file_->Error() != 0 ? file_->Error() : EIO;
      written_ += done;
      if (!host_.NoteBytesWritten(done)) return E_ABORT;
    }
    // The full size is reported even when data was dropped, so the library goes on.
    if (processed) *processed = size;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace velmor::engine
