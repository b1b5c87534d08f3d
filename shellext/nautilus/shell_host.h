#pragma once
// The file manager's half of the handshake, without GTK: finds the registered menu library,
// loads it, and drives one menu object through its exports and interfaces exactly as the
// Windows shell does (DllGetClassObject, Initialize with the selection, QueryContextMenu into a
// recording menu, measuring and painting of owner-drawn entries, InvokeCommand).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shellext/recording_menu.h"
#include "shellext/shell_interfaces.h"

namespace velmor::shell {

// The first identifier the host gives a menu request.
inline constexpr uint32_t kHostFirstId = 1;

// One entry as the host shows it.
struct HostEntry {
  std::string label;
  uint32_t offset = 0;               // what InvokeCommand receives
  bool enabled = true;
  MenuBitmap icon = MenuBitmap::None;
  std::vector<std::string> children;  // the preview: its file names (choosing one opens the archive)
};

// The library the handler keys point at: the "*" handler's class identifier, that class's
// in-process server. Nothing when the handler is not registered (setup was not run). A class
// without a recorded server falls back to <program-files>/Kestrune/Velmor/velmorshell.so.
std::optional<std::filesystem::path> RegisteredMenuLibrary();

// A loaded menu library; it stays loaded while any menu object made from it is alive.
class MenuLibrary {
 public:
  static std::shared_ptr<MenuLibrary> Load(const std::filesystem::path& file);
  ~MenuLibrary();
  // A new, initialised menu object for the selection, asked for IContextMenu3; null on failure.
  IContextMenu3* CreateMenu(const std::vector<std::string>& paths) const;

 private:
  void* handle_ = nullptr;
  DllGetClassObjectFn getClassObject_ = nullptr;
};

// A menu object with what it put into the menu, as entries in the order shown.
class HostMenu {
 public:
  // Composes the menu for the selection; nullopt when the library offers nothing.
  static std::shared_ptr<HostMenu> Compose(std::shared_ptr<MenuLibrary> library, const std::vector<std::string>& paths);
  ~HostMenu();

  const std::vector<HostEntry>& Entries() const { return entries_; }
  // Runs the command of an entry.
  void Invoke(uint32_t offset) const;

 private:
  std::shared_ptr<MenuLibrary> library_;
  IContextMenu3* menu_ = nullptr;
  std::vector<HostEntry> entries_;
};

}  // namespace velmor::shell
