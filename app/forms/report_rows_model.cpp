/*
 * The model keeps a shared report and makes a row only through Row, which remembers the last row
 * made in last_. data serves both the display text and kPathRole from that row, and SetRows swaps
 * the report and empties the cache inside one model reset.
 */
#include "app/forms/report_rows_model.h"

#include <algorithm>
#include <climits>

#include "app/browser/cell_text.h"
#include "app/forms/form_translation.h"

namespace velmor::forms {

void TReportRowsModel::SetRows(std::shared_ptr<const app::TReportRows> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  // Emptied inside the reset, so no row of the old report can be returned for the new one.
  last_.reset();
  endResetModel();
}

app::TReportRow TReportRowsModel::Row(int row) const {
  // One row is cached: asking for rows 5, 6 and 5 makes row 5 twice.
  if (!last_ || last_->first != row) last_.emplace(row, rows_->Row(static_cast<size_t>(row)));
  return last_->second;
}

int TReportRowsModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !rows_) return 0;
  // Qt counts rows in int, so a report longer than INT_MAX shows only its first INT_MAX rows.
  return static_cast<int>(std::min<size_t>(rows_->Count(), static_cast<size_t>(INT_MAX)));
}

int TReportRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TReportRowsModel::data(const QModelIndex& index, int role) const {
  // rowCount() is 0 when no report is set, so this check also keeps Row from reaching a null
  // rows_.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  // The full path is given for either column.
  if (role == kPathRole) return QString::fromStdString(Row(index.row()).path);
  if (role != Qt::DisplayRole) return {};
  const app::TReportRow row = Row(index.row());
  if (index.column() == 0) return QString::fromStdString(browser::VisibleName(row.path));
  return QString::fromStdString(row.outcome);
}

QVariant TReportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return TrText("파일");
  if (section == 1) return TrText("결과");
  return {};
}

Qt::ItemFlags TReportRowsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace velmor::forms
