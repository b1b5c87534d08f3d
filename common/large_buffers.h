#pragma once
// How the C library keeps large freed blocks: given back to the system at once.

namespace velmor::common {

// Fixes the size from which a block is mapped on its own (and unmapped when freed) at glibc's
// default, 128 KiB. Left alone, glibc raises that size to each such block freed, so that from
// then on blocks of that size come from the heap, where a freed one stays resident beside the
// next: every reader of an extraction then held its first entry's decoder buffers while it
// decoded its second (2 MiB more at the peak with two readers). Call first thing in main.
void ReturnLargeBuffersWhenFreed() noexcept;

}  // namespace velmor::common
