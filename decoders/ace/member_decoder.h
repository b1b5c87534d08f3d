#pragma once
// Decodes one archive entry's packed data into its original bytes: stored, ACE 1.0 LZ77
// or ACE 2.0 blocked data (LZ77, DELTA, EXE, SOUND and PICTURE modes). Holds the
// dictionary, which a solid archive carries from one file to the next.
#include <cstdint>
#include <span>

#include "decoders/ace/byte_input.h"
#include "decoders/ace/sliding_window.h"

namespace velmor::ace {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
};

enum class PackMethod : uint8_t { Stored = 0, Lz77 = 1, Blocked = 2 };

struct MemberFormat {
  uint8_t method = 0;
  uint16_t params = 0;  // low 4 bits: dictionary size 2^(10 + n)
  uint64_t originalSize = 0;
};

class MemberDecoder {
 public:
  // Writes exactly format.originalSize bytes to out. With keepDictionary false the
  // dictionary starts empty (a non-solid archive). Throws AceError.
  void Decode(const MemberFormat& format, ByteInput& packed, OutputSink& out, bool keepDictionary);

  // For a retry of the same file (another password): the dictionary as it was before.
  SlidingWindow& window() { return window_; }

 private:
  SlidingWindow window_;
};

}  // namespace velmor::ace
