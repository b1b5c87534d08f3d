#pragma once
// The extract-to dialog's destination rule, apart from the dialog: what the destination field
// shows for the folder chosen in the tree.
#include <string>

namespace velmor::app {

// The archive's file name without its folder and its last extension ("pics.zip" -> "pics",
// "a.tar.gz" -> "a.tar", "README" -> "README"; a name that only starts with a dot keeps it).
std::string ArchiveFolderName(const std::string& archivePath);

// The destination field for the tree's selected folder: empty when selectedFolder is not an
// existing folder (nothing selected, a file, a vanished folder); else, with createArchiveFolder,
// the folder followed by "/" (unless it already ends in one) and the archive's file name without
// its last extension; otherwise the folder as given.
std::string ExtractToDestination(const std::string& selectedFolder, bool createArchiveFolder,
                                 const std::string& archivePath);

}  // namespace velmor::app
