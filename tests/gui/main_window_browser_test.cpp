// The main window as an archive browser, with real widgets: loading an archive given on the
// command line, the tree, the root's list and the status panels, navigation with double-click
// and "..", sorting by the name header, the view styles and the code page of legacy names.
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <unistd.h>

#include "app/browser/cell_text.h"
#include "app/forms/folder_list_model.h"
#include "common/platform_folders.h"
#include "engine/archive_fixtures.h"
#include "gui/gui_fixtures.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor;
using namespace velmor::test;
using Captions = std::vector<std::string>;

namespace {

std::vector<std::string> ChildTexts(const QTreeWidgetItem* item) {
  std::vector<std::string> texts;
  for (int i = 0; i < item->childCount(); ++i) texts.push_back(item->child(i)->text(0).toStdString());
  return texts;
}

}  // namespace

TEST_F(MainWindowTest, OpensTheArchiveNamedOnTheCommandLineWhenFirstShown) {
  const auto archive = MakeSampleArchive();
  // Left over from earlier runs: the first show removes loose files and the folders of
  // processes that have ended; a running process's folder stays.
  const auto work = common::AppDataDir() / "Velmor";
  const auto loose = work / "img" / "old.png";
  const auto ended = work / "img" / std::to_string(EndedProcessId()) / "old.png";
  const auto running = work / "img" / std::to_string(::getppid()) / "busy.png";
  for (const auto& file : {loose, ended, running}) WriteFile(file, "old");

  ShowWindow({archive.string()});

  EXPECT_FALSE(std::filesystem::exists(loose));
  EXPECT_FALSE(std::filesystem::exists(ended.parent_path()));
  EXPECT_TRUE(std::filesystem::exists(running));
  ASSERT_TRUE(window->IsArchiveShown());
  EXPECT_TRUE(window->CanEditArchive());  // 7z archives can be updated
  EXPECT_EQ(window->ListViewStyle(), forms::lvsDetails);
  EXPECT_EQ(Find<QStackedWidget>("listStack")->currentWidget(), Find<QTreeView>("zip_ListView"));

  // The tree: the archive's file name at the root, one node per folder.
  auto* tree = Find<QTreeWidget>("zip_TreeView");
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  const QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0).toStdString(), "sample.7z");
  EXPECT_TRUE(root->isExpanded());
  EXPECT_EQ(tree->currentItem(), root);
  EXPECT_EQ(ChildTexts(root), (Captions{"docs", "문서"}));
  EXPECT_EQ(ChildTexts(root->child(0)), (Captions{"alpha", "img"}));

  // The root's list in the session's order (nothing sorted yet) and the totals.
  EXPECT_EQ(ListCaptions(), (Captions{"a.txt", "docs", "문서"}));
  const int64_t total = 10 + 4 + 1 + 3000 + 20 + std::string("보고서").size();
  EXPECT_EQ(StatusPanel(0)->text().toStdString(), "총파일 : 6 개, 폴더 : 4");
  EXPECT_EQ(StatusPanel(1)->text().toStdString(), "");
  EXPECT_EQ(StatusPanel(2)->text().toStdString(), browser::SizePanelText(total));
  EXPECT_EQ(StatusPanel(2)->text().toStdString(), "2KB    ");

  // Selecting rows: the count of entry rows and the size of the selected files.
  auto* view = Find<QTreeView>("zip_ListView");
  view->selectAll();
  EXPECT_EQ(window->SelectedCount(), 3);  // a.txt and the directory entries docs and 문서
  EXPECT_EQ(StatusPanel(1)->text().toStdString(), "3개 선택되었습니다.");
  EXPECT_EQ(StatusPanel(2)->text().toStdString(), "10B    ");
  view->clearSelection();
  EXPECT_EQ(StatusPanel(1)->text().toStdString(), "");
  EXPECT_EQ(StatusPanel(2)->text().toStdString(), "2KB    ");
}

TEST_F(MainWindowTest, DoubleClickEntersAFolderAndTheParentRowGoesBack) {
  ShowWindow({MakeSampleArchive().string()});
  auto* view = Find<QTreeView>("zip_ListView");
  auto* tree = Find<QTreeWidget>("zip_TreeView");

  SelectRowByCaption("docs");
  // Through the window, so that the events arrive as the platform sends them.
  const QRect docsRow = view->visualRect(view->currentIndex());
  const QPoint inWindow = view->viewport()->mapTo(window.get(), docsRow.center());
  QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);

  EXPECT_EQ(tree->currentItem()->text(0).toStdString(), "docs");
  EXPECT_EQ(ListCaptions(), (Captions{"..", "Zeta.txt", "alpha", "b.txt", "img"}));
  EXPECT_EQ(window->SelectedCount(), 0);

  // Enter on a folder row enters it too; Enter on ".." goes back up.
  SelectRowByCaption("img");
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(tree->currentItem()->text(0).toStdString(), "img");
  EXPECT_EQ(ListCaptions(), (Captions{"..", "c.png"}));
  SelectRowByCaption("..");
  QTest::keyClick(view, Qt::Key_Return);
  SelectRowByCaption("..");
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
  EXPECT_EQ(ListCaptions(), (Captions{"a.txt", "docs", "문서"}));

  // A file row opens nothing yet and stays where it is.
  SelectRowByCaption("a.txt");
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
}

TEST_F(MainWindowTest, NameHeaderSortsFoldersFirstAscendingThenDescending) {
  ShowWindow({MakeSampleArchive().string()});
  window->SelectNode(window->FolderTree().Node(browser::kRootNode).Children.front());  // docs
  ASSERT_EQ(ListCaptions(), (Captions{"..", "Zeta.txt", "alpha", "b.txt", "img"}));
  QHeaderView* header = Find<QTreeView>("zip_ListView")->header();
  EXPECT_FALSE(header->isSortIndicatorShown());

  SelectRowByCaption("b.txt");
  ClickHeader(0);
  EXPECT_EQ(ListCaptions(), (Captions{"..", "alpha", "img", "b.txt", "Zeta.txt"}));
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 0);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  // The selection moved with its row.
  ASSERT_EQ(window->SelectedRows().size(), 1u);
  EXPECT_EQ(ListCaptions()[window->SelectedRows().front()], "b.txt");

  ClickHeader(0);
  EXPECT_EQ(ListCaptions(), (Captions{"..", "img", "alpha", "Zeta.txt", "b.txt"}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

  // The sort stays for the next folder.
  window->SelectNode(browser::kRootNode);
  EXPECT_EQ(ListCaptions(), (Captions{"문서", "docs", "a.txt"}));
}

TEST_F(MainWindowTest, ViewButtonStepsThroughIconsListAndDetails) {
  ShowWindow({MakeSampleArchive().string()});
  auto* button = Find<QToolButton>("tbtnView");
  auto* stack = Find<QStackedWidget>("listStack");
  auto* icons = Find<QListView>("zip_ListViewIcons");
  ASSERT_EQ(window->ListViewStyle(), forms::lvsDetails);

  // Its drop-down is the view menu, whose radio item follows the style.
  ASSERT_NE(button->menu(), nullptr);
  EXPECT_EQ(button->menu()->actions().size(), 3);
  const struct {
    int style;
    QWidget* shown;
    const char* menuItem;
  } steps[] = {{forms::lvsIcons, icons, "mnuViewIcons"},
               {forms::lvsList, icons, "mnuViewList"},
               {forms::lvsDetails, Find<QTreeView>("zip_ListView"), "mnuViewDetails"}};
  for (const auto& step : steps) {
    button->click();
    EXPECT_EQ(window->ListViewStyle(), step.style);
    EXPECT_EQ(stack->currentWidget(), step.shown);
    EXPECT_TRUE(Find<QAction>(step.menuItem)->isChecked()) << step.menuItem;
    if (step.style == forms::lvsIcons) {
      EXPECT_EQ(icons->viewMode(), QListView::IconMode);
    } else if (step.style == forms::lvsList) {
      EXPECT_EQ(icons->viewMode(), QListView::ListMode);
    }
  }
  // The icon and list views show the same rows and share the selection.
  window->SetListViewStyle(forms::lvsIcons);
  icons->selectionModel()->select(icons->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(window->SelectedCount(), 1);
}

TEST_F(MainWindowTest, CodePageMenuDecodesLegacyNamesAgainAndKeepsTheFolder) {
  // "가.txt" in CP949, stored without the UTF-8 flag, inside a folder with an ASCII name.
  const auto archive = MakeTempDir("zip") / "legacy.zip";
  WriteFile(archive, BuildZip({{"dir/", ""}, {"dir/\xB0\xA1.txt", "x"}}));
  ShowWindow({archive.string()});
  window->SelectNode(window->FolderTree().Node(browser::kRootNode).Children.front());

  Find<QAction>("mnuCodePage_CP949")->trigger();
  EXPECT_EQ(session->CodePage(), "CP949");
  EXPECT_TRUE(Find<QAction>("mnuCodePage_CP949")->isChecked());
  EXPECT_EQ(Find<QTreeWidget>("zip_TreeView")->currentItem()->text(0).toStdString(), "dir");
  EXPECT_EQ(ListCaptions(), (Captions{"..", "가.txt"}));

  Find<QAction>("mnuCodePage_CP437")->trigger();
  EXPECT_EQ(session->CodePage(), "CP437");
  EXPECT_EQ(Find<QTreeWidget>("zip_TreeView")->currentItem()->text(0).toStdString(), "dir");
  ASSERT_EQ(ListCaptions().size(), 2u);
  EXPECT_NE(ListCaptions()[1], "가.txt");
}

TEST_F(MainWindowTest, ControlCharactersInNamesAreShownVisibly) {
  // A folder with a tab in its name holding a file with a line feed in its name.
  const auto archive = MakeTempDir("zip") / "controls.zip";
  WriteFile(archive, BuildZip({{"x\ty/", ""}, {"x\ty/a\nb.txt", "x"}}));
  ShowWindow({archive.string()});

  const QTreeWidgetItem* root = Find<QTreeWidget>("zip_TreeView")->topLevelItem(0);
  EXPECT_EQ(ChildTexts(root), (Captions{"x<U+0009>y"}));
  window->SelectNode(window->FolderTree().Node(browser::kRootNode).Children.front());
  EXPECT_EQ(ListCaptions(), (Captions{"..", "a\nb.txt"})) << "the entry keeps its stored name";
  const QAbstractItemModel& model = window->ListModel();
  EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString().toStdString(), "a<U+000A>b.txt");
}

TEST_F(MainWindowTest, ClosingLeavesNoArchiveShownAndAFailedOpenKeepsTheShownOne) {
  const auto archive = MakeSampleArchive();
  ShowWindow({archive.string()});
  ASSERT_TRUE(window->IsArchiveShown());

  Find<QAction>("mnuClose")->trigger();
  EXPECT_FALSE(window->IsArchiveShown());
  EXPECT_EQ(session->Archive(), nullptr);
  EXPECT_EQ(Find<QTreeWidget>("zip_TreeView")->topLevelItemCount(), 0);
  EXPECT_TRUE(ListCaptions().empty());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(StatusPanel(i)->text().isEmpty()) << i;
  EXPECT_FALSE(Find<QAction>("mnuClose")->isEnabled());

  // A file that does not open: the message is the session's; the archive shown before stays
  // shown, in the folder that was shown.
  const auto notAnArchive = MakeTempDir("bad") / "broken.zip";
  WriteFile(notAnArchive, "this is no archive");
  window->LoadArchive(notAnArchive.string());
  EXPECT_FALSE(window->IsArchiveShown()) << "nothing was shown before";
  EXPECT_EQ(Find<QTreeWidget>("zip_TreeView")->topLevelItemCount(), 0);

  window->LoadArchive(archive.string());
  ASSERT_TRUE(window->IsArchiveShown());
  SelectRowByCaption("docs");
  window->ActivateListRow();
  const std::vector<std::string> docs = ListCaptions();
  const QString files = StatusPanel(0)->text();
  window->LoadArchive(notAnArchive.string());
  EXPECT_TRUE(window->IsArchiveShown());
  EXPECT_EQ(session->ArchiveName(), archive.string());
  EXPECT_EQ(ListCaptions(), docs);
  ASSERT_NE(Find<QTreeWidget>("zip_TreeView")->currentItem(), nullptr);
  EXPECT_EQ(Find<QTreeWidget>("zip_TreeView")->currentItem()->text(0).toStdString(), "docs");
  EXPECT_EQ(StatusPanel(0)->text(), files);
  EXPECT_TRUE(Find<QAction>("mnuClose")->isEnabled());
}

TEST_F(MainWindowTest, PreviewShowsASelectedPictureAndHidesForOtherFiles) {
  const auto src = MakeTempDir("src");
  QImage red(40, 30, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString((src / "red.png").string())));
  WriteFile(src / "note.txt", "text");
  const auto archive = MakeTempDir("out") / "pictures.7z";
  Make7z(archive, src);
  ShowWindow({archive.string()});
  auto* preview = Find<QLabel>("imgPreview");

  SelectRowByCaption("red.png");
  EXPECT_TRUE(preview->isVisible());
  const QImage shown = preview->pixmap().toImage();
  EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::red));
  // The extracted copy does not stay behind.
  EXPECT_FALSE(std::filesystem::exists(app::PreviewFolder()));

  SelectRowByCaption("note.txt");
  EXPECT_FALSE(preview->isVisible());
  const QImage cleared = preview->pixmap().toImage();
  EXPECT_EQ(QColor(cleared.pixel(cleared.width() / 2, cleared.height() / 2)), QColor(Qt::white));
}
