#pragma once
// Turns the raw bytes of stored names and comments into UTF-8.
#include <string>
#include <string_view>

namespace velmor::egg {

// codePage 0 means "unknown" and 65001 is UTF-8: bytes that are valid UTF-8 stay UTF-8,
// anything else is read as CP949 (Korean Windows, where these formats come from). Any other
// value names a Windows code page ("CP<n>" for iconv), tried first. A text valid in none of
// them is read whole as CP437, as the ACE decoder does (common/legacy_text.h): every byte
// keeps a character of its own, so names that differ in undecodable bytes stay different.
// The result is always valid UTF-8.
std::string DecodeStoredText(std::string_view bytes, unsigned codePage);

// A stored path made uniform: "\" becomes "/", and a trailing "/" is dropped.
// Answers whether a trailing separator was present (it marks a folder).
bool NormalizeStoredPath(std::string* path);

}  // namespace velmor::egg
