/*
 * Turns a set of selected list rows into status numbers and a preview choice. SummarizeSelection
 * counts the rows that carry an entry and sums the file sizes. SelectionPanels maps those totals
 * onto the two panels, and DecidePreview reuses the count, so only a selection with a single entry
 * row changes the preview.
 */
#include "app/browser/selection_status.h"

#include <algorithm>

#include "common/text_utf.h"

namespace velmor::browser {

TSelectionTotals SummarizeSelection(const TFolderList& list, RowSelection selected) {
  TSelectionTotals totals;
  for (const std::size_t index : selected) {
    const TListRow& row = list.Row(index);
    // Rows without an entry count neither toward the selection count nor toward the size.
    if (row.Data == kNoEntry) continue;
    ++totals.FSelCount;
    if (row.Kind == TRowKind::File) {
      // Wraps instead of overflowing on absurd sizes, like the archive total.
      totals.SelectedBytes =
          static_cast<int64_t>(static_cast<uint64_t>(totals.SelectedBytes) + list.EntryOf(row)->FileSize);
    }
  }
  return totals;
}

TSelectionPanels SelectionPanels(const TSelectionTotals& totals, bool archiveShown, int64_t totalSize) {
  TSelectionPanels panels;
  // With nothing selected, panel 1 stays empty and panel 2 shows the archive total only while an
  // archive is shown; otherwise both panels are empty.
  if (totals.FSelCount < 1) {
    if (archiveShown) panels.SizeBytes = totalSize;
  } else {
    panels.SelectedCount = totals.FSelCount;
    panels.SizeBytes = totals.SelectedBytes;
  }
  return panels;
}

bool HasSelectedFile(const TFolderList& list, RowSelection selected) {
  return std::any_of(selected.begin(), selected.end(),
                     [&](std::size_t index) { return list.Row(index).Kind == TRowKind::File; });
}

std::string_view ExtensionOf(std::string_view caption) {
  const std::size_t dot = caption.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : caption.substr(dot);
}

TPreviewDecision DecidePreview(const TFolderList& list, RowSelection selected) {
  // An empty selection, or one with zero or several entry rows, keeps the default decision:
  // Unchanged, no entry, preview folder kept.
  if (selected.empty() || SummarizeSelection(list, selected).FSelCount != 1) return {};

  // The lowest index is the row shown first in the list, whatever order the selection came in.
  const std::size_t first = *std::min_element(selected.begin(), selected.end());
  const TListRow& row = list.Row(first);
  if (row.Data == kNoEntry) return {TPreviewAction::Hide, kNoEntry, false};

  // Upper-casing lets "photo.jpg" compare equal to ".JPG" in the table.
  const std::string extension = common::AsciiUpper(ExtensionOf(list.CaptionOf(row)));
  const bool previewable = std::find(std::begin(kPreviewExtensions), std::end(kPreviewExtensions),
                                     extension) != std::end(kPreviewExtensions);
  if (!previewable) return {TPreviewAction::ClearAndHide, kNoEntry, false};
  if (row.Kind == TRowKind::DirectoryEntry) return {TPreviewAction::Unchanged, kNoEntry, true};
  return {TPreviewAction::ExtractAndShow, row.Data, true};
}

}  // namespace velmor::browser
