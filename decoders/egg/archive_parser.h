#pragma once
// Walking an archive's headers into an entry list. The walk never trusts a size for an
// allocation: every length is checked against the bytes that are really there.
#include <optional>

#include "archive_entry.h"
#include "byte_source.h"

namespace velmor::egg {

// The archive kind from the first bytes ("ALZ\1" or "EGGA"), if any.
std::optional<ArchiveKind> DetectArchiveKind(ByteSource& source);

// Reads the entry list. Throws DecodeError(TypeMismatch) when the stream is neither kind
// and DecodeError(Damaged) when its header is unreadable; damage further on ends the list
// early, with end saying whether the input ran out (Truncated) or a record was bad (Damaged).
ArchiveListing ParseArchive(ByteSource& source);

ArchiveListing ParseAlz(ByteSource& source);
ArchiveListing ParseEgg(ByteSource& source);

}  // namespace velmor::egg
