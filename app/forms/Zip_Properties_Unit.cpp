/*
 * Builds a read-only table of label and value rows, filled once in the constructor from the lines
 * given, with a single close button. ValueOf then looks up a value by its label text.
 */
#include "app/forms/Zip_Properties_Unit.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "app/browser/cell_text.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/form_translation.h"

namespace velmor::forms {

TZip_Properties_Form::TZip_Properties_Form(QWidget* parent, const char* title,
                                           const std::vector<app::TPropertyLine>& lines)
    : QDialog(parent) {
  setObjectName(QStringLiteral("Zip_Properties_Form"));
  setWindowTitle(QString::fromUtf8(title));
  auto* layout = new QVBoxLayout(this);

  table_ = new QTreeWidget(this);
  table_->setObjectName(QStringLiteral("lvProperties"));
  table_->setColumnCount(2);
  table_->setHeaderHidden(true);
  table_->setRootIsDecorated(false);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setWordWrap(true);
  KeepUntranslated(table_);  // the lines come translated, and the values are data
  // Each line becomes one top-level row, in the given order; an empty vector leaves the table
  // empty.
  for (const app::TPropertyLine& line : lines) {
    auto* item = new QTreeWidgetItem(table_);  // owned by the table
    item->setText(0, QString::fromStdString(line.label));
    // Names keep their invisible characters visible, as in the list.
    item->setText(1, QString::fromStdString(browser::VisibleName(line.value)));
    // The tooltip repeats the value, so a long name cut off by the column can still be read in
    // full.
    item->setToolTip(1, item->text(1));
  }
  // The label column is fitted to its widest text, and the value column stretches to take the
  // remaining width.
  table_->resizeColumnToContents(0);
  table_->header()->setStretchLastSection(true);
  layout->addWidget(table_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(QStringLiteral("닫기"), QDialogButtonBox::AcceptRole);
  close->setObjectName(QStringLiteral("btnClose"));
  close->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);

  TranslateComponent(this);
  resize(440, 420);
  CentreOnMainWindowWhenShown(this);
}

QString TZip_Properties_Form::ValueOf(const QString& label) const {
  for (int row = 0; row < table_->topLevelItemCount(); ++row) {
    // The first row whose label matches exactly is returned; any later rows with the same label
    // are never reached.
    if (table_->topLevelItem(row)->text(0) == label) return table_->topLevelItem(row)->text(1);
  }
  return {};
}

}  // namespace velmor::forms
