/*
 * Plans what a drag out of the folder list carries, and makes a fresh folder for each drag.
 * PlanDragOut merges the entries from EntriesToExtract with everything below each implicit folder
 * row, and collects one offered path per selected row. NewDragFolder returns a numbered 0700
 * directory below parent.
 */
#include "app/forms/drag_out.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <set>

#include "app/forms/extract_selection.h"

namespace velmor::forms {

namespace {

std::string_view WithoutLeadingSlash(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

}  // namespace

TDragOutPlan PlanDragOut(const browser::TFolderList& list, std::span<const std::size_t> selectedRows,
                         const std::string& folderPath) {
  TDragOutPlan plan;
  // The set drops an entry reached twice, such as a file selected on its own and also lying under
  // a selected folder, and keeps entries sorted by index.
  std::set<int32_t> entries;
  for (const int32_t entry : EntriesToExtract(list, selectedRows)) entries.insert(entry);
  const browser::EntryList all = list.Entries();
  const std::string folder(WithoutLeadingSlash(folderPath));
  for (const std::size_t row : selectedRows) {
    // Row indices past the end are skipped.
    if (row >= list.RowCount()) continue;
    const browser::TListRow& r = list.Row(row);
    switch (r.Kind) {
      case browser::TRowKind::Parent:
        break;
      case browser::TRowKind::ImplicitFolder: {
        const std::string path = folder + std::string(list.Caption(row));
        plan.Offered.push_back(path);
        // The trailing slash stops "docs" from matching "docs2/a". With folder "a/" and caption
        // "b", the prefix is "a/b/".
        const std::string prefix = path + "/";
        for (std::size_t i = 0; i < all.size(); ++i) {
          if (WithoutLeadingSlash(all[i]->PackedName).starts_with(prefix)) entries.insert(static_cast<int32_t>(i));
        }
        break;
      }
      default:
        plan.Offered.emplace_back(WithoutLeadingSlash(list.EntryOf(r)->PackedName));
        break;
    }
  }
  plan.Entries.assign(entries.begin(), entries.end());
  return plan;
}

std::filesystem::path NewDragFolder(const std::filesystem::path& parent) {
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  // The shared atomic counter gives each call its own number, and after 100 refused names the
  // result is empty.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder = parent / ("drag-" + std::to_string(++counter));
    // mkdir refuses a name that exists (a link included), so the folder is ours alone.
    if (::mkdir(folder.c_str(), 0700) == 0) return folder;
  }
  return {};
}

}  // namespace velmor::forms
