/*
 * Decodes stored name and comment bytes through common::DecodeLegacyText with an ordered list of
 * encodings to try, and makes stored paths use forward slashes with no trailing one.
 */
#include "name_decoding.h"

#include <string>

#include "common/legacy_text.h"

namespace velmor::egg {

namespace {

constexpr unsigned kCodePageUtf8 = 65001;

}  // namespace

std::string DecodeStoredText(std::string_view bytes, unsigned codePage) {
  if (codePage == 0 || codePage == kCodePageUtf8) return common::DecodeLegacyText(bytes, {"UTF-8", "CP949"});
  const std::string named = "CP" + std::to_string(codePage);
  return common::DecodeLegacyText(bytes, {named, "UTF-8", "CP949"});
}

bool NormalizeStoredPath(std::string* path) {
  for (char& c : *path) {
    if (c == '\\') c = '/';
  }
  bool trailing = false;
  // Every trailing separator goes, so "a/b//" becomes "a/b" and answers true.
  while (!path->empty() && path->back() == '/') {
    path->pop_back();
    trailing = true;
  }
  return trailing;
}

}  // namespace velmor::egg
