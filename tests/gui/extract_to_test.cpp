// The extract-to dialog: its destination rule alone, the dialog's fields and getters, its
// places (the desktop, the recent destinations).
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "app/dialog_logic/extract_to_rules.h"
#include "app/forms/Zip_ExtractTo_Unit.h"
#include "gui/gui_fixtures.h"
#include "gui/modal_script.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

TEST(ExtractToDestination, TheChosenFolderOrANewFolderNamedAfterTheArchive) {
  const auto dl = MakeTempDir("dl");
  const std::string archive = (dl / "pics.zip").string();
  WriteFile(dl / "file.txt", "x");
  const struct {
    std::string selected;
    bool createFolder;
    std::string archive;
    std::string expected;
  } cases[] = {
      {dl.string(), true, archive, dl.string() + "/pics"},
      {dl.string(), false, archive, dl.string()},  // the folder as the tree reports it
      {dl.string() + "/", true, archive, dl.string() + "/pics"},
      {"/", true, "/x/backup.tar.gz", "/backup.tar"},  // only the last extension goes
      {dl.string(), true, "/x/README", dl.string() + "/README"},
      {dl.string(), true, "/x/.hidden", dl.string() + "/.hidden"},
      {dl.string(), true, "/x/...zip", dl.string() + "/...zip_files"},  // never ".."
      {dl.string(), true, "/x/..zip", dl.string() + "/..zip_files"},    // nor "."
      {dl.string(), true, "/x/..", dl.string() + "/.._files"},
      {(dl / "missing").string(), true, archive, ""},  // no such folder
      {(dl / "file.txt").string(), false, archive, ""},  // a file is no folder
      {"", true, archive, ""},                           // nothing selected
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::ExtractToDestination(c.selected, c.createFolder, c.archive), c.expected)
        << c.selected << " " << c.createFolder << " " << c.archive;
  }
}

TEST(ExtractToDialog, StartsAtTheArchivesFolderAndFollowsTheFieldAndChoices) {
  DecliningUI ui;
  app::Tzip_dm session(ui);
  session.SetLanguage("ko-KR");
  const auto dl = MakeTempDir("dl");
  std::filesystem::create_directories(dl / "inner");
  forms::TZip_ExtractTo_Form dialog((dl / "pics.zip").string());
  auto* edit = Child<QLineEdit>(&dialog, "Edit1");
  auto* ok = Child<QPushButton>(&dialog, "Button1");
  auto* createFolder = Child<QCheckBox>(&dialog, "CheckBox3");

  EXPECT_EQ(dialog.windowTitle().toStdString(), "압축풀기");
  EXPECT_EQ(dialog.GetDestination(), dl.string() + "/pics");
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(dialog.GetDuplicateAction(), app::teqt_Req);
  EXPECT_TRUE(dialog.GetUseTree());
  EXPECT_TRUE(dialog.GetOpenFolder());

  createFolder->click();  // unticked: the folder itself
  EXPECT_EQ(dialog.GetDestination(), dl.string());
  dialog.SelectFolder((dl / "inner").string());
  EXPECT_EQ(dialog.GetDestination(), (dl / "inner").string());
  createFolder->click();
  EXPECT_EQ(dialog.GetDestination(), (dl / "inner").string() + "/pics");

  edit->clear();
  EXPECT_FALSE(ok->isEnabled());
  QTest::keyClicks(edit, QStringLiteral("x"));
  EXPECT_TRUE(ok->isEnabled());

  Child<QRadioButton>(&dialog, "rbSkip")->click();
  EXPECT_EQ(dialog.GetDuplicateAction(), app::teqt_pass);
  Child<QRadioButton>(&dialog, "rbNewName")->click();
  EXPECT_EQ(dialog.GetDuplicateAction(), app::teqt_Newname);
  Child<QCheckBox>(&dialog, "CheckBox1")->click();
  Child<QCheckBox>(&dialog, "CheckBox2")->click();
  EXPECT_FALSE(dialog.GetUseTree());
  EXPECT_FALSE(dialog.GetOpenFolder());

  // "새 폴더(&N)" makes a folder inside the selected one and selects it.
  dialog.SelectFolder((dl / "inner").string());
  Child<QPushButton>(&dialog, "btnNewFolder")->click();
  EXPECT_TRUE(std::filesystem::is_directory(dl / "inner" / "새 폴더"));
  EXPECT_EQ(dialog.SelectedFolder(), (dl / "inner" / "새 폴더").string());
}

// "바탕 화면" goes to the desktop folder the desktop names, or home when there is none.
TEST(ExtractToDialog, DesktopIsTheNamedDesktopFolderOrHome) {
  const std::filesystem::path home = std::getenv("HOME");
  const auto dl = MakeTempDir("dl");
  forms::TZip_ExtractTo_Form dialog((dl / "pics.zip").string());
  auto* desktop = Child<QToolButton>(&dialog, "btnDesktop");
  ASSERT_FALSE(std::filesystem::exists(home / "Desktop"));
  desktop->click();
  EXPECT_EQ(dialog.SelectedFolder(), home.string()) << "no desktop folder: home";

  // A desktop named in the user folders of the XDG configuration, with a Korean name.
  const std::filesystem::path config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::create_directories(config);
  WriteFile(config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/바탕 화면\"\n");
  std::filesystem::create_directories(home / "바탕 화면");
  dialog.SelectFolder(dl.string());
  desktop->click();
  EXPECT_EQ(dialog.SelectedFolder(), (home / "바탕 화면").string());
  EXPECT_EQ(dialog.GetDestination(), (home / "바탕 화면" / "pics").string());
  std::filesystem::remove(config / "user-dirs.dirs");
}

// The last destinations are kept in the settings and offered under "최근 위치", after the
// archive's own folder; what is kept is the folder chosen, so the next archive gets its own
// folder inside it.
TEST(ExtractToDialog, RecentPlacesOfferTheArchivesFolderAndTheLastDestinations) {
  DecliningUI ui;
  auto session = std::make_unique<app::Tzip_dm>(ui);
  session->SetLanguage("ko-KR");
  const auto dl = MakeTempDir("dl");
  const auto out = MakeTempDir("out");
  std::filesystem::create_directories(out / "a");
  const auto menuTexts = [](forms::TZip_ExtractTo_Form& dialog) {
    auto* menu = Child<QMenu>(&dialog, "recentMenu");
    emit menu->aboutToShow();
    std::vector<std::string> texts;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) texts.push_back(action->text().toStdString());
    }
    return texts;
  };
  const auto chooseRecent = [](forms::TZip_ExtractTo_Form& dialog, int index) {
    auto* menu = Child<QMenu>(&dialog, "recentMenu");
    emit menu->aboutToShow();
    Child<QAction>(menu, QStringLiteral("recentPlace%1").arg(index).toLatin1().constData())->trigger();
  };

  {
    forms::TZip_ExtractTo_Form dialog((dl / "pics.zip").string());
    dialog.UseRecentDestinations(session->Settings());
    EXPECT_EQ(menuTexts(dialog), std::vector<std::string>{dl.string()}) << "nothing kept yet";
    dialog.SelectFolder((out / "a").string());
    ASSERT_EQ(dialog.GetDestination(), (out / "a" / "pics").string());
    Child<QPushButton>(&dialog, "Button1")->click();
  }
  {
    forms::TZip_ExtractTo_Form dialog((dl / "docs.zip").string());
    dialog.UseRecentDestinations(session->Settings());
    dialog.SetDestination((out / "typed here").string());  // typed: kept as typed
    Child<QPushButton>(&dialog, "Button1")->click();
  }
  {
    forms::TZip_ExtractTo_Form dialog((dl / "docs.zip").string());
    dialog.UseRecentDestinations(session->Settings());
    Child<QPushButton>(&dialog, "Button2")->click();  // cancelled: nothing kept
  }

  // A new session reads them from the settings file.
  session.reset();
  session = std::make_unique<app::Tzip_dm>(ui);
  forms::TZip_ExtractTo_Form dialog((dl / "more.zip").string());
  dialog.UseRecentDestinations(session->Settings());
  EXPECT_EQ(menuTexts(dialog),
            (std::vector<std::string>{dl.string(), (out / "typed here").string(), (out / "a").string()}));
  chooseRecent(dialog, 2);
  EXPECT_EQ(dialog.SelectedFolder(), (out / "a").string());
  EXPECT_EQ(dialog.GetDestination(), (out / "a" / "more").string());
  chooseRecent(dialog, 1);  // not a folder yet: the destination as it was
  EXPECT_EQ(dialog.GetDestination(), (out / "typed here").string());
  chooseRecent(dialog, 0);
  EXPECT_EQ(dialog.GetDestination(), (dl / "more").string());
}
