// Dragging entries out of the main window's list (see drag_out.h): a press on a selected row
// and a move past the drag distance start the drag; the entries are extracted when it starts.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QItemSelection>
#include <QMouseEvent>
#include <QTreeView>
#include <QListView>
#include <QUrl>
#include <filesystem>

#include "app/forms/drag_out.h"
#include "app/forms/folder_list_model.h"
#include "app/forms/zip_main_Unit.h"
#include "app/session/zip_dm_unit.h"

namespace velmor::forms {

namespace {

// Watches a list's viewport for the start of a drag from a selected row.
class TDragOutStarter : public QObject {
 public:
  TDragOutStarter(QAbstractItemView* view, Tzip_main_Form* window) : QObject(view), view_(view), window_(window) {
    view->viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        // The view handles the press as always (a plain press selects that row alone); the
        // selection before it is kept, so that a drag takes every row that was selected.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = view_->indexAt(mouse->position().toPoint());
        armed_ = mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier && at.isValid() &&
                 view_->selectionModel()->isSelected(at);
        if (armed_) selectedBefore_ = view_->selectionModel()->selection();
        pressedAt_ = mouse->position().toPoint();
        return false;
      }
      case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!armed_ || !(mouse->buttons() & Qt::LeftButton)) return false;
        // Short moves do not stretch the selection while a drag may still begin.
        if ((mouse->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
          return true;
        }
        armed_ = false;
        view_->selectionModel()->select(selectedBefore_, QItemSelectionModel::ClearAndSelect);
        window_->StartDragOut();
        return true;
      }
      case QEvent::MouseButtonRelease:
        armed_ = false;
        return false;
      default:
        return false;
    }
  }

 private:
  QAbstractItemView* view_;
  Tzip_main_Form* window_;
  QPoint pressedAt_;
  QItemSelection selectedBefore_;
  bool armed_ = false;
};

}  // namespace

void Tzip_main_Form::CreateDragOut() {
  new TDragOutStarter(zip_ListView, this);       // owned by the view
  new TDragOutStarter(zip_ListViewIcons, this);  // owned by the view
}

std::unique_ptr<QMimeData> Tzip_main_Form::DragOutData() {
  if (!FOpen || !session_.Archive() || FSelCount == 0) return nullptr;
  const int32_t node = SelectedNode();
  const TDragOutPlan plan =
      PlanDragOut(FListModel->List(), SelectedRows(), node == browser::kNoNode ? std::string() : FTree.NodePath(node));
  if (plan.Entries.empty()) return nullptr;
  if (!app::EnsureWorkFolder(app::OpenTempFolder())) return nullptr;
  const std::filesystem::path folder = NewDragFolder(app::OpenTempFolder());
  if (folder.empty()) return nullptr;

  session_.Archive_Sel_Init();
  for (const int32_t entry : plan.Entries) {
    if (app::TJclCompressionItem* item = session_.Items(entry)) item->Selected = true;
  }
  // The folder is new and empty, so no duplicate question arises there; the drop target asks
  // its own when it copies. The report appears only when an entry failed.
  session_.ExtractArchive(folder.string(), app::teqt_Req, true, false, false, false);
  bool failed = false;
  for (const int32_t entry : plan.Entries) {
    const app::TJclCompressionItem* item = session_.Items(entry);
    failed = failed || (item && engine::IsFailure(item->OperationSuccess));
  }
  if (failed) session_.UI().ShowReport(session_.BuildReport(false));

  QList<QUrl> urls;
  for (const std::string& offered : plan.Offered) {
    const std::filesystem::path path = folder / offered;
    std::error_code ec;
    // Only what was written; and nothing outside the folder, whatever a name holds.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) continue;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
    const std::string base = std::filesystem::weakly_canonical(folder, ec).string() + "/";
    if (ec || real.string().rfind(base, 0) != 0) continue;
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path.string())));
  }
  if (urls.isEmpty()) return nullptr;
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

void Tzip_main_Form::StartDragOut() {
  std::unique_ptr<QMimeData> data = DragOutData();
  if (!data) return;
  auto* drag = new QDrag(this);  // deleted by Qt when the drag ends
  drag->setMimeData(data.release());  // owned by the drag
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}

}  // namespace velmor::forms
