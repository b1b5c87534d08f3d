/*
 * Removes one record from the list; erasing its unique_ptr frees it.
 */
#include "adapters/file_lists.h"

namespace velmor::adapters {

void TFileList::Delete(size_t Index) {
  if (Index < FList.size()) FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(Index));
}

}  // namespace velmor::adapters
