#pragma once
// Turns the raw bytes of stored names and comments into UTF-8.
#include <string>
#include <string_view>

namespace velmor::egg {

// codePage 0 means "unknown": bytes that are valid UTF-8 stay UTF-8, anything else is read
// as CP949 (Korean Windows, where these formats come from). 65001 is UTF-8. Any other value
// names a Windows code page ("CP<n>" for iconv); a code page iconv does not know is treated
// as unknown. Bytes that do not decode become U+FFFD; the result is always valid UTF-8.
std::string DecodeStoredText(std::string_view bytes, unsigned codePage);

// A stored path made uniform: "\" becomes "/", and a trailing "/" is dropped.
// Answers whether a trailing separator was present (it marks a folder).
bool NormalizeStoredPath(std::string* path);

}  // namespace velmor::egg
