#pragma once
// Dragging entries out of the list into a file manager or onto the desktop: the selected rows
// are extracted through the session (its password question, path safety and report of
// failures) into a new private folder, and the drag offers the extracted files and folders
// as a list of file addresses (text/uri-list), which the drop target copies.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/browser/folder_list.h"

namespace velmor::forms {

// What a drag of the selected rows carries: the entries to extract, and the paths (relative
// to the extraction folder, as extraction with folders lays them out) that the drop offers,
// one per selected row.
struct TDragOutPlan {
  std::vector<int32_t> Entries;
  std::vector<std::string> Offered;
};

// folderPath: the path of the folder the list shows ("docs/", empty for the root). A row of
// an entry offers the entry's path; an implicit folder row offers folderPath + its caption and
// takes every entry below it; ".." offers nothing. Paths lose one leading "/".
TDragOutPlan PlanDragOut(const browser::TFolderList& list, std::span<const std::size_t> selectedRows,
                         const std::string& folderPath);

// A new folder for one drag below parent, private to the user (0700); empty when it cannot be made.
std::filesystem::path NewDragFolder(const std::filesystem::path& parent);

}  // namespace velmor::forms
