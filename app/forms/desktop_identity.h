#pragma once
// Ties the program's windows to what is installed for the desktop: the desktop entry
// "velmor.desktop" (so a Wayland compositor or task bar finds its name and icon) and the
// window icon "velmor" from the icon theme (the hicolor icons installed with the program).
// Run from the build folder, where no icon is installed, the windows keep Qt's default icon.

namespace velmor::forms {

inline constexpr const char* kDesktopEntryName = "velmor";  // velmor.desktop, icon "velmor"

// Sets the application's desktop file name and, when the icon theme has it, its window icon.
void UseDesktopIdentity();

}  // namespace velmor::forms
