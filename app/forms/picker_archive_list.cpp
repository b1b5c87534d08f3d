/*
 * FillArchiveFolder takes the folder's rows from browser::FillFolderList, drops unusable names and
 * repeated folders, sorts folders before files and rebuilds the model with a ".." row first. Each
 * name item carries its kind and its path in kPickerKindRole and kPickerPathRole. ArchiveHasFolder
 * decides whether a folder exists by scanning every entry's packed name.
 */
#include "app/forms/picker_archive_list.h"

#include <QLocale>
#include <algorithm>
#include <set>
#include <vector>

#include "app/browser/cell_text.h"
#include "app/browser/folder_list.h"
#include "app/forms/file_icons.h"
#include "app/forms/form_translation.h"
#include "app/session/picker_archive.h"

namespace velmor::forms {

namespace {

struct TRow {
  QString Name;
  std::string Path;
  bool Folder = false;
  // Null for a row the list gives no entry for; such a row gets an empty size cell.
  const engine::TJclCompressionItem* Entry = nullptr;
};

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

void FillArchiveFolder(QStandardItemModel& model, const app::TPickerArchive& archive, const std::string& folder,
                       TFileIcons& icons) {
  // clear() drops the columns and headers too, so they are set again on every fill.
  model.clear();
  model.setColumnCount(2);
  model.setHorizontalHeaderLabels({TrText("파일명"), TrText("파일크기")});

  const browser::TFolderList list = browser::FillFolderList(archive.Entries(), folder, false);
  std::vector<TRow> rows;
  std::set<std::string> folders;  // a folder with an entry of its own and one from paths: once
  for (std::size_t i = 0; i < list.RowCount(); ++i) {
    const browser::TListRow& row = list.Row(i);
    const std::string_view caption = list.Caption(i);
    // "." and ".." name no place inside the archive (extraction refuses such paths).
    if (caption.empty() || caption == "." || caption == "..") continue;
    // Path joins folder and the caption's raw bytes ("a/" and "b" give "a/b"), while Name is the
    // visible form used for showing and sorting.
    TRow shown{FromUtf8(browser::VisibleName(caption)), folder + std::string(caption),
               row.Kind != browser::TRowKind::File, list.EntryOf(row)};
    // Only folders are deduplicated, by path, keeping the first row; files are never dropped here.
    if (shown.Folder && !folders.insert(shown.Path).second) continue;
    rows.push_back(std::move(shown));
  }
  // When the kinds differ the comparator returns a.Folder, putting folders first; stable_sort
  // keeps the list's own order among names equal without regard to case.
  std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
    if (a.Folder != b.Folder) return a.Folder;
    return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
  });

  // The ".." row has no path role and an empty size cell; only its kind tells it apart.
  auto* parent = new QStandardItem(icons.Folder(), QStringLiteral(".."));  // owned by the model
  parent->setData(static_cast<int>(TPickerRowKind::Parent), kPickerKindRole);
  parent->setEditable(false);
  model.appendRow({parent, new QStandardItem});
  const QLocale locale;
  for (const TRow& row : rows) {
    auto* name = new QStandardItem(row.Folder ? icons.Folder() : icons.ForFileName(row.Name), row.Name);
    name->setData(static_cast<int>(row.Folder ? TPickerRowKind::Folder : TPickerRowKind::File), kPickerKindRole);
    name->setData(QByteArray(row.Path.data(), static_cast<qsizetype>(row.Path.size())), kPickerPathRole);
    name->setEditable(false);
    auto* size = new QStandardItem;
    // The size uses the locale's digit grouping, so 1234567 reads "1,234,567" in English.
    if (!row.Folder && row.Entry) size->setText(locale.toString(static_cast<qulonglong>(row.Entry->FileSize)));
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    size->setEditable(false);
    model.appendRow({name, size});
  }
}

bool ArchiveHasFolder(const app::TPickerArchive& archive, std::string_view folder) {
  if (folder.empty()) return true;
  for (const engine::TJclCompressionItem* item : archive.Entries()) {
    std::string_view path = item->PackedName.view();
    // One leading "/" is dropped so that such names compare with folder, which has none.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // Any entry strictly below folder proves it: "a/b" for folder "a/", but not "a/" itself.
    if (path.size() > folder.size() && path.starts_with(folder)) return true;
    // A directory entry stored without its trailing "/" also counts: "a" for folder "a/".
    if (item->Directory() && path.size() + 1 == folder.size() && folder.starts_with(path)) return true;
  }
  return false;
}

}  // namespace velmor::forms
