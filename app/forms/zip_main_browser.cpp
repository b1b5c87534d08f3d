// The main window's archive browser: loading an archive into the tree, filling the list of a
// folder, sorting, the selection's totals in the status bar, and the preview picture.
#include <QApplication>
#include <QHeaderView>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

#include "app/browser/cell_text.h"
#include "app/browser/folder_list.h"
#include "app/browser/id3_cover.h"
#include "app/browser/selection_status.h"
#include "app/browser/tree_navigation.h"
#include "app/forms/count_text.h"
#include "app/forms/file_icons.h"
#include "app/forms/folder_list_model.h"
#include "app/forms/form_translation.h"
#include "app/forms/zip_main_Unit.h"
#include "app/session/zip_dm_unit.h"

namespace velmor::forms {

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Shows the hourglass while it lives.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// What identifies a row across a sort: rows keep their entry and caption slice.
using TRowKey = std::tuple<browser::TRowKind, int32_t, uint32_t>;

TRowKey KeyOf(const browser::TListRow& row) { return {row.Kind, row.Source, row.CaptionStart}; }

}  // namespace

// --- Loading ---

void Tzip_main_Form::LoadArchive(const std::string& FileName) {
  std::string failure;
  {
    const TWaitCursor wait;
    // What is shown now: when the new archive does not open, it is shown again as it was.
    const std::string shown = FOpen ? session_.ArchiveName() : std::string();
    const std::vector<std::string> shownFolder =
        FOpen ? browser::RememberNodePath(FTree, SelectedNode()) : std::vector<std::string>();
    if (OpenAndShow(FileName)) {
      // The picture belonged to the archive shown before.
      ClearPreview();
      SetPreviewVisible(false);
      return;
    }
    // Why it did not open, before opening the one shown again replaces the reason.
    failure = session_.OpenFailureMessage(FileName);
    if (!shown.empty() && shown != FileName && OpenAndShow(shown)) {
      SelectNode(browser::ReselectNode(FTree, shownFolder));
    }
  }
  // Said over the window as it stands again, without the hourglass.
  if (!failure.empty()) session_.UI().ShowError(failure);
}

bool Tzip_main_Form::OpenAndShow(const std::string& FileName) {
  FTree = browser::TFolderTree();
  EnableBtn(false);
  SetOpenFileBtn(false);
  // Opening closes the shown archive first, and the list refers to its entries.
  ClearArchiveView();

  session_.OpenArchive(FileName, false);
  if (!session_.Archive()) return false;

  EnableBtn(true);
  if (session_.IsUpdateArchive()) SetOpenFileBtn(true);
  FTree = browser::BuildFolderTree(FileName, session_.SortedItems());
  FillTreeWidget();
  ShowArchivePanels();
  RememberRecentArchive(session_.ArchiveName());
  return true;
}

void Tzip_main_Form::FillTreeWidget() {
  zip_TreeView->setUpdatesEnabled(false);
  nodeItems_.assign(FTree.NodeCount(), nullptr);
  for (int32_t node = 0; node < static_cast<int32_t>(FTree.NodeCount()); ++node) {
    const browser::TFolderNode& data = FTree.Node(node);
    QTreeWidgetItem* item = nullptr;
    if (data.Parent == browser::kNoNode) {
      item = new QTreeWidgetItem(zip_TreeView);  // owned by the tree
      item->setIcon(0, icons_->ForFileName(FromUtf8(data.Text)));
    } else {
      item = new QTreeWidgetItem(nodeItems_[static_cast<std::size_t>(data.Parent)]);  // owned by its parent
      item->setIcon(0, icons_->FolderNode());
    }
    item->setText(0, FromUtf8(browser::VisibleName(data.Text)));
    item->setData(0, Qt::UserRole, node);
    nodeItems_[static_cast<std::size_t>(node)] = item;
  }
  zip_TreeView->setUpdatesEnabled(true);
  // Selecting the root fills the list.
  SelectNode(browser::kRootNode);
  nodeItems_[browser::kRootNode]->setExpanded(true);
}

void Tzip_main_Form::ClearArchiveView() {
  FListModel->Clear();
  sortedRows_.Forget();
  nodeItems_.clear();
  {
    const QSignalBlocker quiet(zip_TreeView);
    zip_TreeView->clear();
  }
  FSelCount = 0;
  selectedBytes_ = 0;
  for (QLabel* panel : statusPanels_) panel->clear();
}

// --- The list of a folder ---

int32_t Tzip_main_Form::SelectedNode() const {
  const QTreeWidgetItem* item = zip_TreeView->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : browser::kNoNode;
}

void Tzip_main_Form::SelectNode(int32_t node) {
  if (node < 0 || static_cast<std::size_t>(node) >= nodeItems_.size()) return;
  zip_TreeView->setCurrentItem(nodeItems_[static_cast<std::size_t>(node)]);
}

void Tzip_main_Form::zip_TreeViewChange() { RefreshListFor(SelectedNode()); }

void Tzip_main_Form::RefreshListFor(int32_t node) {
  if (node == browser::kNoNode || !session_.Archive()) {
    FListModel->Clear();
  } else {
    const browser::EntryList entries = session_.SortedItems();
    FListModel->Rebuild([&](browser::TFolderList& list) { FillListFor(list, entries, node); });
  }
  zip_ListView->scrollToTop();
  zip_ListViewIcons->scrollToTop();
  FSelCount = 0;
  selectedBytes_ = 0;
  ShowSelectionPanels();
}

// --- Sorting ---

void Tzip_main_Form::zip_ListViewColumnClick(int Column) {
  FSortState.ColumnClick(Column);
  // Keep the selection across the sort.
  std::set<TRowKey> selected;
  for (const std::size_t row : SelectedRows()) selected.insert(KeyOf(FListModel->List().Row(row)));
  FListModel->Rebuild([&](browser::TFolderList& list) { browser::SortFolderList(list, FSortState); });
  if (!selected.empty()) {
    QItemSelection selection;
    const int lastColumn = FListModel->columnCount() - 1;
    for (int row = 0; row < FListModel->rowCount(); ++row) {
      if (selected.count(KeyOf(FListModel->Row(row)))) {
        selection.select(FListModel->index(row, 0), FListModel->index(row, lastColumn));
      }
    }
    listSelection_->select(selection, QItemSelectionModel::ClearAndSelect);
  }
  ShowSortMarks();
}

void Tzip_main_Form::ShowSortMarks() {
  QHeaderView* header = zip_ListView->header();
  const browser::TSortMark mark = FSortState.Mark(FSortState.FColumnToSort);
  if (mark == browser::TSortMark::None) {
    header->setSortIndicatorShown(false);
    return;
  }
  header->setSortIndicatorShown(true);
  header->setSortIndicator(FSortState.FColumnToSort,
                           mark == browser::TSortMark::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// --- Selection ---

std::vector<std::size_t> Tzip_main_Form::SelectedRows() const {
  std::set<std::size_t> rows;
  for (const QModelIndex& index : listSelection_->selectedIndexes()) rows.insert(static_cast<std::size_t>(index.row()));
  return {rows.begin(), rows.end()};
}

bool Tzip_main_Form::HasSelectedFile() const {
  const std::vector<std::size_t> rows = SelectedRows();
  return FSelCount > 0 && browser::HasSelectedFile(FListModel->List(), rows);
}

void Tzip_main_Form::zip_ListViewSelectItem() {
  const std::vector<std::size_t> rows = SelectedRows();
  const browser::TSelectionTotals totals = browser::SummarizeSelection(FListModel->List(), rows);
  FSelCount = totals.FSelCount;
  selectedBytes_ = totals.SelectedBytes;
  ShowSelectionPanels();
  ApplyPreviewDecision();
}

void Tzip_main_Form::ShowArchivePanels() {
  if (!FOpen) return;
  const browser::TArchiveTotals& totals = FTree.Totals();
  const std::string files = FormatCount(_TEXT("총파일 : %d 개", "총파일 : %d 개", totals.FFileCount), totals.FFileCount);
  const std::string folders = FormatCount(_TEXT("폴더 : %d", "폴더 : %d", totals.FFolderCount), totals.FFolderCount);
  statusPanels_[0]->setText(QString::fromStdString(files + ", " + folders));
  statusPanels_[2]->setText(QString::fromStdString(browser::SizePanelText(totals.FTotalSize)));
}

void Tzip_main_Form::ShowSelectionPanels() {
  browser::TSelectionTotals totals;
  totals.FSelCount = FSelCount;
  totals.SelectedBytes = selectedBytes_;
  const browser::TSelectionPanels panels = browser::SelectionPanels(totals, FOpen, FTree.Totals().FTotalSize);
  statusPanels_[1]->setText(
      panels.SelectedCount
          ? QString::fromStdString(FormatCount(
                _TEXT("%d개 선택되었습니다.", "%d개 선택되었습니다.", *panels.SelectedCount), *panels.SelectedCount))
          : QString());
  statusPanels_[2]->setText(panels.SizeBytes ? QString::fromStdString(browser::SizePanelText(*panels.SizeBytes))
                                             : QString());
}

// --- Preview ---

void Tzip_main_Form::ClearPreview() {
  previewPicture_ = QImage();
  RenderPreview();
}

void Tzip_main_Form::RenderPreview() {
  // Drawn at the preview's current size, and again whenever that size changes (the pane
  // shown again, the splitter moved), so the picture always fills it.
  const QSize size = imgPreview->size().expandedTo(QSize(1, 1));
  QPixmap canvas(size);
  canvas.fill(Qt::white);
  if (!previewPicture_.isNull()) {
    QPainter painter(&canvas);
    const QImage scaled = previewPicture_.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
  }
  imgPreview->setPixmap(canvas);
}

void Tzip_main_Form::SetPreviewVisible(bool visible) {
  // Hiding the picture also hides the splitter handle above it.
  imgPreview->setVisible(visible);
}

void Tzip_main_Form::ApplyPreviewDecision() {
  const std::vector<std::size_t> rows = SelectedRows();
  const browser::TPreviewDecision decision = browser::DecidePreview(FListModel->List(), rows);
  switch (decision.Action) {
    case browser::TPreviewAction::Unchanged:
      break;
    case browser::TPreviewAction::Hide:
      SetPreviewVisible(false);
      break;
    case browser::TPreviewAction::ClearAndHide:
      ClearPreview();
      SetPreviewVisible(false);
      break;
    case browser::TPreviewAction::ExtractAndShow:
      ShowPreviewOf(decision.Entry);
      break;
  }
  if (decision.RemovePreviewFolder) {
    std::error_code ignored;
    std::filesystem::remove_all(app::PreviewFolder(), ignored);
  }
}

void Tzip_main_Form::ShowPreviewOf(int32_t entry) {
  app::TJclCompressionItem* item = session_.Items(entry);
  engine::TJclCompressionArchive* archive = session_.Archive();
  if (!item || !archive) return;
  // The archive's stored password; an encrypted entry without one asks for it.
  std::string password = archive->Password;
  if (item->Encrypted && password.empty() && !session_.UI().AskPassword(password)) return;
  session_.Archive_Sel_Init();
  item->Selected = true;
  session_.Extract_img(password);

  // The thumbnail: the picture scaled into the preview, on white; for a sound, the cover
  // picture its tag carries.
  QImage picture;
  if (const std::string extracted = session_.ExtractedPath(*item); !extracted.empty()) {
    const QString file = QString::fromStdString(extracted);
    if (file.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive)) {
      if (const auto cover = browser::Id3CoverPictureOfFile(extracted)) {
        picture = QImage::fromData(QByteArray::fromStdString(*cover));
      }
    } else {
      QImageReader reader(file);
      picture = reader.read();
    }
  }
  if (picture.isNull()) {
    // Unreadable, missing after a failed extraction, or a sound without a picture.
    ClearPreview();
    SetPreviewVisible(false);
    return;
  }
  previewPicture_ = picture;
  SetPreviewVisible(true);
  RenderPreview();
}

// --- Navigation ---

void Tzip_main_Form::ActivateListRow() {
  if (EnterMatchedFolder()) return;
  const std::vector<std::size_t> rows = SelectedRows();
  const std::optional<std::size_t> first = rows.empty() ? std::nullopt : std::optional<std::size_t>(rows.front());
  const browser::TRowActivation action = browser::ActivateRow(FTree, SelectedNode(), FListModel->List(), first);
  if (action.Kind == browser::TRowActivation::TKind::SelectNode) SelectNode(action.Node);
  if (action.Kind == browser::TRowActivation::TKind::OpenEntry) OpenEntry(action.Entry);
}

void Tzip_main_Form::ReloadKeepingFolder() {
  const std::string name = session_.ArchiveName();
  if (name.empty()) return;
  const std::vector<std::string> remembered = browser::RememberNodePath(FTree, SelectedNode());
  LoadArchive(name);
  if (FOpen) SelectNode(browser::ReselectNode(FTree, remembered));
}

}  // namespace velmor::forms
