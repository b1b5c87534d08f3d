// The main window's further commands: the search field over the list, the recent archives of
// the File menu and the window title, the usual keys (parent folder, reload, delete, open),
// testing the archive, and extracting here or to the smart destination from the toolbar.
#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>

#include "app/browser/name_filter.h"
#include "app/browser/tree_navigation.h"
#include "app/forms/app_message_box.h"
#include "app/forms/folder_list_model.h"
#include "app/forms/form_translation.h"
#include "app/forms/list_filter_bar.h"
#include "app/forms/Zip_Properties_Unit.h"
#include "app/session/archive_properties.h"
#include "app/forms/zip_main_Unit.h"
#include "app/settings/recent_archives.h"
#include "app/session/zip_dm_unit.h"

namespace velmor::forms {

namespace {

QAction* NewCommand(QObject* owner, const char* objectName, const char* korean, const QList<QKeySequence>& keys) {
  auto* action = new QAction(QString::fromUtf8(korean), owner);  // owned by owner
  action->setObjectName(QString::fromLatin1(objectName));
  action->setShortcuts(keys);
  return action;
}

// Keys that the list handles itself (Delete, Enter) are only shown beside the menu item: the
// shortcut works while the menu is open, and elsewhere the list's own handling stays the one
// path, so that nothing runs twice.
void ShowKeyOnly(QAction* action, const QKeySequence& key) {
  action->setShortcut(key);
  action->setShortcutContext(Qt::WidgetShortcut);
}

}  // namespace

void Tzip_main_Form::CreateFeatureCommands() {
  mnuOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  mnuExtract->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  mnuFind = NewCommand(this, "mnuFind", "찾기(&F)", {QKeySequence(Qt::CTRL | Qt::Key_F)});
  mnuParent = NewCommand(this, "mnuParent", "상위 폴더로(&U)",
                         {QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::Key_Backspace)});
  mnuReload = NewCommand(this, "mnuReload", "새로 고침(&L)", {QKeySequence(Qt::Key_F5)});
  mnuTest = NewCommand(this, "mnuTest", "테스트(&T)", {QKeySequence(Qt::CTRL | Qt::Key_T)});
  mnuProperties = NewCommand(this, "mnuProperties", "속성(&I)", {QKeySequence(Qt::ALT | Qt::Key_Return)});
  mnuDelete = NewCommand(this, "mnuDelete", "삭제(&D)", {});
  ShowKeyOnly(mnuDelete, QKeySequence(Qt::Key_Delete));
  mnuOpenEntry = NewCommand(this, "mnuOpenEntry", "열기(&E)", {});
  ShowKeyOnly(mnuOpenEntry, QKeySequence(Qt::Key_Return));
  mnuExtractDialog = NewCommand(this, "mnuExtractDialog", "압축풀기...", {});
  mnuExtractHere = NewCommand(this, "mnuExtractHere", "여기에 압축풀기(&H)", {});
  mnuSmartExtract = NewCommand(this, "mnuSmartExtract", "스마트 압축풀기(&S)", {});
  mnuRecentClear = NewCommand(this, "mnuRecentClear", "목록 지우기(&C)", {});

  connect(mnuFind, &QAction::triggered, this, &Tzip_main_Form::ShowFilter);
  connect(mnuParent, &QAction::triggered, this, &Tzip_main_Form::GoToParentFolder);
  connect(mnuReload, &QAction::triggered, this, &Tzip_main_Form::ReloadCommand);
  connect(mnuTest, &QAction::triggered, this, &Tzip_main_Form::TestArchiveCommand);
  connect(mnuProperties, &QAction::triggered, this, &Tzip_main_Form::PropertiesCommand);
  connect(mnuDelete, &QAction::triggered, this, &Tzip_main_Form::DeleteSelectedCommand);
  connect(mnuOpenEntry, &QAction::triggered, this, &Tzip_main_Form::ActivateListRow);
  connect(mnuExtractDialog, &QAction::triggered, this, &Tzip_main_Form::ExtractAllCommand);
  connect(mnuExtractHere, &QAction::triggered, this, &Tzip_main_Form::ExtractHereCommand);
  connect(mnuSmartExtract, &QAction::triggered, this, &Tzip_main_Form::SmartExtractCommand);
  connect(mnuRecentClear, &QAction::triggered, this, [this] {
    settings::WriteRecentArchives(session_.Settings(), {});
    session_.Settings().Save();
    BuildRecentMenu();
  });
  connect(filterBar_, &TListFilterBar::Changed, this, &Tzip_main_Form::ApplyFilter);

  // File: the recent archives below open.
  mnuRecent = new QMenu(QStringLiteral("최근 압축파일(&R)"), mnuFile);  // owned by the menu
  mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
  mnuFile->insertMenu(mnuClose, mnuRecent);
  mnuFile->insertSeparator(mnuClose);
  mnuFile->insertAction(mnuClose, mnuReload);
  mnuFile->insertAction(mnuClose, mnuProperties);
  connect(mnuRecent, &QMenu::aboutToShow, this, &Tzip_main_Form::BuildRecentMenu);

  // Edit: the archive and entry commands with their keys.
  QAction* first = mnuEdit->actions().value(0);
  mnuEdit->insertAction(first, mnuOpenEntry);
  mnuEdit->insertSeparator(first);
  mnuEdit->addAction(mnuDelete);
  mnuEdit->addAction(mnuTest);
  mnuEdit->addSeparator();
  mnuEdit->addAction(mnuFind);
  mnuEdit->addAction(mnuParent);

  // The toolbar's extract button: a click opens the dialog, its arrow offers the quick ways.
  pmExtract = new QMenu(this);  // owned by the window
  pmExtract->setObjectName(QStringLiteral("pmExtract"));
  pmExtract->addAction(mnuExtractDialog);
  pmExtract->addAction(mnuExtractHere);
  pmExtract->addAction(mnuSmartExtract);
  if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(tbtnExtract))) {
    button->setMenu(pmExtract);
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
  // The same quick ways in the list's pop-up menu.
  pmItem->addSeparator();
  pmItem->addAction(mnuExtractHere);
  pmItem->addAction(mnuSmartExtract);
  pmItem->addAction(mnuProperties);

  BuildRecentMenu();
  UpdateFeatureCommands();
  CreateDragOut();
}

void Tzip_main_Form::UpdateFeatureCommands() {
  if (!mnuFind) return;  // before the commands exist
  for (QAction* action : {mnuFind, mnuParent, mnuReload, mnuTest, mnuProperties, mnuOpenEntry, mnuExtractDialog,
                          mnuExtractHere, mnuSmartExtract}) {
    action->setEnabled(FOpen);
  }
  mnuDelete->setEnabled(FOpen && FCanEdit);
  ShowWindowTitle();
}

// --- Window title ---

void Tzip_main_Form::ShowWindowTitle() {
  const std::string name = FOpen ? session_.ArchiveName() : std::string();
  if (name.empty()) {
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
  } else {
    const QString file = QString::fromStdString(browser::VisibleName(std::filesystem::path(name).filename().string()));
    setWindowTitle(file + QStringLiteral(" - ") + QString::fromLatin1(kApplicationTitle));
  }
}

// --- Recent archives ---

std::vector<std::string> Tzip_main_Form::RecentArchives() const {
  return settings::ReadRecentArchives(session_.Settings());
}

void Tzip_main_Form::RememberRecentArchive(const std::string& name) {
  if (name.empty()) return;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(name, ec);
  settings::WriteRecentArchives(session_.Settings(),
                                settings::WithRecentArchive(RecentArchives(), ec ? name : absolute.string()));
  // At once: a session ended by a signal or a crash writes no settings at its end.
  session_.Settings().Save();
  // The menu's items are made again when it opens: this may run from one of them.
  mnuRecent->menuAction()->setEnabled(true);
}

void Tzip_main_Form::BuildRecentMenu() {
  mnuRecent->clear();
  const std::vector<std::string> recent = RecentArchives();
  int number = 0;
  for (const std::string& path : recent) {
    ++number;
    // "&1 name" (the tenth "1&0"), the full path in the tool tip; a file that is gone is
    // listed but cannot be chosen.
    const QString accel = number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("1&0 ");
    auto* item = mnuRecent->addAction(
        accel + QString::fromStdString(browser::VisibleName(std::filesystem::path(path).filename().string())));
    item->setObjectName(QStringLiteral("mnuRecent_%1").arg(number));
    item->setToolTip(QString::fromStdString(browser::VisibleName(path)));
    item->setStatusTip(item->toolTip());
    KeepUntranslated(item);
    std::error_code ec;
    item->setEnabled(std::filesystem::is_regular_file(path, ec));
    connect(item, &QAction::triggered, this, [this, path] { LoadArchive(path); });
  }
  mnuRecent->addSeparator();
  mnuRecent->addAction(mnuRecentClear);
  mnuRecentClear->setEnabled(!recent.empty());
  mnuRecent->menuAction()->setEnabled(!recent.empty());
}

// --- The search field ---

void Tzip_main_Form::ShowFilter() {
  if (!FOpen) return;
  filterBar_->Open();
}

void Tzip_main_Form::ApplyFilter() { RefreshListFor(SelectedNode()); }

void Tzip_main_Form::FillListFor(browser::TFolderList& list, browser::EntryList entries, int32_t node) {
  const browser::TNameFilter filter(filterBar_->Pattern());
  const bool wholeArchive = !filter.Empty() && filterBar_->WholeArchive();
  const browser::TFolderList& sorted = sortedRows_.Get(
      entries, wholeArchive ? browser::kWholeArchiveScope : node, FSortState, [&](browser::TFolderList& all) {
        if (wholeArchive) {
          browser::FillMatchingEntries(all, entries, browser::TNameFilter());
        } else {
          browser::FillFolderList(all, entries, FTree, node);
        }
      });
  browser::FilterSortedRows(list, sorted, filter);
}

bool Tzip_main_Form::EnterMatchedFolder() {
  if (!filterBar_->Filtering() || !filterBar_->WholeArchive()) return false;
  const std::vector<std::size_t> rows = SelectedRows();
  if (rows.empty()) return false;
  const browser::TListRow& row = FListModel->List().Row(rows.front());
  if (row.Kind != browser::TRowKind::DirectoryEntry && row.Kind != browser::TRowKind::ImplicitFolder) return false;
  // The folder's node: walk down from the root by the components of its path, which is the
  // path of the row's source entry up to the end of the caption.
  std::vector<std::string> path{FTree.Node(browser::kRootNode).Text};
  const std::string_view source = FListModel->List().Entries()[static_cast<std::size_t>(row.Source)]->PackedName;
  std::string_view rest = source.substr(0, row.CaptionStart + row.CaptionLength);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (!part.empty()) path.emplace_back(part);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  filterBar_->Close();
  const int32_t node = browser::ReselectNode(FTree, path);
  if (node == SelectedNode()) {
    RefreshListFor(node);
  } else {
    SelectNode(node);
  }
  return true;
}

// --- Keys ---

void Tzip_main_Form::GoToParentFolder() {
  const int32_t node = SelectedNode();
  if (!FTree.IsValid(node) || FTree.Node(node).Parent == browser::kNoNode) return;
  SelectNode(FTree.Node(node).Parent);
}

void Tzip_main_Form::ReloadCommand() {
  if (FOpen) ReloadKeepingFolder();
}

// --- Test ---

void Tzip_main_Form::TestArchiveCommand() {
  if (!FOpen || !session_.Archive()) return;
  const app::TExtractReport report = session_.TestArchiveWithReport();
  session_.UI().ShowReport(report);
}

// --- Extract here, smart extract ---

void Tzip_main_Form::ExtractHereCommand() {
  if (!FOpen || !session_.Archive()) return;
  const std::string folder = std::filesystem::path(session_.ArchiveName()).parent_path().string();
  session_.Archive_Sel_Init();
  session_.ExtractArchive(folder.empty() ? std::string(".") : folder, app::teqt_Req, true, true, true, false);
}

void Tzip_main_Form::SmartExtractCommand() {
  if (!FOpen || !session_.Archive()) return;
  const std::string destination = session_.GetSmartPath(session_.ArchiveName());
  if (destination.empty()) return;
  session_.Archive_Sel_Init();
  session_.ExtractArchive(destination, app::teqt_Req, true, true, true, false);
}

// --- Properties ---

void Tzip_main_Form::PropertiesCommand() {
  if (!FOpen || !session_.Archive()) return;
  // The first selected row that stands for an entry; without one, the archive.
  const browser::TFolderList& list = FListModel->List();
  for (const std::size_t row : SelectedRows()) {
    if (list.Row(row).Data == browser::kNoEntry) continue;
    TZip_Properties_Form dialog(this, "항목 속성", app::EntryProperties(session_, list.Row(row).Data));
    dialog.exec();
    return;
  }
  TZip_Properties_Form dialog(this, "압축파일 속성", app::ArchiveProperties(session_));
  dialog.exec();
}

}  // namespace velmor::forms
