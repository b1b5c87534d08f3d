/*
 * Records inserted entries in a vector in position order for a host to read afterwards;
 * placeholder separators stand for the host's own entries so positions count as in the real menu.
 */
#include "shellext/recording_menu.h"

namespace velmor::shell {

RecordingMenu::RecordingMenu(uint32_t existing) {
  for (uint32_t i = 0; i < existing; ++i) items_.push_back({MenuItemKind::Separator, 0, "(host)", true});
}

bool RecordingMenu::InsertItem(uint32_t position, const MenuItem& item) {
  try {
    RecordedItem r{item.kind, item.id, item.text ? item.text : "", item.enabled};
    // A position past the end appends: with 2 placeholders, InsertItem(5, ...) lands at index 2.
    const size_t at = position >= items_.size() ? items_.size() : position;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(r));
    return true;
  } catch (...) {
    return false;
  }
}

bool RecordingMenu::SetItemBitmaps(uint32_t position, MenuBitmap checked, MenuBitmap unchecked) {
  if (position >= items_.size()) return false;
  items_[position].checked = checked;
  items_[position].unchecked = unchecked;
  return true;
}

}  // namespace velmor::shell
