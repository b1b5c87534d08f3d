#pragma once
// Decoding one entry: decryption, decompression of each block, CRC and authentication
// checks, with the output streamed to a sink.
#include <cstdint>

#include "archive_entry.h"
#include "block_decoder.h"
#include "byte_source.h"
#include "password_keeper.h"

namespace velmor::egg {

// Writes the entry's data to sink. Throws DecodeError: Unsupported for a method this
// library does not decode, WrongPassword/Skip/Cancel from the password keeper, Damaged for
// corrupt or truncated data or a CRC or authentication mismatch, Io for unreadable volumes.
// A folder or an entry without data writes nothing.
void DecodeEntry(ByteSource& source, const ArchiveEntry& entry, uint32_t entryIndex,
                 PasswordKeeper& passwords, OutputSink& sink);

}  // namespace velmor::egg
