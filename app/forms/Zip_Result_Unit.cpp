#include "app/forms/Zip_Result_Unit.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "app/browser/cell_text.h"
#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/form_translation.h"

namespace velmor::forms {

namespace {

constexpr int kPathRole = Qt::UserRole;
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
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(2);
  ListView1->setHeaderLabels({QStringLiteral("파일"), QStringLiteral("결과")});
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->header()->setStretchLastSection(false);
  ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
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
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TZip_Result_Form::ListView1DblClick);

  TranslateComponent(this);
  resize(kInitialSize);
  CentreOnMainWindowWhenShown(this);
}

void TZip_Result_Form::SetReport(const app::TExtractReport& report) {
  const std::string text = report.notice.empty() ? report.summary : report.notice + "\n" + report.summary;
  Label1->setText(QString::fromStdString(text));
  ListView1->clear();
  for (const app::TReportRow& row : report.rows) {
    auto* item = new QTreeWidgetItem(ListView1);  // owned by the list
    item->setText(0, QString::fromStdString(browser::VisibleName(row.path)));
    item->setText(1, QString::fromStdString(row.outcome));
    item->setData(0, kPathRole, QString::fromStdString(row.path));
  }
  FOpenFolder = report.openFolder;
  SelectFile = report.selectFile;
}

void TZip_Result_Form::Button1Click() {
  // Closing must not open the folder a second time.
  FOpenFolder = false;
  if (!SelectFile.empty() && showInFolder_) showInFolder_(SelectFile);
}

void TZip_Result_Form::ListView1DblClick() {
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  if (selected.size() != 1) return;
  const QTreeWidgetItem* row = selected.front();
  if (row->text(1) != TrText("성공")) return;
  if (showInFolder_) showInFolder_(row->data(0, kPathRole).toString().toStdString());
}

}  // namespace velmor::forms
