#pragma once
// The list's search field: which rows a typed pattern keeps. The pattern is matched against a
// row's name (the last component of an entry's path) without regard to case, folded as the
// list's sorting folds it. "*" stands for any run of characters and "?" for one character;
// a pattern with neither is looked for anywhere in the name ("rep" finds "Report.txt"), one
// with them must match the whole name ("*.txt"). Leading and trailing blanks of the typed
// text are ignored; an empty pattern keeps everything.
#include <string>
#include <string_view>

#include "app/browser/folder_list.h"

namespace velmor::browser {

class TNameFilter {
 public:
  TNameFilter() = default;
  explicit TNameFilter(std::string_view pattern);

  bool Empty() const { return pattern_.empty(); }
  bool Matches(std::string_view name) const;

 private:
  std::u32string pattern_;  // folded; "*" and "?" stand for themselves as wildcards
  bool anywhere_ = false;   // no wildcard: a match anywhere in the name
  bool asciiPattern_ = false;
  std::string asciiPatternText_;  // the pattern in lower case, when it is ASCII
  // Folded names, kept to spare an allocation per row.
  mutable std::u32string name_;
  mutable std::string asciiName_;
};

// Drops the rows of a folder's list whose caption does not match, ".." included; an empty
// filter leaves the list as it is.
void FilterFolderList(TFolderList& list, const TNameFilter& filter);

// Fills list with a row for every entry of the archive whose name matches, wherever it lies,
// in the entries' order: its caption is the name alone (the folder column shows where it
// lies). Entries without a name ("" or a path ending in "/") have no row. A folder that has
// no entry of its own (it exists only in other entries' paths) is matched by its name as
// well: one implicit-folder row, placed before the first entry below it. An empty filter
// gives every entry and every such folder.
void FillMatchingEntries(TFolderList& list, EntryList entries, const TNameFilter& filter);

}  // namespace velmor::browser
