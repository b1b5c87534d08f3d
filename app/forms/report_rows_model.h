#pragma once
// The rows of an extraction's report as a Qt item model: two columns, the file and its outcome.
// A row is made from the report (its path and outcome text) only when the view asks for it, so
// a report of a million files costs the window no more than the rows it shows.
#include <QAbstractTableModel>
#include <memory>
#include <optional>

#include "app/session/session_ui.h"

namespace velmor::forms {

class TReportRowsModel : public QAbstractTableModel {
 public:
  explicit TReportRowsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // The role that gives a row's full path (the file column shows it with line breaks visible).
  static constexpr int kPathRole = Qt::UserRole;

  void SetRows(std::shared_ptr<const app::TReportRows> rows);
  // Row `row` as the report makes it.
  app::TReportRow Row(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::shared_ptr<const app::TReportRows> rows_;
  // The last row made: a view asks for both columns of a row one after the other.
  mutable std::optional<std::pair<int, app::TReportRow>> last_;
};

}  // namespace velmor::forms
