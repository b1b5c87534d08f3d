#pragma once
// The file picker's list of a folder inside an archive: "..", then the folder's sub-folders,
// then its files, each group by name without regard to case. Names are shown as the main
// list shows them (control characters and malformed bytes made visible); each row keeps its
// kind and its path inside the archive.
#include <QStandardItemModel>
#include <string>
#include <string_view>

namespace velmor::app {
class TPickerArchive;
}

namespace velmor::forms {

class TFileIcons;

enum class TPickerRowKind : int { Parent, Folder, File };
inline constexpr int kPickerKindRole = Qt::UserRole + 1;
inline constexpr int kPickerPathRole = Qt::UserRole + 2;  // path inside the archive (bytes), no "/" at its end

// Fills model (columns name and size) with the rows of folder ("" for the top, else a path
// ending in "/").
void FillArchiveFolder(QStandardItemModel& model, const app::TPickerArchive& archive, const std::string& folder,
                       TFileIcons& icons);

// True when folder ("" for the top, else a path ending in "/") holds an entry of the archive.
bool ArchiveHasFolder(const app::TPickerArchive& archive, std::string_view folder);

}  // namespace velmor::forms
