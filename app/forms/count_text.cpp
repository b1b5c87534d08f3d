/*
 * Fills only the first "%d": "%d of %d" with 5 gives "5 of %d".
 */
#include "app/forms/count_text.h"

namespace velmor::forms {

std::string FormatCount(std::string_view pattern, long long number) {
  std::string text(pattern);
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

}  // namespace velmor::forms
