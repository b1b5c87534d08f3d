#pragma once
// What the options dialog lists and does, without widgets: the extensions it offers (the icon
// library's list, else the fixed one), the program that opens each now, and the click that
// takes an extension over or gives it back.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "integration/desktop_integration.h"

namespace velmor::integration {

struct OptionExtensions {
  std::vector<std::string> lines;  // ".ZIP=identifier"; a line's position is its icon's index
  bool fromLibrary = false;
  std::filesystem::path library;   // the icon library's path (whether or not it exists)
};

// The icon library beside the program, or the 37 fixed extensions when it yields no lines.
OptionExtensions LoadOptionExtensions(const std::filesystem::path& programDir);

struct ExtensionOwner {
  std::filesystem::path desktopFile;  // the entry of the program that opens it, or empty
  std::string name;                   // that entry's Name; empty when none or malformed
  std::string icon;                   // that entry's Icon
  bool velmor = false;                // Velmor opens it now
};

// Who opens the extension now. For an extension the MIME database does not know (so no
// desktop application can be chosen for it), the registry store's record decides whether
// it is Velmor's.
ExtensionOwner OwnerOf(DesktopIntegration& target, std::string_view extension, std::string_view language);

// The icon value for taking over line `index`: the quoted library path, a comma and the index,
// when the library exists; empty otherwise (no icon is written).
std::string OptionIconValue(const OptionExtensions& list, size_t index);

// A click on a row: takes the extension over when another program (or none) opens it, gives
// it back (and tells the desktop) when Velmor does. Returns true when it is Velmor's now.
bool ToggleExtension(DesktopIntegration& target, const OptionExtensions& list, size_t index);

// The all-buttons: every extension of the list taken over or given back, then the notice.
void SetAllExtensions(DesktopIntegration& target, bool takeOver);

}  // namespace velmor::integration
