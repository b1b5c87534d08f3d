// The new-archive dialog's file picker: a path typed into the name field, Enter on a folder,
// the location list as the chain of folders, the desktop only where there is one, and a
// picker opening where the last one was.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "app/forms/Zip_NewAdd_Unit.h"
#include "app/session/zip_dm_unit.h"
#include "engine/archive_fixtures.h"
#include "gui/gui_fixtures.h"
#include "gui/modal_script.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

namespace {

class FilePicker : public testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<app::Tzip_dm>(ui);
    session->SetLanguage("ko-KR");
    MakeTree(dir, {{"docs/a.txt", "12345"}, {"docs/sub/b.txt", "b"}, {"c.txt", "c"}});
  }

  // A picker showing folder, listed.
  std::unique_ptr<forms::TZip_NewAdd_Form> Picker(const std::filesystem::path& folder) {
    auto picker = std::make_unique<forms::TZip_NewAdd_Form>();
    picker->show();
    Show(*picker, folder);
    return picker;
  }
  static void Show(forms::TZip_NewAdd_Form& picker, const std::filesystem::path& folder) {
    picker.ShowFolder(folder.string());
    for (int i = 0; i < 300 && !picker.FolderLoaded(); ++i) QTest::qWait(10);
    ASSERT_TRUE(picker.FolderLoaded()) << folder;
  }
  static std::vector<std::string> Locations(forms::TZip_NewAdd_Form& picker) {
    auto* combo = Child<QComboBox>(&picker, "JamShellCombo1");
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemData(i).toString().toStdString());
    return items;
  }

  DecliningUI ui;
  std::unique_ptr<app::Tzip_dm> session;
  std::filesystem::path dir = MakeTempDir("in");
};

}  // namespace

TEST_F(FilePicker, ATypedPathOpensAFolderOrChoosesAFile) {
  auto picker = Picker(dir);
  auto* name = Child<QLineEdit>(picker.get(), "Edit1");
  auto* open = Child<QPushButton>(picker.get(), "Button1");

  // Relative to the shown folder: a folder opens, the picker stays.
  QTest::keyClicks(name, "docs");
  open->click();
  EXPECT_EQ(picker->ShownFolder(), (dir / "docs").string());
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(name->text().toStdString(), "");

  // A path that names nothing: the picker stays, with the text to correct.
  QTest::keyClicks(name, "nothing here");
  open->click();
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(name->text().toStdString(), "nothing here");

  // A file by its full path, with Enter: chosen, and the picker closes.
  name->clear();
  QTest::keyClicks(name, QString::fromStdString((dir / "c.txt").string()));
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(picker->result(), QDialog::Accepted);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(picker->FSelectList(), std::vector<std::string>{"c.txt|" + (dir / "c.txt").string() + "|1|1"});
}

TEST_F(FilePicker, EnterOpensAFolderAndChoosesFiles) {
  auto picker = Picker(dir);
  auto* list = Child<QListView>(picker.get(), "JamShellList1");
  list->setFocus();
  picker->SelectPaths({(dir / "docs").string()});
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(picker->ShownFolder(), (dir / "docs").string()) << "the folder opens";
  EXPECT_TRUE(picker->isVisible());

  for (int i = 0; i < 300 && !picker->FolderLoaded(); ++i) QTest::qWait(10);
  picker->SelectPaths({(dir / "docs" / "a.txt").string()});
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(picker->result(), QDialog::Accepted);
  EXPECT_EQ(picker->FSelectList(), std::vector<std::string>{"a.txt|" + (dir / "docs/a.txt").string() + "|1|1"});
}

TEST_F(FilePicker, LocationsShowTheFolderChainAndTheDesktopOnlyWhereThereIsOne) {
  const std::filesystem::path home = std::getenv("HOME");
  ASSERT_FALSE(std::filesystem::exists(home / "Desktop"));
  auto picker = Picker(dir / "docs" / "sub");
  std::vector<std::string> chain;
  for (std::filesystem::path up = dir / "docs" / "sub";; up = up.parent_path()) {
    chain.insert(chain.begin(), up.string());
    if (up == up.root_path()) break;
  }
  std::vector<std::string> expected{home.string(), "/", ""};  // home, the computer, a separator
  expected.insert(expected.end(), chain.begin(), chain.end());
  EXPECT_EQ(Locations(*picker), expected) << "no desktop folder: no desktop place";
  auto* combo = Child<QComboBox>(picker.get(), "JamShellCombo1");
  EXPECT_EQ(combo->currentIndex(), combo->count() - 1);
  EXPECT_EQ(combo->currentText().trimmed().toStdString(), "sub");
  // Choosing a folder of the chain shows it.
  emit combo->activated(combo->count() - 3);
  EXPECT_EQ(picker->ShownFolder(), dir.string());

  std::filesystem::create_directories(home / "Desktop");
  Show(*picker, dir);
  EXPECT_EQ(Locations(*picker).front(), (home / "Desktop").string());
  EXPECT_EQ(combo->itemText(0).toStdString(), "바탕 화면");
  std::filesystem::remove(home / "Desktop");
}

TEST_F(FilePicker, OpensWhereTheLastOneWas) {
  { auto first = Picker(dir / "docs"); }
  forms::TZip_NewAdd_Form second;
  EXPECT_EQ(second.ShownFolder(), (dir / "docs").string());
}
