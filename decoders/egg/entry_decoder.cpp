/*
 * Decodes one entry block by block. BlockInput reads each DataBlock's stored bytes from the
 * archive stream and decrypts them in place when there is a decryptor. DecodeBlock decompresses
 * them into CrcSink, which passes the output on to the caller's sink, so each block's CRC is
 * checked as its data is written. For an encrypted entry the decryptor comes from the password
 * keeper, and its authentication result is checked after the last block.
 */
#include "entry_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "decode_error.h"

namespace velmor::egg {

namespace {

// The stored bytes of one block, read from the archive stream and decrypted.
class BlockInput final : public PackedInput {
 public:
  BlockInput(ByteSource& source, const DataBlock& block, StreamDecryptor* decryptor)
      : source_(source), position_(block.offset), left_(block.packedSize), decryptor_(decryptor) {}

  size_t Read(std::span<uint8_t> out) override {
    // Never reads past the block's packed size, so the decompressor cannot run into the next
    // record.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(out.size(), left_));
    if (want == 0) return 0;
    const size_t got = source_.ReadAt(position_, out.first(want));
    // A short read means the stream ended inside this block's stored bytes.
    if (got < want) ThrowDamaged("archive ends inside an entry's data");
    // Only the bytes actually read are decrypted, which keeps the cipher stream in step with the
    // position.
    if (decryptor_ != nullptr) decryptor_->Decrypt(out.first(got));
    position_ += got;
    left_ -= got;
    return got;
  }

  // Reads what the decompressor left over, so that the authentication code covers it.
  void Drain() {
    std::vector<uint8_t> scratch(kChunkSize);
    while (Read(scratch) != 0) {
    }
  }

 private:
  ByteSource& source_;
  uint64_t position_;
  uint64_t left_;
  StreamDecryptor* decryptor_;
};

class CrcSink final : public OutputSink {
 public:
  explicit CrcSink(OutputSink& next) : next_(next) {}
  void Write(std::span<const uint8_t> data) override {
    crc_ = crc32_z(crc_, data.data(), data.size());
    next_.Write(data);
  }
  uint32_t Crc() const { return static_cast<uint32_t>(crc_); }

 private:
  OutputSink& next_;
  // Starts from zlib's initial CRC value, so Crc() is the CRC of everything written so far.
  uLong crc_ = crc32_z(0, nullptr, 0);
};

}  // namespace

void DecodeEntry(ByteSource& source, const ArchiveEntry& entry, uint32_t entryIndex,
                 PasswordKeeper& passwords, OutputSink& sink) {
  if (entry.isDirectory) return;
  if (entry.unsupported) throw DecodeError(Outcome::Unsupported, "method not supported");
  uint64_t total = 0;
  for (const DataBlock& block : entry.blocks) total += block.unpackedSize;
  // This is checked before any output, so an entry whose block sizes disagree writes nothing.
  if (total != entry.unpackedSize) ThrowDamaged("block sizes do not add up to the entry's size");
  // An entry with no blocks has an empty body, so no password is asked for and nothing is checked.
  if (entry.blocks.empty()) return;

  std::unique_ptr<StreamDecryptor> decryptor;
  if (entry.encryption.cipher != Cipher::None) decryptor = passwords.Unlock(entry, entryIndex);

  for (const DataBlock& block : entry.blocks) {
    BlockInput input(source, block, decryptor.get());
    CrcSink crc(sink);
    DecodeBlock(block.compression, input, block.unpackedSize, crc);
    if (crc.Crc() != block.crc) ThrowDamaged("CRC mismatch");
    // Runs after the CRC check and passes any stored bytes the decompressor did not consume
    // through the decryptor before Authentic is asked.
    if (decryptor) input.Drain();
  }
  // Authenticity is judged once over all blocks, after their data has already reached the sink.
  if (decryptor && !decryptor->Authentic()) ThrowDamaged("authentication code mismatch");
}

}  // namespace velmor::egg
