// The main window's extraction commands: extract all, extract selected, open an entry with its
// program (the pop-up menu, a double-click or Enter on a file row), and the list's pop-up menu.
#include <QAction>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QTreeView>
#include <filesystem>

#include "app/forms/Zip_ExtractTo_Unit.h"
#include "app/forms/extract_selection.h"
#include "app/forms/folder_list_model.h"
#include "app/forms/shell_actions.h"
#include "app/forms/zip_main_Unit.h"
#include "app/session/zip_dm_unit.h"

namespace velmor::forms {

namespace {

// What the person chose in the extract-to dialog.
struct TExtractToAnswer {
  std::string Destination;
  app::TExtract_Q_Type DuplicateAction = app::teqt_Req;
  bool UseTree = true;
  bool OpenFolder = true;
};

// Returns nullopt when the dialog is not accepted, so each caller stops before touching the
// selection. Otherwise it copies the dialog's four choices, and the dialog can offer recent
// destinations kept in the session's settings.
std::optional<TExtractToAnswer> AskExtractTo(app::Tzip_dm& session, QWidget* owner) {
  TZip_ExtractTo_Form dialog(session.ArchiveName(), owner);
  dialog.UseRecentDestinations(session.Settings());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return TExtractToAnswer{dialog.GetDestination(), dialog.GetDuplicateAction(), dialog.GetUseTree(),
                          dialog.GetOpenFolder()};
}

}  // namespace

// Open, extract and delete share one pop-up menu. Their enabled states are set by UpdateItemMenu
// each time the menu is about to show, so they match the selection at that moment.
void Tzip_main_Form::CreateExtractCommands() {
  connect(mnuExtract, &QAction::triggered, this, &Tzip_main_Form::ExtractAllCommand);
  connect(tbtnExtract, &QAction::triggered, this, &Tzip_main_Form::ExtractAllCommand);

  pmItem = new QMenu(this);  // owned by the window
  pmItem->setObjectName(QStringLiteral("pmItem"));
  pmItemOpen = pmItem->addAction(QStringLiteral("선택된 파일 열기(&O)"));
  pmItemOpen->setObjectName(QStringLiteral("pmItemOpen"));
  pmItemExtract = pmItem->addAction(QStringLiteral("선택된 파일 압축풀기(&X)"));
  pmItemExtract->setObjectName(QStringLiteral("pmItemExtract"));
  pmItemDelete = pmItem->addAction(QStringLiteral("선택된 파일 삭제(&D)"));
  pmItemDelete->setObjectName(QStringLiteral("pmItemDelete"));
  pmItemDelete->setVisible(false);  // arrives with the delete command
  connect(pmItemOpen, &QAction::triggered, this, &Tzip_main_Form::OpenSelectedCommand);
  connect(pmItemExtract, &QAction::triggered, this, &Tzip_main_Form::ExtractSelectedCommand);
  connect(pmItem, &QMenu::aboutToShow, this, &Tzip_main_Form::UpdateItemMenu);

  // Both the detail list and the icon list use the same pop-up. The request's point is in viewport
  // coordinates, so it is mapped from the viewport before the menu is placed.
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(zip_ListView),
                                  static_cast<QAbstractItemView*>(zip_ListViewIcons)}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { pmItem->popup(view->viewport()->mapToGlobal(at)); });
  }
}

// Open needs a selected file row. Extract needs any selected row. Delete also needs the archive to
// be editable.
void Tzip_main_Form::UpdateItemMenu() {
  pmItemOpen->setEnabled(HasSelectedFile());
  pmItemExtract->setEnabled(FSelCount > 0);
  pmItemDelete->setEnabled(FSelCount > 0 && FCanEdit);
}

void Tzip_main_Form::ExtractAllCommand() {
  if (!FOpen) return;
  const std::optional<TExtractToAnswer> answer = AskExtractTo(session_, this);
  if (!answer) return;
  session_.Archive_Sel_Init();
  session_.ExtractArchive(answer->Destination, answer->DuplicateAction, answer->UseTree, true, true,
                          answer->OpenFolder);
}

// With no rows selected, nothing is marked and the fourth argument is true. It then makes the same
// ExtractArchive call as ExtractAllCommand.
void Tzip_main_Form::ExtractSelectedCommand() {
  if (!FOpen) return;
  const std::optional<TExtractToAnswer> answer = AskExtractTo(session_, this);
  if (!answer) return;
  session_.Archive_Sel_Init();
  if (FSelCount > 0) {
    // EntriesToExtract turns the selected rows into entry indexes; an index with no item in the
    // session is skipped.
    for (const int32_t entry : EntriesToExtract(FListModel->List(), SelectedRows())) {
      if (app::TJclCompressionItem* item = session_.Items(entry)) item->Selected = true;
    }
  }
  session_.ExtractArchive(answer->Destination, answer->DuplicateAction, answer->UseTree, FSelCount == 0, true,
                          answer->OpenFolder);
}

// Opens only the first selected row that stands for an entry; rows without one are passed over. If
// rows are [folder, a.txt, b.txt], only a.txt opens, and with no such row nothing happens.
void Tzip_main_Form::OpenSelectedCommand() {
  if (FSelCount == 0) return;
  const browser::TFolderList& list = FListModel->List();
  for (const std::size_t row : SelectedRows()) {
    if (list.Row(row).Data != browser::kNoEntry) {
      OpenEntry(list.Row(row).Data);
      return;
    }
  }
}

// Marks only this item and extracts it with Extract_Temp, then opens the extracted file with its
// program. A missing archive or an index with no item returns before anything is marked.
void Tzip_main_Form::OpenEntry(int32_t entry) {
  engine::TJclCompressionArchive* archive = session_.Archive();
  app::TJclCompressionItem* item = archive ? session_.Items(entry) : nullptr;
  if (!item) return;
  std::string password = archive->Password;
  session_.Archive_Sel_Init();
  item->Selected = true;
  // The prompt appears only for an encrypted item when the archive holds no password; cancelling
  // it returns before anything is extracted.
  if (item->Encrypted && password.empty() && !session_.UI().AskPassword(password)) return;
  session_.Extract_Temp(password);
  // A wrong password or damaged data leaves no file; nothing is said.
  std::error_code ignored;
  const std::string file = session_.ExtractedPath(*item);
  // The error_code form of exists reports a failed check as false instead of throwing. An empty
  // path or a missing file opens nothing.
  if (!file.empty() && std::filesystem::exists(file, ignored)) OpenWithShell(file);
}

}  // namespace velmor::forms
