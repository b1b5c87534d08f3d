/*
 * Holds the process-wide server reference count, zero on first use.
 */
#include "shellext/com_object.h"

namespace velmor::shell {

std::atomic<long>& ServerReferences() {
  static std::atomic<long> references{0};
  return references;
}

}  // namespace velmor::shell
