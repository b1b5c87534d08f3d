/*
 * Decodes one entry's packed data into exactly its original size, with SizedOutput between every
 * decoder and the sink to count bytes and reject any excess. Stored data is copied straight
 * through, ACE 1.0 data runs through one Lz77Decoder, and blocked data goes to BlockedDecoder,
 * which moves among LZ77, EXE, DELTA, sound and picture decoding as mode switches appear in the
 * bit stream. Every path also puts its output into the MemberDecoder's window, so the next entry
 * of a solid archive can copy from it.
 */
#include "decoders/ace/member_decoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "decoders/ace/ace_error.h"
#include "decoders/ace/bit_reader.h"
#include "decoders/ace/lz77_decoder.h"
#include "decoders/ace/mode_switch.h"
#include "decoders/ace/picture_decoder.h"
#include "decoders/ace/sound_decoder.h"

namespace velmor::ace {
namespace {

constexpr size_t kChunk = 64 * 1024;

// One chunk buffer per thread, reused by every file: allocating and freeing it for each
// file made the allocator hand its pages back to the system and fault them in again.
std::span<uint8_t> ChunkBuffer() {
  thread_local const auto buffer = std::make_unique<std::array<uint8_t, kChunk>>();
  return *buffer;
}

// Counts what reaches the sink and refuses anything past the file's size.
class SizedOutput {
 public:
  SizedOutput(OutputSink& sink, uint64_t size) : sink_(sink), size_(size) {}
  void Write(std::span<const uint8_t> bytes) {
    // Compared with the room left rather than by adding to written_, so the sum cannot wrap; with
    // size 100 and 90 written, any write over 10 bytes is rejected.
    if (bytes.size() > size_ - written_) ThrowDamaged("decoded data is longer than the file");
    sink_.Write(bytes);
    written_ += bytes.size();
  }
  uint64_t remaining() const { return size_ - written_; }

 private:
  OutputSink& sink_;
  uint64_t size_;
  uint64_t written_ = 0;
};

// EXE mode: x86 CALL (E8) and JMP (E9) operands were made position-relative to compress
// better; this undoes it. An opcode is handled only when four bytes follow it in EXE data,
// so opcodes near the end of a run wait for more data or pass unchanged.
class ExeFilter {
 public:
  // start: the file position of the first byte held back (or of data when none is).
  void Feed(std::span<const uint8_t> data, uint8_t exeMode, uint64_t start, SizedOutput& out) {
    work_.insert(work_.end(), data.begin(), data.end());
    size_t i = 0;
    // An opcode is handled only when four bytes follow it, so that even a 32-bit operand is
    // complete.
    while (i + 4 < work_.size()) {
      const uint8_t op = work_[i];
      // With exeMode nonzero only E8 takes the 32-bit operand and consumes 5 bytes; every other E8
      // or E9 takes the 16-bit branch and consumes 3.
      if (op == 0xE8 && exeMode != 0) {
        Adjust32(i + 1, start + i);
        i += 5;
      } else if (op == 0xE8 || op == 0xE9) {
        Adjust16(i + 1, start + i);
        i += 3;
      } else {
        ++i;
      }
    }
    // Bytes from the first E8 or E9 past the scan are held back, since their operand may still be
    // arriving; 10 bytes with E8 at index 7 write 7 and keep 3.
    size_t keep = work_.size();
    for (size_t k = i; k < work_.size(); ++k) {
      if (work_[k] == 0xE8 || work_[k] == 0xE9) {
        keep = k;
        break;
      }
    }
    out.Write(std::span(work_).first(keep));
    work_.erase(work_.begin(), work_.begin() + static_cast<std::ptrdiff_t>(keep));
  }
  // Bytes held back; they belong to output positions before the next Feed's data.
  size_t pending() const { return work_.size(); }
  void Flush(SizedOutput& out) {
    out.Write(work_);
    work_.clear();
  }

 private:
  void Adjust16(size_t at, uint64_t position) {
    const uint16_t v = static_cast<uint16_t>(work_[at] | (work_[at + 1] << 8));
    // The operand minus the opcode's file position, modulo 2^16: operand 0x0100 at position 0x0040
    // becomes 0x00C0.
    const uint16_t r = static_cast<uint16_t>(v - static_cast<uint16_t>(position));
    work_[at] = static_cast<uint8_t>(r);
    work_[at + 1] = static_cast<uint8_t>(r >> 8);
  }
  void Adjust32(size_t at, uint64_t position) {
    uint32_t v = 0;
    // Assembles the four operand bytes little-endian, highest byte first into the shift.
    for (int k = 3; k >= 0; --k) v = (v << 8) | work_[at + static_cast<size_t>(k)];
    const uint32_t r = v - static_cast<uint32_t>(position);
    for (size_t k = 0; k < 4; ++k) work_[at + k] = static_cast<uint8_t>(r >> (8 * k));
  }

  std::vector<uint8_t> work_;
};

class BlockedDecoder {
 public:
  BlockedDecoder(BitReader& bits, SlidingWindow& window, SizedOutput& out, uint64_t size)
      : window_(window), out_(out), size_(size), lz_(bits, window), sound_(bits), picture_(bits) {}

  void Run() {
    const uint64_t size = size_;
    lz_.StartFile();
    const std::span<uint8_t> buffer = ChunkBuffer();
    ModeSwitch mode;
    std::optional<ModeSwitch> next;
    while (produced() < size) {
      if (next) {
        Switch(mode, *next);
        next.reset();
      }
      // Bytes held back by the EXE filter count as progress, as they leave produced() unchanged.
      const uint64_t before = produced() + exe_.pending();
      const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, size - produced()));
      switch (mode.mode) {
        case kModeLz77: {
          const size_t n = lz_.Produce(std::span(buffer).first(want), &next);
          out_.Write(std::span(buffer).first(n));
          break;
        }
        case kModeExe: {
          // Held-back bytes already claim output positions, so LZ77 is asked only for the rest:
          // size 100, produced 90 and 4 pending give room 6.
          const size_t room = static_cast<size_t>(std::min<uint64_t>(want, size - produced() - exe_.pending()));
          if (room == 0) {
            exe_.Flush(out_);  // the file ends with an opcode that has no operand
            continue;
          }
          const size_t n = lz_.Produce(std::span(buffer).first(room), &next);
          // produced() is where the held-back bytes start, as they have not reached the output
          // yet.
          exe_.Feed(std::span(buffer).first(n), mode.exeMode, produced(), out_);
          break;
        }
        case kModeDelta:
          DeltaBlock(mode, &next);
          break;
        case kModeSound8:
        case kModeSound16:
        case kModeSound32A:
        case kModeSound32B: {
          const size_t n = sound_.Produce(std::span(buffer).first(want), &next);
          Register(std::span(buffer).first(n));
          break;
        }
        case kModePicture: {
          const size_t n = picture_.Produce(std::span(buffer).first(want), &next);
          Register(std::span(buffer).first(n));
          break;
        }
        default:
          throw AceError(AceFailure::UnknownMethod, "unknown ACE 2.0 compression mode");
      }
      // A round that writes nothing, holds back nothing and brings no switch would repeat forever,
      // so it is treated as damage.
      if (produced() + exe_.pending() == before && !next) ThrowDamaged("compressed data makes no progress");
    }
    // All bytes are written, so a copy still pending would run past the file's size.
    if (lz_.HasUnfinishedCopy()) ThrowDamaged("LZ77 copy runs past the end of the file");
  }

 private:
  // Derived from SizedOutput, so it counts bytes written by every path, including ExeFilter and
  // DeltaBlock.
  uint64_t produced() const { return size_ - out_.remaining(); }

  void Switch(ModeSwitch& mode, const ModeSwitch& next) {
    // Held-back EXE bytes are flushed before another mode writes, so the output keeps its order.
    if (mode.mode == kModeExe && next.mode != kModeExe) exe_.Flush(out_);
    // Sound and picture decoders restart only on a change of mode; a switch to the same mode keeps
    // their state.
    if (next.mode != mode.mode) {
      if (IsSoundMode(next.mode)) sound_.Start(next.mode);
      if (next.mode == kModePicture) picture_.Start();
    }
    mode = next;
  }

  // Output of the sound and picture modes also feeds the LZ77 dictionary.
  void Register(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) window_.Put(b);
    out_.Write(bytes);
  }

  // DELTA mode: a block of LZ77 output holds running differences of `distance`
  // interleaved planes, stored plane after plane.
  void DeltaBlock(const ModeSwitch& mode, std::optional<ModeSwitch>* next) {
    // A distance of zero would divide by zero below, and a block shorter than its distance has no
    // full plane.
    if (mode.deltaDistance == 0 || mode.deltaLength < mode.deltaDistance) ThrowDamaged("bad delta block");
    delta_.resize(mode.deltaLength);
    size_t got = 0;
    while (got < delta_.size()) {
      std::optional<ModeSwitch> seen;
      // A switch inside the block is saved in *next for Run; if it comes before any byte of the
      // block, the block is abandoned, otherwise filling goes on.
      got += lz_.Produce(std::span(delta_).subspan(got), &seen);
      if (seen) {
        if (*next) ThrowDamaged("two mode switches inside a delta block");
        *next = seen;
        if (got == 0) return;
      }
    }
    // A running sum carried in lastDelta_ across blocks of this entry: differences 5, 1, 1 become
    // 5, 6, 7.
    for (auto& b : delta_) {
      b = static_cast<uint8_t>(b + lastDelta_);
      lastDelta_ = b;
    }
    // Planes are stored one after another and written interleaved: length 6, distance 2 gives
    // planeSize 3, and a0 a1 a2 b0 b1 b2 becomes a0 b0 a1 b1 a2 b2.
    const size_t planeSize = delta_.size() / mode.deltaDistance;
    reordered_.clear();
    for (size_t pos = 0; pos < planeSize && reordered_.size() < delta_.size(); ++pos) {
      for (size_t plane = 0; plane < delta_.size() && reordered_.size() < delta_.size(); plane += planeSize) {
        // Length 7 with distance 2 gives planeSize 3, and position 1 of plane 6 reaches index 7,
        // which is rejected here.
        if (plane + pos >= delta_.size()) ThrowDamaged("delta block does not divide into planes");
        reordered_.push_back(delta_[plane + pos]);
      }
    }
    out_.Write(reordered_);
  }

  SlidingWindow& window_;
  SizedOutput& out_;
  uint64_t size_;
  Lz77Decoder lz_;
  SoundDecoder sound_;
  PictureDecoder picture_;
  ExeFilter exe_;
  std::vector<uint8_t> delta_;
  std::vector<uint8_t> reordered_;
  uint8_t lastDelta_ = 0;
};

// Low four bits plus 10: n = 5 gives 15 bits, a 32 KiB dictionary.
unsigned DictionaryBits(uint16_t params) { return (params & 15u) + 10u; }

}  // namespace

void MemberDecoder::Decode(const MemberFormat& format, ByteInput& packed, OutputSink& sink, bool keepDictionary) {
  if (format.method > static_cast<uint8_t>(PackMethod::Blocked)) {
    throw AceError(AceFailure::UnknownMethod, "unknown compression method");
  }
  const unsigned bits = DictionaryBits(format.params);
  // Stored data never reads the dictionary, so its size is checked only for packed methods.
  if (format.method != static_cast<uint8_t>(PackMethod::Stored) && bits > SlidingWindow::kMaxBits) {
    throw AceError(AceFailure::UnknownMethod, "dictionary larger than 4 MiB");
  }
  window_.Reserve(bits);
  // The window is reserved for this entry's size in any case; its contents are dropped only when
  // the archive is not solid.
  if (!keepDictionary) window_.Forget();
  SizedOutput out(sink, format.originalSize);

  if (format.method == static_cast<uint8_t>(PackMethod::Stored)) {
    const std::span<uint8_t> buffer = ChunkBuffer();
    while (out.remaining() > 0) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), out.remaining()));
      const size_t got = packed.Read(std::span(buffer).first(want));
      // A read of zero bytes means the packed input ended before the file's size was reached.
      if (got == 0) throw AceError(AceFailure::Truncated, "stored data ends early");
      // Stored bytes also enter the window, so a later solid entry can copy from them.
      window_.Append(buffer.first(got));
      out.Write(std::span(buffer).first(got));
    }
    return;
  }
  // An empty packed file has no bit stream, so none is read.
  if (format.originalSize == 0) return;

  BitReader bitReader(packed);
  if (format.method == static_cast<uint8_t>(PackMethod::Lz77)) {
    Lz77Decoder lz(bitReader, window_);
    lz.StartFile();
    const std::span<uint8_t> buffer = ChunkBuffer();
    while (out.remaining() > 0) {
      std::optional<ModeSwitch> next;
      const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), out.remaining()));
      const size_t n = lz.Produce(std::span(buffer).first(want), &next);
      // ACE 1.0 data has no mode switches, so symbol 283 counts as damage here.
      if (next) ThrowDamaged("mode switch in ACE 1.0 data");
      out.Write(std::span(buffer).first(n));
    }
    if (lz.HasUnfinishedCopy()) ThrowDamaged("LZ77 copy runs past the end of the file");
    return;
  }
  BlockedDecoder blocked(bitReader, window_, out, format.originalSize);
  blocked.Run();
}

}  // namespace velmor::ace
