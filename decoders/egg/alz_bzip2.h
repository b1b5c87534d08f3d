#pragma once
// ALZip's own variant of bzip2 (ALZ method 1), which libbz2 cannot read: the stream has no
// "BZh" header and always uses 900k blocks; each block starts with the 32 bits "DLZ\1"
// instead of the 48-bit block magic and carries neither a block CRC nor the randomisation
// bit; "DLZ\2" ends the stream, without a combined CRC. Everything else (Huffman-coded
// MTF/RLE2 symbols, the BWT, the initial run-length coding) is standard bzip2. The entry's
// own CRC-32 checks the result.
#include "block_decoder.h"

namespace velmor::egg {

// Decodes the whole stream into sink. Throws DecodeError(Damaged) for corrupt data.
void DecodeAlzBzip2(PackedInput& input, OutputSink& sink);

}  // namespace velmor::egg
