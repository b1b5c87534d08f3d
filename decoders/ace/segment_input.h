#pragma once
// The packed data of one archive entry: its parts, read one after the other from their
// volumes.
#include <memory>
#include <vector>

#include "decoders/ace/archive_scanner.h"
#include "decoders/ace/byte_input.h"

namespace velmor::ace {

class SegmentInput : public ByteInput {
 public:
  SegmentInput(const std::vector<std::unique_ptr<VolumeData>>& volumes, const std::vector<DataSegment>& segments)
      : volumes_(volumes), segments_(segments) {}
  size_t Read(std::span<uint8_t> out) override;

 private:
  const std::vector<std::unique_ptr<VolumeData>>& volumes_;
  const std::vector<DataSegment>& segments_;
  size_t segment_ = 0;
  uint64_t done_ = 0;  // bytes read from the current segment
};

}  // namespace velmor::ace
