/*
 * Serves an entry's packed bytes by reading its segments in order from their volumes; segment_ and
 * done_ persist, so the next call resumes mid-segment.
 */
#include "decoders/ace/segment_input.h"

#include <algorithm>

#include "decoders/ace/ace_error.h"

namespace velmor::ace {

size_t SegmentInput::Read(std::span<uint8_t> out) {
  size_t filled = 0;
  while (filled < out.size() && segment_ < segments_.size()) {
    const DataSegment& part = segments_[segment_];
    if (done_ == part.length) {
      ++segment_;
      done_ = 0;
      continue;
    }
    const size_t want = static_cast<size_t>(std::min<uint64_t>(out.size() - filled, part.length - done_));
    const size_t got = volumes_.at(part.volume)->ReadAt(part.offset + done_, out.subspan(filled, want));
    // A volume shorter than its segment throws instead of returning fewer bytes.
    if (got != want) throw AceError(AceFailure::Truncated, "archive ends inside a file's data");
    filled += got;
    done_ += got;
  }
  return filled;
}

}  // namespace velmor::ace
