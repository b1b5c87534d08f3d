#pragma once
// The extract-to dialog's destination rule, apart from the dialog: what the destination field
// shows for the folder chosen in the tree.
#include <string>

namespace velmor::app {

// The archive's file name without its folder and its last extension ("pics.zip" -> "pics",
// "a.tar.gz" -> "a.tar", "README" -> "README"; a name that only starts with a dot keeps it),
// made safe by SafeArchiveFolderName ("...zip" -> "...zip_files", never "..").
std::string ArchiveFolderName(const std::string& archivePath);

// A folder name proposed from an archive's name, checked like an entry name: one component
// that stays where it is put. Empty, ".", "..", or a name with "/" or "\\" becomes the
// archive's full file name followed by "_files".
std::string SafeArchiveFolderName(const std::string& archivePath, const std::string& proposed);

// The destination field for the tree's selected folder: empty when selectedFolder is not an
// existing folder (nothing selected, a file, a vanished folder); else, with createArchiveFolder,
// the folder followed by "/" (unless it already ends in one) and the archive's file name without
// its last extension; otherwise the folder as given.
std::string ExtractToDestination(const std::string& selectedFolder, bool createArchiveFolder,
                                 const std::string& archivePath);

}  // namespace velmor::app
