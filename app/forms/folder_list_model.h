#pragma once
// The list of the shown folder as a Qt item model: one row per row of the browser's folder
// list, the seven columns of the list (name, size, packed size, ratio, encrypted, folder,
// CRC). The details view shows every column; the icon and list views show the names.
#include <QAbstractTableModel>
#include <QIcon>
#include <functional>
#include <string>
#include <vector>

#include "app/browser/folder_list.h"

namespace velmor::forms {

class TFileIcons;

class TFolderListModel : public QAbstractTableModel {
 public:
  TFolderListModel(TFileIcons& icons, QObject* parent = nullptr);

  // The Korean captions of the columns (message ids), in column order.
  static const std::vector<std::string>& ColumnCaptions();

  // Changes the rows inside a model reset (fill, sort, clear). The list refers to the
  // session's entries, so it must be emptied before the session's archive goes away.
  void Rebuild(const std::function<void(browser::TFolderList&)>& change);
  void Clear();

  const browser::TFolderList& List() const { return list_; }
  const browser::TListRow& Row(int row) const { return list_.Row(static_cast<std::size_t>(row)); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Header labels are translated each time they are asked for, so a language switch only has
  // to tell the views that they changed.
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QIcon RowIcon(int row) const;

  TFileIcons& icons_;
  browser::TFolderList list_;
  std::string thousandsSeparator_;
  // Icons of file rows, looked up when a row is first shown.
  mutable std::vector<QIcon> rowIcons_;
};

}  // namespace velmor::forms
