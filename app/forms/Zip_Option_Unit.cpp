/*
 * Shows one row per extension from the option list loaded from the program's folder, under a
 * single "확장명" group, with the desktop's type name, the program that owns the extension now and
 * that program's icon. A click on a selected row or either all-button builds a fresh
 * DesktopIntegration from IntegrationSetup, lets the integration layer change the associations,
 * redraws the rows and reports that object's problems in one warning box. Each row stores its
 * index into FExtIconList.lines, so the rows must be rebuilt whenever those lines change. "확인"
 * sends the association-change notice and closes the dialog.
 */
#include "app/forms/Zip_Option_Unit.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTreeWidget>

#include "app/forms/app_message_box.h"
#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/form_translation.h"
#include "app/forms/message_font.h"
#include "common/platform_folders.h"
#include "common/shell_api.h"
#include "integration/icon_list.h"

namespace velmor::forms {

namespace {

// Holds the row's index into FExtIconList.lines, not its position among the rows, because lines
// with an empty extension get no row.
constexpr int kIndexRole = Qt::UserRole;
constexpr QSize kInitialSize(520, 460);

// The desktop's name for the type of files with this extension; empty when it does not know it.
QString TypeName(const std::string& extension) {
  // The "x" prefix makes a file name, and MatchExtension judges it by that name alone without
  // reading any file. The extension is lowercased, so the case used in the list does not matter.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + QString::fromStdString(extension).toLower(),
                                                         QMimeDatabase::MatchExtension);
  // A default type means the database did not recognise the name; its generic comment is dropped
  // so that the column stays blank.
  return type.isDefault() ? QString() : type.comment();
}

QIcon ProgramIcon(const std::string& icon) {
  if (icon.empty()) return {};
  const QString name = QString::fromStdString(icon);
  // An absolute path is treated as an icon file; any other text is looked up as a name in the icon
  // theme.
  if (name.startsWith(QLatin1Char('/'))) return QIcon(name);
  return QIcon::fromTheme(name);
}

// The text before the first '=', for example "zip=3" gives "zip". A line without '=' is returned
// whole, since substr(0, npos) takes everything.
std::string ExtensionOf(const std::string& line) { return line.substr(0, line.find('=')); }

}  // namespace

TZip_Option_Form::TZip_Option_Form(QWidget* parent, std::filesystem::path programPath, std::string language)
    : QDialog(parent),
      programPath_(programPath.empty() ? common::ProgramPath() : std::move(programPath)),
      language_(std::move(language)) {
  setObjectName(QStringLiteral("Zip_Option_Form"));
  setWindowTitle(QStringLiteral("환경설정"));
  setFont(MessageFont());
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(3);
  ListView1->setHeaderLabels({QStringLiteral("이름"), QStringLiteral("설명"), QStringLiteral("현재 기본값")});
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setIconSize(QSize(32, 32));
  ListView1->header()->setStretchLastSection(false);
  ListView1->header()->resizeSection(0, 120);
  ListView1->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  ListView1->header()->resizeSection(2, 150);

  Button1 = NewDialogButton(this, "Button1", "전체선택");
  Button2 = NewDialogButton(this, "Button2", "전체해제");
  Button3 = NewDialogButton(this, "Button3", "확인");
  Button3->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(RightAlignedRow({Button1, Button2}));
  layout->addWidget(ListView1, 1);
  layout->addLayout(RightAlignedRow({Button3}));

  connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) { ListView1Click(row); });
  connect(Button1, &QPushButton::clicked, this, &TZip_Option_Form::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TZip_Option_Form::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TZip_Option_Form::Button3Click);

  TranslateComponent(this);
  // This must run before FillList, because every row reads its line through the stored index.
  FExtIconList = integration::LoadOptionExtensions(programPath_.parent_path());
  FillList();
  resize(kInitialSize);
  CentreOnMainWindowWhenShown(this);
}

integration::DesktopIntegrationSetup TZip_Option_Form::IntegrationSetup() const {
  integration::DesktopIntegrationSetup setup = integration::DefaultDesktopIntegrationSetup();
  setup.programPath = programPath_;
  return setup;
}

void TZip_Option_Form::FillList() {
  ListView1->clear();
  // clear() has already deleted the previous group item along with its rows, so group_ now points
  // only to this new one.
  group_ = new QTreeWidgetItem(ListView1);  // the one group, "확장명"
  group_->setText(0, TrText("확장명"));
  group_->setFirstColumnSpanned(true);
  // Enabled but not selectable, so a click on the group never gets past the isSelected check in
  // ListView1Click.
  group_->setFlags(Qt::ItemIsEnabled);
  for (size_t i = 0; i < FExtIconList.lines.size(); ++i) {
    if (ExtensionOf(FExtIconList.lines[i]).empty()) continue;
    auto* row = new QTreeWidgetItem(group_);
    row->setData(0, kIndexRole, static_cast<qulonglong>(i));
    RefreshRow(row);
  }
  group_->setExpanded(true);
}

void TZip_Option_Form::RefreshRow(QTreeWidgetItem* row) {
  const size_t index = row->data(0, kIndexRole).toULongLong();
  const std::string extension = ExtensionOf(FExtIconList.lines[index]);
  // The current owner is read from a fresh object each time, so the row shows the desktop's state
  // after any change.
  integration::DesktopIntegration target(IntegrationSetup());
  const integration::ExtensionOwner owner = integration::OwnerOf(target, extension, language_);
  row->setText(0, QString::fromStdString(extension));
  row->setText(1, TypeName(extension));
  row->setText(2, QString::fromStdString(owner.name));
  // With no owner, any icon left from an earlier refresh is cleared.
  row->setIcon(0, owner.name.empty() ? QIcon() : ProgramIcon(owner.icon));
}

void TZip_Option_Form::ListView1Click(QTreeWidgetItem* row) {
  if (!row || row == group_ || !row->isSelected()) return;
  const size_t index = row->data(0, kIndexRole).toULongLong();
  integration::DesktopIntegration target(IntegrationSetup());
  const bool taken = integration::ToggleExtension(target, FExtIconList, index);
  RefreshRow(row);
  // Once the extension is taken and its line names an icon, the text after '=' is looked up in the
  // icon library. It replaces the owner's icon only when the theme has it.
  if (taken && !integration::OptionIconValue(FExtIconList, index).empty()) {
    const std::string& line = FExtIconList.lines[index];
    const QIcon own = QIcon::fromTheme(QString::fromStdString(
        integration::IconLibraryIconName(FExtIconList.library, line.substr(line.find('=') + 1))));
    if (!own.isNull()) row->setIcon(0, own);
  }
  ReportProblems(target);
}

void TZip_Option_Form::Button1Click() {
  // The rows are removed before the change and rebuilt by FillList afterwards, so each one shows
  // its new owner.
  ListView1->clear();
  integration::DesktopIntegration target(IntegrationSetup());
  integration::SetAllExtensions(target, true);
  FillList();
  ReportProblems(target);
}

void TZip_Option_Form::Button2Click() {
  ListView1->clear();
  integration::DesktopIntegration target(IntegrationSetup());
  integration::SetAllExtensions(target, false);
  FillList();
  ReportProblems(target);
}

void TZip_Option_Form::Button3Click() {
  // Sent once on closing rather than after each toggle.
  common::NotifyAssociationsChanged();
  accept();
}

void TZip_Option_Form::ReportProblems(const integration::DesktopIntegration& target) {
  const std::vector<std::string> problems = target.Problems();
  // When nothing failed, no box is shown; otherwise each problem follows the heading after a blank
  // line.
  if (problems.empty()) return;
  QString text = TrText("파일 연결을 모두 바꾸지 못했습니다.");
  for (const std::string& p : problems) text += QStringLiteral("\n\n") + QString::fromStdString(p);
  AppMessageBox(this, text, QMessageBox::Warning, QMessageBox::Ok);
}

}  // namespace velmor::forms
