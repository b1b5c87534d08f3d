#pragma once
// Which entries "Extract selected" marks, from the list's selected rows.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/browser/folder_list.h"

namespace velmor::forms {

// The entry of every selected row that stands for one (".." and implicit folder rows mark
// nothing) and, for each marked directory entry, every entry whose path lies below it (its
// path followed by "/" begins the other's path, case-sensitive). Entry indexes of the list's
// entry list, ascending, each once.
std::vector<int32_t> EntriesToExtract(const browser::TFolderList& list, std::span<const std::size_t> selectedRows);

}  // namespace velmor::forms
