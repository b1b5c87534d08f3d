#include "app/browser/name_filter.h"

#include <algorithm>
#include <unordered_set>

#include "app/browser/case_insensitive_text.h"

namespace velmor::browser {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Wildcard match of the whole name: the usual greedy walk that returns to the last "*" on a
// mismatch, linear for patterns with one "*" and never exponential.
template <typename Char>
bool GlobMatch(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name) {
  constexpr std::size_t kNone = std::basic_string_view<Char>::npos;
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = kNone;
  std::size_t resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == Char('?') || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == Char('*')) {
      starAt = p++;
      resumeAt = n;
    } else if (starAt != kNone) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == Char('*')) ++p;
  return p == pattern.size();
}

// The name of an entry path: after its last "/".
std::string_view NameOf(std::string_view path, std::size_t& nameStart) {
  const std::size_t slash = path.rfind('/');
  nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  return path.substr(nameStart);
}

// An entry path without its leading and trailing "/".
std::string_view WithoutSlashes(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

void LowerAsciiInto(std::string_view text, std::string& out) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  }
}

}  // namespace

TNameFilter::TNameFilter(std::string_view pattern) {
  const std::string_view trimmed = Trimmed(pattern);
  FoldedCharacters(trimmed, pattern_);
  anywhere_ = pattern_.find_first_of(U"*?") == std::u32string::npos;
  asciiPattern_ = IsAscii(trimmed);
  if (asciiPattern_) LowerAsciiInto(trimmed, asciiPatternText_);
}

bool TNameFilter::Matches(std::string_view name) const {
  if (pattern_.empty()) return true;
  // Most names are ASCII: folded byte for byte, without decoding. An ASCII pattern also
  // matches only ASCII bytes of other names, so their full fold is needed only for the rest.
  if (asciiPattern_ && IsAscii(name)) {
    LowerAsciiInto(name, asciiName_);
    if (anywhere_) return asciiName_.find(asciiPatternText_) != std::string::npos;
    return GlobMatch<char>(asciiPatternText_, asciiName_);
  }
  FoldedCharacters(name, name_);
  if (anywhere_) return name_.find(pattern_) != std::u32string::npos;
  return GlobMatch<char32_t>(pattern_, name_);
}

void FilterFolderList(TFolderList& list, const TNameFilter& filter) {
  if (filter.Empty()) return;
  std::vector<TListRow>& rows = list.FRows;
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [&](const TListRow& row) {
                              return row.Kind == TRowKind::Parent || !filter.Matches(list.CaptionOf(row));
                            }),
             rows.end());
}

void FillMatchingEntries(TFolderList& list, EntryList entries, const TNameFilter& filter) {
  list.FEntries = entries;
  std::vector<TListRow>& rows = list.FRows;
  rows.clear();

  // Folders that have an entry of their own get that entry's row; the others (named only in
  // their entries' paths) get a row of their own, once, before the first entry below them.
  std::unordered_set<std::string_view> folderEntries;
  for (const engine::TJclCompressionItem* item : entries) {
    if (item->Directory()) folderEntries.insert(WithoutSlashes(item->PackedName.view()));
  }
  std::unordered_set<std::string_view> foldersSeen;
  std::string_view lastFolder;
  bool haveLastFolder = false;

  for (std::size_t index = 0; index < entries.size(); ++index) {
    const engine::TJclCompressionItem& item = *entries[index];
    const std::string_view path = item.PackedName.view();
    const auto entryIndex = static_cast<int32_t>(index);
    std::size_t nameStart = 0;
    const std::string_view name = NameOf(path, nameStart);

    // The folders above the entry; neighbours in the sorted list mostly share them.
    const std::size_t lead = !path.empty() && path.front() == '/' ? 1 : 0;
    const std::string_view folder =
        nameStart > lead ? path.substr(lead, nameStart - lead - 1) : std::string_view();
    if (!haveLastFolder || folder != lastFolder) {
      for (std::size_t start = 0; start < folder.size();) {
        std::size_t end = folder.find('/', start);
        if (end == std::string_view::npos) end = folder.size();
        const std::string_view prefix = folder.substr(0, end);
        const std::string_view part = folder.substr(start, end - start);
        if (!part.empty() && foldersSeen.insert(prefix).second && !folderEntries.contains(prefix) &&
            filter.Matches(part)) {
          rows.push_back(TListRow{kNoEntry, entryIndex, static_cast<uint32_t>(lead + start),
                                  static_cast<uint32_t>(part.size()), TRowKind::ImplicitFolder});
        }
        start = end + 1;
      }
      lastFolder = folder;
      haveLastFolder = true;
    }

    if (name.empty() || !filter.Matches(name)) continue;
    rows.push_back(TListRow{entryIndex, entryIndex, static_cast<uint32_t>(nameStart),
                            static_cast<uint32_t>(name.size()),
                            item.Directory() ? TRowKind::DirectoryEntry : TRowKind::File});
  }
}

}  // namespace velmor::browser
