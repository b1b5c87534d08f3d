/*
 * Counts outcomes in an ExtractReport: Count tallies one exact outcome, and Failed tallies each
 * outcome that IsFailure judges a failure.
 */
#include "engine/extract_request.h"

#include <algorithm>

namespace velmor::engine {

size_t ExtractReport::Count(TJclCompressionOperationSuccess outcome) const {
  return static_cast<size_t>(std::count(outcomes.begin(), outcomes.end(), outcome));
}

size_t ExtractReport::Failed() const {
  return static_cast<size_t>(std::count_if(outcomes.begin(), outcomes.end(), [](auto o) { return IsFailure(o); }));
}

}  // namespace velmor::engine
