// The extract-to dialog: its destination rule alone, and the dialog's fields and getters.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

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
