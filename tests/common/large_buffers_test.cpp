// A large block freed does not send the next block of its size to the heap, where freed
// blocks stay resident.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include "common/large_buffers.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;  // the sanitizer's allocator keeps no such threshold
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(LargeBuffers, AFreedLargeBlockLeavesTheNextMappedOnItsOwn) {
  if (kOwnAllocator) GTEST_SKIP() << "the address sanitizer replaces the C library's allocator";
  velmor::common::ReturnLargeBuffersWhenFreed();
  constexpr size_t kSize = 1 << 20;  // a decoder's input buffer
  void* first = std::malloc(kSize);
  ASSERT_NE(first, nullptr);
  std::memset(first, 1, kSize);
  std::free(first);
  const size_t mappedBefore = mallinfo2().hblks;
  void* second = std::malloc(kSize);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(mallinfo2().hblks, mappedBefore + 1) << "the second block came from the heap";
  std::free(second);
  EXPECT_EQ(mallinfo2().hblks, mappedBefore) << "and is given back when freed";
}

}  // namespace
