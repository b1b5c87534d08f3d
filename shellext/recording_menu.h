#pragma once
// A menu that records what is inserted into it, by position, with identifier, text, state and
// check-mark bitmaps. The GNOME Files module turns its contents into the file manager's menu
// items; tests read it to check the layout.
#include <string>
#include <vector>

#include "shellext/shell_interfaces.h"

namespace velmor::shell {

struct RecordedItem {
  MenuItemKind kind = MenuItemKind::String;
  uint32_t id = 0;
  std::string text;
  bool enabled = true;
  MenuBitmap checked = MenuBitmap::None;
  MenuBitmap unchecked = MenuBitmap::None;
};

class RecordingMenu final : public IMenu {
 public:
  // Starts with `existing` separators standing for the file manager's own entries.
  explicit RecordingMenu(uint32_t existing = 0);

  bool InsertItem(uint32_t position, const MenuItem& item) override;
  bool SetItemBitmaps(uint32_t position, MenuBitmap checked, MenuBitmap unchecked) override;
  uint32_t ItemCount() const override { return static_cast<uint32_t>(items_.size()); }

  const std::vector<RecordedItem>& Items() const { return items_; }

 private:
  std::vector<RecordedItem> items_;
};

}  // namespace velmor::shell
