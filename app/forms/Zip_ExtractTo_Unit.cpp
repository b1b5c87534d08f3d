/*
 * Builds the extract-to dialog and keeps its destination field in step with a folder tree.
 * Selecting a tree folder, clicking the create-folder option, renaming a new folder in place and
 * choosing an existing recent place all lead to ApplyDestinationRule, which writes the rule's
 * result into Edit1. The place buttons only select tree folders, so they reach the rule through
 * the tree's currentChanged. A recent path that is not an existing folder is written into the
 * field directly. On accept, done records either the tree folder or the typed text in the optional
 * store before the base class closes the dialog.
 */
#include "app/forms/Zip_ExtractTo_Unit.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/dialog_logic/extract_to_rules.h"
#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/form_translation.h"
#include "app/forms/message_font.h"
#include "app/dialog_logic/unique_name.h"
#include "common/platform_folders.h"

namespace velmor::forms {

namespace {

// Fixed client size, applied by setFixedSize after the layout is built and the texts are
// translated.
constexpr QSize kClientSize(699, 528);
constexpr int kTreeIndent = 19;
constexpr int kTreeFontPixels = 12;
constexpr QSize kPlaceButtonSize(84, 64);
constexpr QSize kPlaceIconSize(32, 32);
// Style sheet set on each group box, so only the group titles turn blue and the controls inside
// keep their usual colours.
const char* const kBlueGroupTitle = "QGroupBox::title { color: blue; }";

// Uses the theme icon when the desktop theme has one and the style's built-in pixmap otherwise, so
// every place button gets an icon.
QIcon ThemedOr(const char* themeName, QStyle::StandardPixmap fallback, const QStyle* style) {
  const QIcon themed = QIcon::fromTheme(QString::fromLatin1(themeName));
  return themed.isNull() ? style->standardIcon(fallback) : themed;
}

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

// Example: "/home/u/a.zip" gives "/home/u". A bare file name with no folder gives an empty string,
// which SelectFolder ignores and FillRecentMenu skips.
std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

}  // namespace

TZip_ExtractTo_Form::TZip_ExtractTo_Form(const std::string& archiveName, QWidget* parent)
    : QDialog(parent), archiveName_(archiveName) {
  setObjectName(QStringLiteral("Zip_ExtractTo_Form"));
  setWindowTitle(QStringLiteral("압축풀기"));
  // CustomizeWindowHint turns off the default decorations, so only the listed title, system menu
  // and close button are shown.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  // Top: the destination.
  lblDestination = new QLabel(QStringLiteral("압축 풀 폴더"), this);
  lblDestination->setObjectName(QStringLiteral("lblDestination"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  // Makes Edit1 the label's buddy, so a mnemonic in the label's text moves focus to the field.
  lblDestination->setBuddy(Edit1);

  // Left: the places.
  btnLinks = NewPlaceButton("btnLinks", "최근 위치", ThemedOr("document-open-recent", QStyle::SP_DirIcon, style()));
  btnDesktop = NewPlaceButton("btnDesktop", "바탕 화면", ThemedOr("user-desktop", QStyle::SP_DesktopIcon, style()));
  btnLibrary = NewPlaceButton("btnLibrary", "라이브러리", ThemedOr("user-home", QStyle::SP_DirHomeIcon, style()));
  btnComputer = NewPlaceButton("btnComputer", "컴퓨터", ThemedOr("computer", QStyle::SP_ComputerIcon, style()));
  // The menu is cleared and refilled on every aboutToShow, so it shows the store as it is at the
  // moment the menu opens.
  recentMenu_ = new QMenu(btnLinks);  // owned by the button
  recentMenu_->setObjectName(QStringLiteral("recentMenu"));
  KeepUntranslated(recentMenu_);  // its items are paths
  btnLinks->setMenu(recentMenu_);
  // With InstantPopup, pressing the button opens the menu at once instead of emitting clicked.
  btnLinks->setPopupMode(QToolButton::InstantPopup);
  connect(recentMenu_, &QMenu::aboutToShow, this, &TZip_ExtractTo_Form::FillRecentMenu);
  connect(btnDesktop, &QToolButton::clicked, this, [this] { SelectFolder(DesktopFolder()); });
  connect(btnLibrary, &QToolButton::clicked, this, [this] { SelectFolder(common::HomeDir().string()); });
  // Each place calls SelectFolder, and the tree's currentChanged then rewrites the destination.
  // This happens only when the place differs from the current tree item, because setting the same
  // index again emits nothing.
  connect(btnComputer, &QToolButton::clicked, this, [this] { SelectFolder("/"); });

  // Centre: the folder tree, folders only, hidden ones too.
  folders_ = new QFileSystemModel(this);
  // Hidden folders and drives are listed so any folder can be picked; NoDotAndDotDot keeps "." and
  // ".." out of the tree.
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
  // Writable model: btnNewFolderClick needs it for mkdir and for renaming the new folder in place.
  folders_->setReadOnly(false);  // a new folder is named in place
  folders_->setRootPath(QStringLiteral("/"));
  JamShellTree1 = new QTreeView(this);
  JamShellTree1->setObjectName(QStringLiteral("JamShellTree1"));
  JamShellTree1->setModel(folders_);
  // Only the name column stays visible; the model's other columns are hidden.
  for (int column = 1; column < folders_->columnCount(); ++column) JamShellTree1->hideColumn(column);
  JamShellTree1->setHeaderHidden(true);
  JamShellTree1->setIndentation(kTreeIndent);
  JamShellTree1->setUniformRowHeights(true);
  JamShellTree1->setSelectionMode(QAbstractItemView::SingleSelection);
  // The user cannot start a rename from the tree, but btnNewFolderClick still opens an editor by
  // calling edit() directly.
  JamShellTree1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  JamShellTree1->setDragDropMode(QAbstractItemView::NoDragDrop);
  KeepUntranslated(JamShellTree1);  // folder names are data
  // The slot takes no arguments, so Qt drops the indexes and the rule reads the current item
  // itself. Both mouse and keyboard moves change the current index.
  connect(JamShellTree1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TZip_ExtractTo_Form::ApplyDestinationRule);
  // A new folder named in place keeps its index: follow the new name.
  connect(folders_, &QFileSystemModel::fileRenamed, this, [this] { ApplyDestinationRule(); });
  btnNewFolder = NewDialogButton(this, "btnNewFolder", "새 폴더(&N)");
  connect(btnNewFolder, &QPushButton::clicked, this, &TZip_ExtractTo_Form::btnNewFolderClick);

  // Right: the duplicate policy and the options.
  GroupBox1 = new QGroupBox(QStringLiteral("중복파일 처리"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  rbAsk = new QRadioButton(QStringLiteral("묻고 처리하기"), GroupBox1);
  rbAsk->setObjectName(QStringLiteral("rbAsk"));
  rbSkip = new QRadioButton(QStringLiteral("건너뛰기"), GroupBox1);
  rbSkip->setObjectName(QStringLiteral("rbSkip"));
  rbOverwrite = new QRadioButton(QStringLiteral("덮어쓰기"), GroupBox1);
  rbOverwrite->setObjectName(QStringLiteral("rbOverwrite"));
  rbNewName = new QRadioButton(QStringLiteral("알아서 이름 바꿔서 저장"), GroupBox1);
  rbNewName->setObjectName(QStringLiteral("rbNewName"));
  auto* policyLayout = new QVBoxLayout(GroupBox1);
  // The four choices share GroupBox1 as parent, so they are exclusive among themselves.
  for (QRadioButton* choice : {rbAsk, rbSkip, rbOverwrite, rbNewName}) policyLayout->addWidget(choice);

  GroupBox2 = new QGroupBox(QStringLiteral("기타 설정"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  CheckBox1 = new QCheckBox(QStringLiteral("압축된 폴더 구조로 풀기"), GroupBox2);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox2 = new QCheckBox(QStringLiteral("압축 해제 후 폴더 열기"), GroupBox2);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  CheckBox3 = new QCheckBox(QStringLiteral("선택된 폴더에 압축파일명으로 폴더 생성"), GroupBox2);
  CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
  auto* optionsLayout = new QVBoxLayout(GroupBox2);
  for (QCheckBox* option : {CheckBox1, CheckBox2, CheckBox3}) {
    // All three options start checked.
    option->setChecked(true);
    optionsLayout->addWidget(option);
  }
  // clicked fires only on user clicks, not on the setChecked calls above. The rule reruns with the
  // box's new state, since that state decides whether a folder is added.
  connect(CheckBox3, &QCheckBox::clicked, this, &TZip_ExtractTo_Form::ApplyDestinationRule);
  for (QGroupBox* group : {GroupBox1, GroupBox2}) group->setStyleSheet(QString::fromLatin1(kBlueGroupTitle));

  // Bottom: OK and cancel.
  Button1 = NewDialogButton(this, "Button1", "압축풀기");
  Button1->setDefault(true);
  Button2 = NewDialogButton(this, "Button2", "취소");
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // OK needs a destination, typed or chosen.
  connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) { Button1->setEnabled(!text.isEmpty()); });
  // The field starts empty; SelectFolder below normally fills it through currentChanged, which
  // enables OK.
  Button1->setEnabled(false);

  auto* top = new QHBoxLayout;
  top->addWidget(lblDestination);
  top->addWidget(Edit1, 1);
  auto* places = new QVBoxLayout;
  for (QToolButton* place : {btnLinks, btnDesktop, btnLibrary, btnComputer}) places->addWidget(place);
  places->addStretch(1);
  auto* treeColumn = new QVBoxLayout;
  treeColumn->addWidget(JamShellTree1, 1);
  auto* treeButtons = new QHBoxLayout;
  treeButtons->addWidget(btnNewFolder);
  treeButtons->addStretch(1);
  treeColumn->addLayout(treeButtons);
  auto* settingsColumn = new QVBoxLayout;
  settingsColumn->addWidget(GroupBox1);
  settingsColumn->addWidget(GroupBox2);
  settingsColumn->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->addLayout(places);
  middle->addLayout(treeColumn, 1);
  middle->addLayout(settingsColumn);
  auto* bottom = RightAlignedRow({Button1, Button2});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  layout->addLayout(bottom);

  TranslateComponent(this);
  QFont treeFont = MessageFont();
  treeFont.setPixelSize(kTreeFontPixels);
  JamShellTree1->setFont(treeFont);
  // Called after the layout is built, so the dialog keeps this size and cannot be resized.
  setFixedSize(kClientSize);

  // Asking is the starting duplicate policy.
  rbAsk->setChecked(true);
  // Selecting the archive's folder fires currentChanged and fills the destination before the
  // dialog is shown. If the folder has no valid index, the field stays empty and OK stays
  // disabled.
  SelectFolder(FolderOf(archiveName_));
  CentreOnMainWindowWhenShown(this);
}

// Makes a flat tool button with its caption under a 32×32 icon, in a fixed 84×64 cell, so the four
// places line up in one column.
QToolButton* TZip_ExtractTo_Form::NewPlaceButton(const char* name, const char* caption, const QIcon& icon) {
  auto* button = new QToolButton(this);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(QString::fromUtf8(caption));
  button->setIcon(icon);
  button->setIconSize(kPlaceIconSize);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);  // flat
  button->setFixedSize(kPlaceButtonSize);
  return button;
}

std::string TZip_ExtractTo_Form::GetDestination() const { return Edit1->text().toStdString(); }

void TZip_ExtractTo_Form::SetDestination(const std::string& Value) { Edit1->setText(FromStd(Value)); }

// Checks run in the order skip, overwrite, new name. Any other state, including no checked choice,
// gives the ask value.
app::TExtract_Q_Type TZip_ExtractTo_Form::GetDuplicateAction() const {
  if (rbSkip->isChecked()) return app::teqt_pass;
  if (rbOverwrite->isChecked()) return app::teqt_over;
  if (rbNewName->isChecked()) return app::teqt_Newname;
  return app::teqt_Req;
}

bool TZip_ExtractTo_Form::GetUseTree() const { return CheckBox1->isChecked(); }

bool TZip_ExtractTo_Form::GetOpenFolder() const { return CheckBox2->isChecked(); }

// Full path of the tree's current item, or an empty string when the tree has no current item.
std::string TZip_ExtractTo_Form::SelectedFolder() const {
  const QModelIndex current = JamShellTree1->currentIndex();
  return current.isValid() ? folders_->filePath(current).toStdString() : std::string();
}

// An empty or unknown path is ignored, so the tree and the destination stay as they were.
void TZip_ExtractTo_Form::SelectFolder(const std::string& folder) {
  if (folder.empty()) return;
  const QModelIndex index = folders_->index(FromStd(folder));
  if (!index.isValid()) return;  // nothing changes when there is no such folder
  JamShellTree1->setCurrentIndex(index);
  JamShellTree1->scrollTo(index);
}

std::string TZip_ExtractTo_Form::DesktopFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  std::error_code ec;
  // The error_code overload keeps is_directory from throwing. The home folder is used when the
  // platform reports no desktop or it is not a directory.
  if (!desktop.isEmpty() && std::filesystem::is_directory(desktop.toStdString(), ec)) return desktop.toStdString();
  return common::HomeDir().string();
}

void TZip_ExtractTo_Form::FillRecentMenu() {
  recentMenu_->clear();
  // The archive's own folder always comes first. Example: archive "/d/a.zip" and stored {"/d",
  // "/e"} give "/d", a separator, then "/e"; the stored duplicate "/d" is dropped.
  std::vector<std::string> places{FolderOf(archiveName_)};
  if (recent_) {
    for (std::string& folder : recent_->RecentDestinations()) {
      if (std::find(places.begin(), places.end(), folder) == places.end()) places.push_back(std::move(folder));
    }
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    // Empty entries are skipped. With a bare archive name the first entry is empty, so no
    // separator is added either.
    if (places[i].empty()) continue;
    QAction* action = recentMenu_->addAction(ThemedOr("folder", QStyle::SP_DirIcon, style()), FromStd(places[i]));
    // Object names use the position in places, so a skipped entry leaves a gap in the numbering.
    action->setObjectName(QStringLiteral("recentPlace%1").arg(i));
    KeepUntranslated(action);
    // The path is copied into the lambda, so it stays valid after the menu is cleared and
    // refilled.
    const std::string folder = places[i];
    connect(action, &QAction::triggered, this, [this, folder] { ChooseRecentFolder(folder); });
    // The archive's own folder first, then the kept destinations.
    if (i == 0 && places.size() > 1) recentMenu_->addSeparator();
  }
}

// The tree is used only when the folder exists and the model has an index for it.
// ApplyDestinationRule is then called explicitly, because setCurrentIndex emits nothing when that
// folder is already current. Any other path is written as given and bypasses the rule.
void TZip_ExtractTo_Form::ChooseRecentFolder(const std::string& folder) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec) && folders_->index(FromStd(folder)).isValid()) {
    SelectFolder(folder);
    ApplyDestinationRule();
  } else {
    Edit1->setText(FromStd(folder));
  }
}

void TZip_ExtractTo_Form::done(int result) {
  // Only accepted results are recorded, and only when a store was supplied; rejections go straight
  // to the base class.
  if (result == QDialog::Accepted && recent_) {
    // The folder chosen in the tree when the destination is what the rule made of it (the
    // next archive gets its own folder there); otherwise the destination as typed.
    const std::string destination = GetDestination();
    const std::string selected = SelectedFolder();
    // The tree folder is stored only while the field still equals what the rule gives for it with
    // the current checkbox state. If the user edited the field, the edited text is stored instead.
    const bool fromTree =
        !selected.empty() && destination == app::ExtractToDestination(selected, CheckBox3->isChecked(), archiveName_);
    recent_->AddRecentDestination(fromTree ? selected : destination);
  }
  // The base class is called last, so the widgets are still alive while the store is updated.
  QDialog::done(result);
}

void TZip_ExtractTo_Form::ApplyDestinationRule() {
  // Recomputes the destination from the tree's current folder, the create-folder box and the
  // archive name. An empty selection is passed to the rule as it is.
  Edit1->setText(FromStd(app::ExtractToDestination(SelectedFolder(), CheckBox3->isChecked(), archiveName_)));
}

void TZip_ExtractTo_Form::btnNewFolderClick() {
  const QModelIndex parent = JamShellTree1->currentIndex();
  // Needs a current folder to create the new one in; without one nothing happens.
  if (!parent.isValid()) return;
  const std::filesystem::path wanted = std::filesystem::path(SelectedFolder()) / _T("새 폴더");
  // UniqueName is applied to the full wanted path so an existing folder of that name is not
  // reused. Only the last component is passed on, because mkdir takes a name relative to the
  // parent index.
  const std::string name = std::filesystem::path(app::UniqueName(wanted.string())).filename().string();
  const QModelIndex created = folders_->mkdir(parent, FromStd(name));
  // When the folder cannot be created, the tree and the destination stay unchanged.
  if (!created.isValid()) return;
  // Making the new folder current already moves the destination to it through currentChanged.
  JamShellTree1->setCurrentIndex(created);
  JamShellTree1->scrollTo(created);
  // Opens the in-place rename editor. Committing a new name emits fileRenamed, which reruns the
  // destination rule.
  JamShellTree1->edit(created);
}

}  // namespace velmor::forms
