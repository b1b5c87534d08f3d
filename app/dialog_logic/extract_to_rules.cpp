/*
 * Works out what the extract-to dialog's destination field shows. ExtractToDestination first
 * checks that the chosen folder exists, then, if asked, appends ArchiveFolderName, which drops the
 * last extension and passes the rest through SafeArchiveFolderName so the result stays one path
 * component.
 */
#include "app/dialog_logic/extract_to_rules.h"

#include <filesystem>
#include <system_error>

namespace velmor::app {

std::string SafeArchiveFolderName(const std::string& archivePath, const std::string& proposed) {
  // Any rejected proposal falls back to the full file name plus "_files". For example, "...zip" is
  // cut at its last dot to "..", which is rejected, so it becomes "...zip_files".
  const bool safe = !proposed.empty() && proposed != "." && proposed != ".." &&
                    proposed.find_first_of("/\\") == std::string::npos;
  return safe ? proposed : std::filesystem::path(archivePath).filename().string() + "_files";
}

std::string ArchiveFolderName(const std::string& archivePath) {
  std::string name = std::filesystem::path(archivePath).filename().string();
  const size_t dot = name.find_last_of('.');
  // dot > 0 leaves a name that only starts with a dot whole, so ".bashrc" stays ".bashrc".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return SafeArchiveFolderName(archivePath, name);
}

std::string ExtractToDestination(const std::string& selectedFolder, bool createArchiveFolder,
                                 const std::string& archivePath) {
  std::error_code ec;
  // The error_code overload makes an unreadable path give an empty field instead of throwing.
  if (selectedFolder.empty() || !std::filesystem::is_directory(selectedFolder, ec)) return {};
  if (!createArchiveFolder) return selectedFolder;
  std::string destination = selectedFolder;
  // back() is valid here because the empty case has already returned.
  if (destination.back() != '/') destination += '/';
  return destination + ArchiveFolderName(archivePath);
}

}  // namespace velmor::app
