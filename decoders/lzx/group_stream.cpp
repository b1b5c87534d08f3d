/*
 * Chooses how a data group's bytes are produced. Stored groups are copied straight from the
 * source, and compressed ones are decoded by an LzxDecoder over the group's packed range.
 */
#include "group_stream.h"

#include "lzx_decoder.h"
#include "lzx_failure.h"
#include "unlzx_api.h"

namespace velmor::lzx {
namespace {

class StoredStream final : public GroupStream {
 public:
  StoredStream(ByteSource& source, const DataGroup& group) : source_(source), group_(group) {}

  void Read(std::span<uint8_t> out) override {
    // position_ never exceeds packedSize, so the subtraction cannot wrap; asking for more than
    // remains is bad data.
    if (out.size() > group_.packedSize - position_) throw LzxFailure(E_BAD_DATA);  // more than stored
    if (!source_.ReadAt(group_.dataOffset + position_, out)) throw LzxFailure(E_EREAD);
    position_ += out.size();
  }

 private:
  ByteSource& source_;
  // The group is copied, so the stream does not depend on the catalog staying alive.
  const DataGroup group_;
  uint64_t position_ = 0;
};

class CompressedStream final : public GroupStream {
 public:
  CompressedStream(ByteSource& source, const DataGroup& group)
      : decoder_(std::make_unique<LzxDecoder>(source, group.dataOffset, group.packedSize)) {}

  void Read(std::span<uint8_t> out) override { decoder_->Read(out); }

 private:
  std::unique_ptr<LzxDecoder> decoder_;  // large (window and buffers): kept off the stack
};

}  // namespace

std::unique_ptr<GroupStream> OpenGroupStream(ByteSource& source, const DataGroup& group) {
  switch (group.packMode) {
    case kPackStored: return std::make_unique<StoredStream>(source, group);
    case kPackCompressed: return std::make_unique<CompressedStream>(source, group);
    // Unknown pack modes give nullptr, leaving the caller to decide what to do.
    default: return nullptr;
  }
}

}  // namespace velmor::lzx
