/*
 * Works out which archive entries an extract of the selected list rows covers. It marks the entry
 * behind each selected row, then marks every entry whose path begins with a marked directory's
 * path plus "/", and returns the marked indexes in ascending order.
 */
#include "app/forms/extract_selection.h"

#include <string>

namespace velmor::forms {

std::vector<int32_t> EntriesToExtract(const browser::TFolderList& list, std::span<const std::size_t> selectedRows) {
  const browser::EntryList entries = list.Entries();
  // One flag per entry, so an entry reached through several rows or directories is still returned
  // once.
  std::vector<bool> marked(entries.size(), false);
  std::vector<std::string> directories;
  for (const std::size_t row : selectedRows) {
    if (row >= list.RowCount()) continue;
    const int32_t entry = list.Row(row).Data;
    // Rows without an entry, or with an index past the entry list, mark nothing.
    if (entry == browser::kNoEntry || static_cast<std::size_t>(entry) >= entries.size()) continue;
    marked[static_cast<std::size_t>(entry)] = true;
    if (entries[static_cast<std::size_t>(entry)]->Directory()) {
      std::string path = entries[static_cast<std::size_t>(entry)]->PackedName.str();
      // The trailing "/" keeps "docs" from matching "docsx/b": with "docs/", "docs/a.txt" matches
      // and "docsx/b" does not.
      if (path.empty() || path.back() != '/') path += '/';
      directories.push_back(std::move(path));
    }
  }
  if (!directories.empty()) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      for (const std::string& directory : directories) {
        if (entries[i]->PackedName.compare(0, directory.size(), directory) == 0) {
          marked[i] = true;
          break;
        }
      }
    }
  }
  std::vector<int32_t> result;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked[i]) result.push_back(static_cast<int32_t>(i));
  }
  return result;
}

}  // namespace velmor::forms
