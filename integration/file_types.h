#pragma once
// Taking archive file types over and giving them back. The registry store keeps, per
// extension E, the file type "Velmor" + E with its description, icon and open command, and
// the previous owner in the value "VelmorBackup"; the desktop's side is the default
// application of E's MIME types in the user's mimeapps.list (see DesktopIntegration).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "integration/desktop_integration.h"

namespace velmor::integration {

// The extensions taken over when the icon library yields no list (37, each ".EXT").
inline constexpr std::string_view kFixedExtensions =
    ".001|.7Z|.ZIP|.RAR|.CAB|.ISO|.XZ|.LZMA|.TAR|.CPIO|.BZ2|.BZIP2|.TBZ2|.TBZ|.GZ|.GZIP|.TGZ|.TPZ|.Z|.TAZ|"
    ".LZH|.LHA|.RPM|.DEB|.ARJ|.VHD|.WIM|.FAT|.NTFS|.DMG|.HFS|.XAR|.SQUASHFS|.ACE|.LZX|.ALZ|.EGG";

// The fixed list as icon-list lines: ".001=0", ".7Z=0", ...
std::vector<std::string> FixedExtensionList();

// Names formed from an extension: Velmor.ZIP, VelmorBackup, "Velmor ZIP File".
std::string FileTypeIdentifier(std::string_view extension);
std::string BackupValueName(std::string_view identifier);
std::string FileTypeDescription(std::string_view identifier);
// "Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\" + E + "\UserChoice"
std::string UserChoiceKey(std::string_view extension);

// The open command written when none is given: the program in quotes, a space, "%1" in quotes.
std::string DefaultOpenCommand(const std::filesystem::path& program);

// Takes one file type over (takeOver) or gives it back. identifier: "Velmor.ZIP"; nothing
// happens without a dot. command and icon may be empty.
void RegisterFileType(DesktopIntegration& target, std::string_view identifier, std::string_view command,
                      std::string_view icon, bool takeOver);

// RegisterFileType for every line of the icon list of the icon library (beside the program),
// or of the fixed list when the library yields none.
void RegisterAllFileTypes(DesktopIntegration& target, bool takeOver);

// True when the extension is taken over in the registry store: its default names Velmor's
// type and that type's key exists.
bool IsTakenOver(DesktopIntegration& target, std::string_view extension);

// The desktop entry file of the application that opens the extension now (for its first
// MIME type that has one), or empty.
std::filesystem::path GetAssociatedProgram(DesktopIntegration& target, std::string_view extension);

// True when the entry file is Velmor's own (velmor.desktop, wherever it is installed).
bool IsOwnProgram(const std::filesystem::path& desktopFile);

}  // namespace velmor::integration
