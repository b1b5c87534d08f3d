/*
 * Splits the include and exclude lists into patterns once, at construction; Matches rejects any
 * path that an exclude pattern matches, and otherwise accepts it when everything is selected or an
 * include pattern matches.
 */
#include "decoders/ace/name_selection.h"

namespace velmor::ace {
namespace {

// Applied to pattern and text alike, so the pattern "Dir/A.TXT" matches the path "dir\a.txt"; only
// ASCII letters fold.
char Fold(char c) {
  if (c == '/') return '\\';
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + ('a' - 'A'));
  return c;
}

// Wildcard match with backtracking over the last '*'.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      // When a character differs or the pattern runs out before the text, the last '*' takes one
      // more character and matching resumes after it: "a*c" against "abcbc" first stops at the
      // inner "c", then the star grows to cover "bcb".
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool AnyMatches(const std::vector<std::string>& patterns, std::string_view path) {
  for (const auto& pattern : patterns) {
    if (WildcardMatch(pattern, path)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> NameSelection::Split(const char* list) {
  std::vector<std::string> parts;
  if (!list) return parts;
  std::string current;
  for (const char* c = list;; ++c) {
    if (*c == '\r' || *c == '\n' || *c == '\0') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
      if (*c == '\0') break;
    } else {
      current += *c;
    }
  }
  return parts;
}

NameSelection::NameSelection(const char* include, const char* exclude)
    : include_(Split(include)), exclude_(Split(exclude)) {
  everything_ = include_.empty() || (include_.size() == 1 && include_[0] == "*");
}

bool NameSelection::Matches(std::string_view path) const {
  if (AnyMatches(exclude_, path)) return false;
  return everything_ || AnyMatches(include_, path);
}

}  // namespace velmor::ace
