/*
 * Fixes glibc's mmap threshold; setting it turns off glibc's dynamic adjustment.
 */
#include "common/large_buffers.h"

#include <malloc.h>

namespace velmor::common {

void ReturnLargeBuffersWhenFreed() noexcept { ::mallopt(M_MMAP_THRESHOLD, 128 * 1024); }

}  // namespace velmor::common
