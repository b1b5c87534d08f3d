#pragma once
// The icon library: the archive types' icons, one per extension, and the list of extensions
// it serves. Its Linux form is a text index "Velmor_Icon.index" beside the program; the icons
// themselves are SVG files installed in the hicolor icon theme under the names the index gives.
//
//   [GROUPICON]                  the library's icons in order: identifier=theme icon name
//   101=velmor-7z
//   102=velmor-zip
//   [DEFAULTICON]                the library's own script lines: identifier ICON "icon file"
//   101 ICON "icons/7z.svg"
//   102 ICON "icons/zip.svg"
//
// A line's position in [GROUPICON] is the icon's index in the library.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::integration {

inline constexpr std::string_view kIconLibraryName = "Velmor_Icon.index";

// programDir / "Velmor_Icon.index"
std::filesystem::path IconLibraryPath(const std::filesystem::path& programDir);

// The icon list: one line per icon of the library, ".EXT=identifier" for the icons that the
// [DEFAULTICON] lines name (the extension is the icon file's base name, in the case written
// there), empty lines for the others. Nothing when the file is missing or cannot be read; an
// empty list when it has no [DEFAULTICON] section.
std::optional<std::vector<std::string>> ReadIconList(const std::filesystem::path& library);

// The theme icon name of the library's icon with that identifier, or empty.
std::string IconLibraryIconName(const std::filesystem::path& library, std::string_view identifier);

}  // namespace velmor::integration
