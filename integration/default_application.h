#pragma once
// The application the desktop opens a MIME type with, found the way the freedesktop
// "MIME Applications Associations" rules (and xdg-mime) find it: the [Default Applications]
// of the mimeapps.list files of the configuration folders, then of the application folders
// (each desktop-specific "<desktop>-mimeapps.list" before the plain one), taking the first
// listed entry that is installed; then the desktop-entry caches (defaults.list, mimeinfo.cache).
#include <filesystem>
#include <string>
#include <string_view>

namespace velmor::integration {

// The desktop id ("org.gnome.FileRoller.desktop") or empty when no application opens it.
std::string DefaultApplicationFor(std::string_view mimeType);

// The first desktop id of a mimeapps.list value ("a.desktop;b.desktop;" -> "a.desktop").
std::string FirstDesktopId(std::string_view value);

}  // namespace velmor::integration
