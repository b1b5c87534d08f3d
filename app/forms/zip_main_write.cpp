// The main window's writing commands: a new archive, adding to the shown archive, deleting the
// selected entries, and files dropped on the window or pasted into the list (open, new or
// add, asking when there is a choice). After each write the window shows what the session
// holds, read back from disk.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <string_view>

#include "app/dialog_logic/add_list_model.h"
#include "app/browser/tree_navigation.h"
#include "app/dialog_logic/drop_decision.h"
#include "app/forms/Zip_AddCompression_Unit.h"
#include "app/forms/Zip_AddQ_Unit.h"
#include "app/forms/app_message_box.h"
#include "app/forms/extract_selection.h"
#include "app/forms/folder_list_model.h"
#include "app/forms/form_translation.h"
#include "app/forms/zip_main_Unit.h"
#include "app/session/zip_dm_unit.h"

namespace velmor::forms {

namespace {

std::vector<std::string> LocalPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

// The keys of the writing commands in the list (Delete, Ctrl+V), the window's own release of
// Delete, and files dragged onto the window.
class TWriteEvents : public QObject {
 public:
  TWriteEvents(QWidget* window, std::vector<QWidget*> lists, std::function<void()> deleteSelected,
               std::function<void()> paste, std::function<void(std::vector<std::string>)> drop)
      : QObject(window),
        window_(window),
        lists_(std::move(lists)),
        deleteSelected_(std::move(deleteSelected)),
        paste_(std::move(paste)),
        drop_(std::move(drop)) {
    window->installEventFilter(this);
    for (QWidget* list : lists_) list->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (watched != window_) return ListKey(static_cast<QKeyEvent*>(event));
        return false;
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Delete) return false;
        // The list ran Delete on its key press already; its release goes no further.
        if (watched != window_) return true;
        if (!key->isAutoRepeat()) deleteSelected_();
        return true;
      }
      case QEvent::DragEnter:
        if (watched == window_ && static_cast<QDragEnterEvent*>(event)->mimeData()->hasUrls()) {
          static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
          return true;
        }
        return false;
      case QEvent::Drop:
        if (watched == window_) {
          auto* drop = static_cast<QDropEvent*>(event);
          drop->acceptProposedAction();
          // After the drop has finished, so that the dragging program is not kept waiting
          // while the question or the dialog is open.
          QTimer::singleShot(0, window_, [this, paths = LocalPaths(drop->mimeData())] { drop_(paths); });
          return true;
        }
        return false;
      default:
        return false;
    }
  }

 private:
  bool ListKey(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      deleteSelected_();
      return true;
    }
    if (key->key() == Qt::Key_V && key->modifiers() == Qt::ControlModifier) {
      paste_();
      return true;
    }
    return false;
  }

  QWidget* window_;
  std::vector<QWidget*> lists_;
  std::function<void()> deleteSelected_;
  std::function<void()> paste_;
  std::function<void(std::vector<std::string>)> drop_;
};

}  // namespace

void Tzip_main_Form::CreateWriteCommands() {
  connect(mnuNew, &QAction::triggered, this, &Tzip_main_Form::NewArchiveCommand);
  connect(tbtnNewAdd, &QAction::triggered, this, &Tzip_main_Form::NewArchiveCommand);
  connect(mnuAdd, &QAction::triggered, this, &Tzip_main_Form::AddCommand);
  connect(tbtnFileAdd, &QAction::triggered, this, &Tzip_main_Form::AddCommand);
  connect(mnuPaste, &QAction::triggered, this, &Tzip_main_Form::PasteFiles);
  pmItemDelete->setVisible(true);
  connect(pmItemDelete, &QAction::triggered, this, &Tzip_main_Form::DeleteSelectedCommand);

  setAcceptDrops(true);
  new TWriteEvents(  // owned by the window
      this, {zip_ListView, zip_ListViewIcons}, [this] { DeleteSelectedCommand(); }, [this] { PasteFiles(); },
      [this](const std::vector<std::string>& paths) { DropFiles(paths); });
}

// --- New archive and add ---

void Tzip_main_Form::NewArchiveCommand() {
  TZip_Addcompression_Form dialog(this);
  RunNewArchiveDialog(dialog);
}

void Tzip_main_Form::AddCommand() {
  if (!FOpen || !FCanEdit) return;
  TZip_Addcompression_Form dialog(this);
  dialog.UseAddForm(session_.ArchiveName());
  RunAddDialog(dialog);
}

void Tzip_main_Form::RunNewArchiveDialog(TZip_Addcompression_Form& dialog) {
  dialog.UseSession(session_);
  if (dialog.exec() != QDialog::Accepted) return;
  // The shown archive is closed by the write; its rows must not outlive it.
  ForgetArchiveView();
  session_.NewCreateArchive(dialog.FileName(), dialog.FListFiles(), dialog.GetCompressionLevel(), dialog.GetPassword(),
                            dialog.GetVolumeSize());
  ShowArchiveAfterWrite({});
}

void Tzip_main_Form::RunAddDialog(TZip_Addcompression_Form& dialog) {
  dialog.UseSession(session_);
  if (dialog.exec() != QDialog::Accepted || !FOpen) return;
  // The items go into the folder the tree shows.
  const int32_t node = SelectedNode();
  std::string basePath = node == browser::kNoNode ? std::string() : FTree.NodePath(node);
  if (!basePath.empty() && basePath.front() == '/') basePath.erase(0, 1);
  const std::vector<std::string> remembered = browser::RememberNodePath(FTree, node);
  ForgetArchiveView();
  session_.AddArchive(basePath, dialog.FListFiles());
  ShowArchiveAfterWrite(remembered);
}

// --- Delete ---

void Tzip_main_Form::DeleteSelectedCommand() {
  if (FSelCount == 0 || !session_.Archive()) return;
  // An archive that cannot be changed (a read-only format, a volume set) is said to be so
  // before anything is asked: the question would lead nowhere.
  if (const std::string why = session_.WhyUnchangeable(); !why.empty()) {
    AppMessageBox(this, QString::fromStdString(why), QMessageBox::Warning, QMessageBox::Ok);
    return;
  }
  if (AppMessageBox(this, TrText("선택한 파일(폴더)을 삭제하시겠습니까?")) != QMessageBox::Yes) return;

  session_.Archive_Sel_Init();
  const std::vector<std::size_t> rows = SelectedRows();
  const browser::TFolderList& list = FListModel->List();
  // The selected entries, a directory with everything below it, and for a folder that exists
  // only in its entries' paths, those entries: deleting a folder leaves nothing of it.
  for (const int32_t entry : EntriesToExtract(list, rows)) {
    if (app::TJclCompressionItem* item = session_.Items(entry)) item->Selected = true;
  }
  const std::string folderPath = SelectedNode() == browser::kNoNode ? std::string() : FTree.NodePath(SelectedNode());
  for (const std::size_t row : rows) {
    if (list.Row(row).Kind != browser::TRowKind::ImplicitFolder) continue;
    const std::string prefix = folderPath + std::string(list.Caption(row)) + "/";
    const browser::EntryList entries = list.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::string_view path = entries[i]->PackedName;
      if (!path.empty() && path.front() == '/') path.remove_prefix(1);
      if (path.starts_with(prefix)) session_.Items(static_cast<int>(i))->Selected = true;
    }
  }

  const std::vector<std::string> remembered = browser::RememberNodePath(FTree, SelectedNode());
  ForgetArchiveView();
  session_.DeleteSelected();
  ShowArchiveAfterWrite(remembered);
}

// --- Dropped and pasted files ---

void Tzip_main_Form::PasteFiles() { DropFiles(LocalPaths(QApplication::clipboard()->mimeData())); }

void Tzip_main_Form::DropFiles(const std::vector<std::string>& paths) {
  const app::TDropState state{FOpen, FCanEdit, FOpen ? session_.ArchiveName() : std::string()};
  const app::TDropDecision decision = app::DecideDrop(paths, state, [this](const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored) && session_.IsArchiveFormat(path);
  });
  int choice = static_cast<int>(decision.Choice);
  if (decision.Ask) {
    TfrmAddQ question(this);
    question.rbOpen->setEnabled(decision.OfferOpen);
    question.rbAdd->setEnabled(decision.OfferAdd);
    choice = question.exec();
  }
  switch (static_cast<app::TDropChoice>(choice)) {
    case app::TDropChoice::Open:
      LoadArchive(paths.front());
      break;
    case app::TDropChoice::New: {
      TZip_Addcompression_Form dialog(this);
      dialog.AddItemList(app::PrefillLines(paths));
      RunNewArchiveDialog(dialog);
      break;
    }
    case app::TDropChoice::Add: {
      TZip_Addcompression_Form dialog(this);
      dialog.AddItemList(app::PrefillLines(paths));
      dialog.UseAddForm(session_.ArchiveName());
      RunAddDialog(dialog);
      break;
    }
    default:
      break;
  }
}

// --- After a write ---

void Tzip_main_Form::ForgetArchiveView() {
  ClearArchiveView();
  FTree = browser::TFolderTree();
  EnableBtn(false);
  SetOpenFileBtn(false);
}

void Tzip_main_Form::ShowArchiveAfterWrite(const std::vector<std::string>& rememberedFolder) {
  const std::string name = session_.Archive() ? session_.ArchiveName() : std::string();
  if (name.empty()) {
    CloseArchiveCommand();
    return;
  }
  LoadArchive(name);
  if (FOpen && !rememberedFolder.empty()) SelectNode(browser::ReselectNode(FTree, rememberedFolder));
}

}  // namespace velmor::forms
