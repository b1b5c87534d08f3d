/*
 * Shows an extraction report. SetReport fills a text label, a row model shown in a tree view, and
 * the open-folder state. The folder button and double-clicks on a row reach the file manager
 * through the function given to the constructor. After the dialog closes, the caller reads
 * OpenFolder to decide whether to open the destination folder.
 */
#include "app/forms/Zip_Result_Unit.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/form_translation.h"
#include "app/forms/report_rows_model.h"

namespace velmor::forms {

namespace {

constexpr QSize kInitialSize(560, 380);

}  // namespace

TZip_Result_Form::TZip_Result_Form(TShowInFolder showInFolder, QWidget* parent)
    : QDialog(parent), showInFolder_(std::move(showInFolder)) {
  setObjectName(QStringLiteral("Zip_Result_Form"));
  setWindowTitle(QStringLiteral("보고서"));
  setSizeGripEnabled(true);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  KeepUntranslated(Label1);  // composed by the session in the current language
  ListView1 = new QTreeView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  // The model is parented to the view and is destroyed with it.
  rowsModel_ = new TReportRowsModel(ListView1);
  ListView1->setModel(rowsModel_);
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->header()->setStretchLastSection(false);
  ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // The first column takes the spare width, and the second column fits its contents.
  ListView1->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

  Button1 = NewDialogButton(this, "Button1", "폴더열기(&F)");
  Button2 = NewDialogButton(this, "Button2", "닫기");
  Button2->setDefault(true);

  auto* buttons = RightAlignedRow({Button1, Button2});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ListView1, 1);
  layout->addLayout(buttons);

  connect(Button1, &QPushButton::clicked, this, &TZip_Result_Form::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
  connect(ListView1, &QTreeView::doubleClicked, this, &TZip_Result_Form::ListView1DblClick);

  TranslateComponent(this);
  resize(kInitialSize);
  CentreOnMainWindowWhenShown(this);
}

void TZip_Result_Form::SetReport(const app::TExtractReport& report) {
  // When there is a notice, the label shows the notice, a newline and then the summary; otherwise
  // it shows the summary alone.
  const std::string text = report.notice.empty() ? report.summary : report.notice + "\n" + report.summary;
  Label1->setText(QString::fromStdString(text));
  rowsModel_->SetRows(report.rowSource);
  FOpenFolder = report.openFolder;
  SelectFile = report.selectFile;
  rowsOnDisk_ = report.rowsOnDisk;
}

void TZip_Result_Form::Button1Click() {
  // Closing must not open the folder a second time.
  FOpenFolder = false;
  // If SelectFile is empty or no function was given, the click only clears the flag.
  if (!SelectFile.empty() && showInFolder_) showInFolder_(SelectFile);
}

void TZip_Result_Form::ListView1DblClick() {
  // A test's rows are entries inside the archive: there is no file of theirs to show.
  if (!rowsOnDisk_) return;
  const QModelIndexList selected = ListView1->selectionModel()->selectedRows();
  // Exactly one row must be selected; a multiple selection opens nothing.
  if (selected.size() != 1) return;
  const app::TReportRow row = rowsModel_->Row(selected.front().row());
  // Only rows whose outcome matches the success text in the current language have a file to show.
  if (QString::fromStdString(row.outcome) != TrText("성공")) return;
  if (showInFolder_) showInFolder_(row.path);
}

}  // namespace velmor::forms
