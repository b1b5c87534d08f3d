#pragma once
// What a change of the list's selection means: the selection totals, the status panels as
// numbers (the window formats them with the translated texts), whether "open" applies, and
// what to do with the preview picture.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "app/browser/folder_list.h"

namespace velmor::browser {

// Selected rows are given as row indexes of the list, in any order.
using RowSelection = std::span<const std::size_t>;

struct TSelectionTotals {
  int32_t FSelCount = 0;      // selected rows that stand for an entry
  int64_t SelectedBytes = 0;  // uncompressed sizes of those with a size cell (files)
};

// zip_ListViewSelectItem, step 1.
TSelectionTotals SummarizeSelection(const TFolderList& list, RowSelection selected);

// Status panels 1 and 2 as data. An empty optional is an empty panel.
struct TSelectionPanels {
  // Panel 1: the selected-count text ("%d개 선택되었습니다.") formatted with this count.
  std::optional<int32_t> SelectedCount;
  // Panel 2: SizePanelText of these bytes.
  std::optional<int64_t> SizeBytes;
};

// zip_ListViewSelectItem, step 2 (and the panels right after a folder's list is filled, with
// empty totals): nothing selected shows the archive's total while an archive is shown.
TSelectionPanels SelectionPanels(const TSelectionTotals& totals, bool archiveShown, int64_t totalSize);

// True when at least one selected row stands for an entry that is not a directory.
bool HasSelectedFile(const TFolderList& list, RowSelection selected);

enum class TPreviewAction : uint8_t {
  Unchanged,       // leave the picture as it is
  Hide,            // hide the picture and its splitter
  ClearAndHide,    // ClearPreview, then hide the picture and its splitter
  ExtractAndShow,  // extract Entry into the preview folder and show its thumbnail
};

struct TPreviewDecision {
  TPreviewAction Action = TPreviewAction::Unchanged;
  int32_t Entry = kNoEntry;          // for ExtractAndShow
  bool RemovePreviewFolder = false;  // delete the preview folder afterwards
};

// Picture and sound types that get a preview, upper case with the dot.
inline constexpr std::string_view kPreviewExtensions[] = {".BMP", ".PNG", ".ICO", ".GIF", ".MP3", ".JPG"};

// zip_ListViewSelectItem, step 3. Only a selection with exactly one entry row changes the
// preview; the row looked at is the first selected row of the list, which may be ".." or an
// implicit folder selected beside one entry. A directory entry with a previewable name leaves
// the picture unchanged but still removes the preview folder.
TPreviewDecision DecidePreview(const TFolderList& list, RowSelection selected);

// The extension of a caption as the preview judges it: from the last "." on, with the dot;
// empty without a ".".
std::string_view ExtensionOf(std::string_view caption);

}  // namespace velmor::browser
