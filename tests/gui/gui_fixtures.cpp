/*
 * Builds what the window tests share: a sample 7z archive made from a temporary tree, a Korean
 * session with the main window over it, helpers that read and drive the list and status labels by
 * object name, and a polling answerer for modal message boxes. The window is made from `*session`,
 * so teardown and restart always drop the window before the session.
 */
#include "gui/gui_fixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include "app/forms/folder_list_model.h"
#include "engine/archive_fixtures.h"
#include "support/test_support.h"

namespace velmor::test {

std::filesystem::path MakeSampleArchive() {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", "alpha text"},
                 {"docs/Zeta.txt", "zeta"},
                 {"docs/alpha/x.txt", "x"},
                 {"docs/b.txt", std::string(3000, 'b')},
                 {"docs/img/c.png", "not really a picture"},
                 {"문서/보고서.txt", "보고서"}});
  const auto archive = MakeTempDir("out") / "sample.7z";
  Make7z(archive, src);
  return archive;
}

void MainWindowTest::SetUp() {
  session = std::make_unique<app::Tzip_dm>(ui);
  session->SetLanguage("ko-KR");
}

// The window goes first, while the session it was made from still exists.
void MainWindowTest::TearDown() {
  DestroyWindow();
  session.reset();
}

forms::Tzip_main_Form& MainWindowTest::ShowWindow(std::vector<std::string> arguments) {
  window = std::make_unique<forms::Tzip_main_Form>(*session, std::move(arguments));
  window->show();
  // The first-show work runs right after the window appears.
  QCoreApplication::processEvents();
  return *window;
}

void MainWindowTest::DestroyWindow() {
  if (!window) return;
  window->hide();
  window.reset();
}

void MainWindowTest::RestartSession() {
  DestroyWindow();
  session.reset();
  session = std::make_unique<app::Tzip_dm>(ui);
}

std::vector<std::string> MainWindowTest::ListCaptions() const {
  const browser::TFolderList& list = window->ListModel().List();
  std::vector<std::string> captions;
  for (std::size_t row = 0; row < list.RowCount(); ++row) captions.emplace_back(list.Caption(row));
  return captions;
}

void MainWindowTest::ClickHeader(int column) {
  QHeaderView* header = Find<QTreeView>("zip_ListView")->header();
  // Clicks the middle of the section, e.g. a section at viewport x 0 and width 200 in a 30-high
  // header is clicked at (100, 15).
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void MainWindowTest::SelectRowByCaption(const std::string& caption) {
  const std::vector<std::string> captions = ListCaptions();
  const auto found = std::find(captions.begin(), captions.end(), caption);
  // ASSERT_NE only leaves this helper, so the calling test keeps running after the failure.
  ASSERT_NE(found, captions.end()) << caption;
  auto* view = Find<QTreeView>("zip_ListView");
  // The caption's position is used as the model row, which holds only while the list and the model
  // keep the same row order.
  const QModelIndex index = view->model()->index(static_cast<int>(found - captions.begin()), 0);
  view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // NoUpdate moves the current index without touching the selection, so Enter acts on the selected
  // row.
  view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

QLabel* MainWindowTest::StatusPanel(int index) const {
  return window->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(index));
}

TMessageBoxAnswer::TMessageBoxAnswer(QMessageBox::StandardButton answer) {
  // Polls every 5 ms, so the box is answered only while an event loop runs.
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A missing, hidden or non-message-box modal widget is skipped and the timer keeps polling.
    if (!box || !box->isVisible()) return;
    Title = box->windowTitle();
    Text = box->text();
    Parent = box->parentWidget();
    StaysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    Frame = box->frameGeometry();
    answered_ = true;
    // Stopping before the click means only one box is ever answered.
    timer_.stop();
    box->button(answer)->click();
  });
  timer_.start();
}

}  // namespace velmor::test
