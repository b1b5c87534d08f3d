/*
 * Shows a browser::TFolderList as a flat Qt table, one model row per list row. Rebuild wraps every
 * change of the list in a model reset and empties the per-row icon cache. Cells are produced on
 * demand: column 0 gives the visible name and icon, and the other columns give cell text using the
 * locale's thousands separator.
 */
#include "app/forms/folder_list_model.h"

#include <QLocale>

#include "app/browser/cell_text.h"
#include "app/browser/list_sort.h"
#include "app/forms/file_icons.h"
#include "app/forms/form_translation.h"

namespace velmor::forms {

namespace {

// The explicit length lets views that are not null-terminated convert correctly.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Columns 1 to 3 hold size, packed size and ratio, which are right-aligned in both the cells and
// the header.
bool IsNumberColumn(int column) { return column >= 1 && column <= 3; }

}  // namespace

TFolderListModel::TFolderListModel(TFileIcons& icons, QObject* parent)
    : QAbstractTableModel(parent), icons_(icons), thousandsSeparator_(QLocale().groupSeparator().toStdString()) {
  // Falls back to the browser's default separator when the locale has no group separator.
  if (thousandsSeparator_.empty()) thousandsSeparator_ = std::string(browser::kDefaultThousandsSeparator);
}

const std::vector<std::string>& TFolderListModel::ColumnCaptions() {
  // These are message ids, translated by TrText each time headerData is asked.
  static const std::vector<std::string> captions = {"이름", "원본크기", "압축크기", "압축률", "암호화", "디렉토리", "CRC"};
  return captions;
}

void TFolderListModel::Rebuild(const std::function<void(browser::TFolderList&)>& change) {
  // Views are told of the reset before the list changes, so they never read rows that no longer
  // exist.
  beginResetModel();
  change(list_);
  // Every icon is reset to null because row numbers now refer to different entries, and the vector
  // gets one slot per new row.
  rowIcons_.assign(list_.RowCount(), QIcon());
  endResetModel();
}

void TFolderListModel::Clear() {
  Rebuild([](browser::TFolderList& list) { list = browser::TFolderList(); });
}

int TFolderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.RowCount());
}

int TFolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : browser::kColumnCount;
}

QIcon TFolderListModel::RowIcon(int row) const {
  // A null icon means not yet looked up. The caller has checked that the row is in range.
  QIcon& cached = rowIcons_[static_cast<std::size_t>(row)];
  if (cached.isNull()) {
    // Folder rows share the folder icon; a file row's icon comes from its caption.
    cached = list_.Image(static_cast<std::size_t>(row)) == browser::TRowImage::Folder
                 ? icons_.Folder()
                 : icons_.ForFileName(FromUtf8(list_.Caption(static_cast<std::size_t>(row))));
  }
  return cached;
}

QVariant TFolderListModel::data(const QModelIndex& index, int role) const {
  // Invalid or out-of-range indexes yield no data, which protects the icon cache's indexing.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      if (index.column() == 0) return FromUtf8(browser::VisibleName(list_.Caption(row)));
      // Only the name column has a tooltip.
      if (role == Qt::ToolTipRole) return {};
      return QString::fromStdString(list_.CellText(row, index.column(), thousandsSeparator_));
    case Qt::DecorationRole:
      if (index.column() == 0) return RowIcon(index.row());
      return {};
    case Qt::TextAlignmentRole:
      return static_cast<int>((IsNumberColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant TFolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= browser::kColumnCount) return {};
  if (role == Qt::DisplayRole) return TrText(ColumnCaptions()[static_cast<std::size_t>(section)]);
  if (role == Qt::TextAlignmentRole) {
    return static_cast<int>((IsNumberColumn(section) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  }
  return {};
}

Qt::ItemFlags TFolderListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Rows are flat and read-only: selectable, never editable, never parents.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace velmor::forms
