#pragma once
// Heap bytes in use now (glibc's count), for tests that bound what is kept per entry. The
// sanitizers' allocator does not report here: such tests skip under them.
#include <malloc.h>

#include <cstddef>

namespace velmor::test {

inline size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

}  // namespace velmor::test
