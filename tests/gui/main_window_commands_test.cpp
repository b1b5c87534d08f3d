// The main window's commands with real widgets: the language menu (every open window changes
// at once, and the choice is kept for the next start), the close question and the toolbar's
// exit without it, and the commands of later work staying hidden.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/forms/form_translation.h"
#include "app/forms/message_box_placement.h"
#include "gui/gui_fixtures.h"

using namespace velmor;
using namespace velmor::test;

namespace {

std::string HeaderText(QTreeView* view, int column) {
  return view->model()->headerData(column, Qt::Horizontal).toString().toStdString();
}

}  // namespace

TEST_F(MainWindowTest, LanguageMenuSwitchesEveryOpenWindowAtOnceAndIsRemembered) {
  ShowWindow({MakeSampleArchive().string()});
  auto* fileMenu = Find<QMenu>("mnuFile");
  auto* list = Find<QTreeView>("zip_ListView");
  ASSERT_EQ(fileMenu->title().toStdString(), "파일(&F)");
  ASSERT_EQ(HeaderText(list, 0), "이름");

  // Another translated window that is open at the same time.
  QWidget other;
  auto* label = new QLabel(QStringLiteral("압축풀기"), &other);  // owned by other
  (void)label;
  forms::TranslateComponent(&other);
  other.show();

  // One item per catalogue plus Korean, named in English, sorted by code.
  auto* languages = Find<QMenu>("mnuLanguage");
  std::vector<std::string> captions;
  for (QAction* action : languages->actions()) captions.push_back(action->text().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"시스템의 기본 언어(&A)", "English", "Korean"}));
  EXPECT_TRUE(Find<QAction>("mnuLang_ko-KR")->isChecked());

  Find<QAction>("mnuLang_en-US")->trigger();
  EXPECT_EQ(session->Language(), "en-US");
  EXPECT_TRUE(Find<QAction>("mnuLang_en-US")->isChecked());
  EXPECT_EQ(fileMenu->title().toStdString(), "&File");
  EXPECT_EQ(fileMenu->menuAction()->text().toStdString(), "&File");
  EXPECT_EQ(Find<QAction>("mnuOpen")->text().toStdString(), "&Open Archive...");
  EXPECT_EQ(Find<QAction>("tbtnOpen")->text().toStdString(), "Open");
  EXPECT_EQ(Find<QAction>("mnuLangAuto")->text().toStdString(), "&Automatic (System Language)");
  EXPECT_EQ(HeaderText(list, 0), "Name");
  EXPECT_EQ(HeaderText(list, 1), "Size");
  EXPECT_EQ(Find<QLabel>("lblFolderTitle")->text().toStdString(), " Folders");
  EXPECT_EQ(Find<QLabel>("StatusPanel0")->text().toStdString(), "Total files: 6, Folders: 4");
  EXPECT_EQ(Find<QAction>("mnuLang_ko-KR")->text().toStdString(), "Korean");  // names are not translated
  EXPECT_EQ(label->text().toStdString(), "Extract");

  // Back to Korean: every text returns to its source, menus included.
  Find<QAction>("mnuLang_ko-KR")->trigger();
  EXPECT_EQ(fileMenu->title().toStdString(), "파일(&F)");
  EXPECT_EQ(Find<QAction>("mnuOpen")->text().toStdString(), "압축열기(&O)");
  EXPECT_EQ(HeaderText(list, 0), "이름");
  EXPECT_EQ(label->text().toStdString(), "압축풀기");

  // The choice is written to the settings: a new session starts in it.
  Find<QAction>("mnuLang_en-US")->trigger();
  RestartSession();
  EXPECT_EQ(session->Language(), "en-US");
  ShowWindow();
  EXPECT_EQ(Find<QMenu>("mnuFile")->title().toStdString(), "&File");
  EXPECT_TRUE(Find<QAction>("mnuLang_en-US")->isChecked());
  EXPECT_FALSE(Find<QAction>("mnuLangAuto")->isChecked());
  // A window made in English finds its Korean sources again.
  Find<QAction>("mnuLang_ko-KR")->trigger();
  EXPECT_EQ(Find<QMenu>("mnuFile")->title().toStdString(), "파일(&F)");
  EXPECT_EQ(Find<QAction>("tbtnOpen")->text().toStdString(), "압축열기");
}

TEST_F(MainWindowTest, ClosingAsksFirstWhileTheToolbarExitDoesNot) {
  ShowWindow();
  {
    const TMessageBoxAnswer no(QMessageBox::No);
    Find<QAction>("mnuExit")->trigger();
    ASSERT_TRUE(no.Answered());
    EXPECT_EQ(no.Text.toStdString(), "정말로 종료하시겠습니까?");
    EXPECT_EQ(no.Title.toStdString(), "Velmor");
    EXPECT_EQ(no.Parent, window.get());
    EXPECT_TRUE(no.StaysOnTop);
    const QRect main = window->frameGeometry();
    const forms::TBoxOrigin centred = forms::CentreOverMainWindow(main.left(), main.top(), main.width(), main.height(),
                                                                  no.Frame.width(), no.Frame.height());
    EXPECT_EQ(no.Frame.topLeft(), QPoint(centred.Left, centred.Top));
    EXPECT_TRUE(window->isVisible());
  }
  {
    const TMessageBoxAnswer yes(QMessageBox::Yes);
    window->close();
    ASSERT_TRUE(yes.Answered());
    EXPECT_FALSE(window->isVisible());
  }
  window->show();
  {
    const TMessageBoxAnswer none(QMessageBox::Yes);
    Find<QAction>("tbtnExit")->trigger();
    EXPECT_FALSE(window->isVisible());
    QTest::qWait(30);  // a question would have been answered by now
    EXPECT_FALSE(none.Answered());
  }
}

TEST_F(MainWindowTest, CommandsOfLaterWorkAreHiddenAndArchiveCommandsFollowTheState) {
  ShowWindow();
  for (const char* name : {"mnuSendMail", "mnuCopy", "mnuPaste"}) {
    EXPECT_FALSE(Find<QAction>(name)->isVisible()) << name;
  }
  for (const char* name : {"mnuFile", "mnuEdit", "mnuSettings", "mnuHelpMenu"}) {
    EXPECT_TRUE(Find<QMenu>(name)->menuAction()->isVisible()) << name;
  }
  for (const char* name : {"mnuClose", "mnuExtract", "tbtnExtract"}) {
    EXPECT_TRUE(Find<QAction>(name)->isVisible()) << name;
    EXPECT_FALSE(Find<QAction>(name)->isEnabled()) << name;
  }

  window->LoadArchive(MakeSampleArchive().string());
  for (const char* name : {"mnuClose", "mnuExtract", "tbtnExtract"}) EXPECT_TRUE(Find<QAction>(name)->isEnabled()) << name;

  // The toolbar and the status bar follow their menu items.
  Find<QAction>("mnuToolbar")->trigger();
  EXPECT_FALSE(Find<QToolBar>("ToolBar1")->isVisible());
  Find<QAction>("mnuStatusBar")->trigger();
  EXPECT_FALSE(window->statusBar()->isVisible());
  Find<QAction>("mnuToolbar")->trigger();
  EXPECT_TRUE(Find<QToolBar>("ToolBar1")->isVisible());
}
