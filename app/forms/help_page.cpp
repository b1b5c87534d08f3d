/*
 * Picks the help page file that sits beside the program. Candidates are built in preference order:
 * the language's own page, then English, then the plain page. The first one that exists as a
 * regular file is returned.
 */
#include "app/forms/help_page.h"

#include <algorithm>
#include <vector>

namespace velmor::forms {

namespace {

std::filesystem::path WithSuffix(const std::filesystem::path& program, const std::string& suffix) {
  std::filesystem::path page = program;
  page += suffix;
  return page;
}

bool IsKorean(const std::string& code) {
  // Accepts "ko", "KO" and "ko-…" but not "kor", whose third character is not a separator.
  return code.size() >= 2 && (code[0] == 'k' || code[0] == 'K') && (code[1] == 'o' || code[1] == 'O') &&
         (code.size() == 2 || code[2] == '-' || code[2] == '_');
}

}  // namespace

std::filesystem::path HelpPagePath(const std::filesystem::path& program, const std::string& languageCode) {
  std::string code = languageCode;
  // For example, "en_GB" becomes "en-GB", and the candidates are "<program>.en-GB.html",
  // "<program>.en-US.html" and "<program>.html".
  std::replace(code.begin(), code.end(), '_', '-');
  std::vector<std::filesystem::path> candidates;
  if (!IsKorean(code)) {
    // A code names a file only when it is a plain language tag: no folder parts, no dots.
    const bool plainTag = !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
    // Only letters, digits and "-" are allowed, so a code such as "../x" cannot lead outside the
    // program's folder.
    if (plainTag) candidates.push_back(WithSuffix(program, "." + code + ".html"));
    candidates.push_back(WithSuffix(program, ".en-US.html"));
  }
  candidates.push_back(WithSuffix(program, ".html"));
  for (const auto& page : candidates) {
    // The error code keeps missing or unreadable paths from throwing; they are simply skipped.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(page, ignored)) return page;
  }
  // An empty path when no candidate exists.
  return {};
}

}  // namespace velmor::forms
