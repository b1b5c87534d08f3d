#include "decoders/ace/name_codepage.h"

#include "common/legacy_text.h"

namespace velmor::ace {

std::string OemToUtf8(std::string_view stored) {
  // A NUL ends a name, as in every C string the format was written with.
  const size_t nul = stored.find('\0');
  if (nul != std::string_view::npos) stored = stored.substr(0, nul);
  return common::DecodeLegacyText(stored, {"UTF-8", "CP949"});
}

}  // namespace velmor::ace
