#pragma once
// Makes this test program's operator new fail on demand, on the calling thread only, so that
// a test can show what a method does when memory runs out in the middle of it.
#include <cstddef>

namespace velmor::test {

// While alive, the allocation numbered `failAt` (0 = the next one) on this thread, and every
// one after it, throws std::bad_alloc.
class FailingAllocations {
 public:
  explicit FailingAllocations(std::size_t failAt = 0);
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace velmor::test
