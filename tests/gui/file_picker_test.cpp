// The new-archive dialog's file picker: a path typed into the name field, Enter on a folder,
// the location list as the chain of folders, the desktop only where there is one, a picker
// opening where the last one was (in this run, and in the next one through the settings), and
// archives opened like folders, with what is chosen inside them copied out privately.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>
#include <cstdlib>
#include <sys/stat.h>

#include "app/forms/Zip_NewAdd_Unit.h"
#include "app/session/zip_dm_unit.h"
#include "engine/archive_fixtures.h"
#include "gui/gui_fixtures.h"
#include "gui/modal_script.h"
#include "app/settings/settings_store.h"
#include "common/private_folder.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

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

  // A picker showing folder, listed; with the session when withSession.
  std::unique_ptr<forms::TZip_NewAdd_Form> Picker(const std::filesystem::path& folder, bool withSession = false) {
    auto picker = std::make_unique<forms::TZip_NewAdd_Form>(nullptr, withSession ? session.get() : nullptr);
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

  // The captions of the list, in its order.
  static std::vector<std::string> Captions(forms::TZip_NewAdd_Form& picker) {
    auto* list = Child<QListView>(&picker, "JamShellList1");
    std::vector<std::string> captions;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
      captions.push_back(list->model()->index(row, 0, list->rootIndex()).data().toString().toStdString());
    }
    return captions;
  }
  // Selects one path and presses Enter in the list.
  static void Enter(forms::TZip_NewAdd_Form& picker, const std::filesystem::path& path) {
    auto* list = Child<QListView>(&picker, "JamShellList1");
    list->setFocus();
    picker.SelectPaths({path.string()});
    QTest::keyClick(list, Qt::Key_Return);
  }
  // Enter on the ".." row.
  static void EnterParent(forms::TZip_NewAdd_Form& picker) {
    auto* list = Child<QListView>(&picker, "JamShellList1");
    list->selectionModel()->select(list->model()->index(0, 0, list->rootIndex()),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(list, Qt::Key_Return);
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

TEST_F(FilePicker, OpensInTheNextRunWhereTheLastOneWasUnlessThatFolderIsGone) {
  { auto first = Picker(dir / "docs" / "sub", true); }
  // The next run: a new session reads the settings file the last one wrote.
  session.reset();
  EXPECT_EQ(settings::SettingsStore().PickerFolder(), (dir / "docs" / "sub").string());
  session = std::make_unique<app::Tzip_dm>(ui);
  { auto other = Picker(dir); }  // a picker without the settings moves only this run's folder
  {
    forms::TZip_NewAdd_Form next(nullptr, session.get());
    EXPECT_EQ(next.ShownFolder(), (dir / "docs" / "sub").string());
  }
  // A kept folder that is gone: the picker opens where it would without it (no desktop
  // folder here: home).
  std::filesystem::remove_all(dir / "docs" / "sub");
  forms::TZip_NewAdd_Form fallback(nullptr, session.get());
  EXPECT_EQ(fallback.ShownFolder(), std::string(std::getenv("HOME")));
}

TEST_F(FilePicker, AnArchiveOpensLikeAFolderAndLeadsBackOut) {
  // Folders only in the entries' paths, a name with a control character, and an entry that
  // climbs out, whose ".." is not listed as a folder.
  WriteFile(dir / "x.zip", BuildZip({{"inner/a.txt", "a"}, {"inner/deep/b.txt", "bb"}, {"top\x01.txt", "t"},
                                      {"../evil.txt", "e"}}));
  WriteFile(dir / "not-a.zip", "just text");
  auto picker = Picker(dir, true);
  Enter(*picker, dir / "x.zip");
  ASSERT_TRUE(picker->InArchive());
  EXPECT_EQ(picker->ShownFolder(), (dir / "x.zip").string());
  EXPECT_EQ(Captions(*picker), (std::vector<std::string>{"..", "inner", "top<U+0001>.txt"}));

  Enter(*picker, dir / "x.zip" / "inner");
  EXPECT_EQ(picker->ShownFolder(), (dir / "x.zip" / "inner").string());
  EXPECT_EQ(Captions(*picker), (std::vector<std::string>{"..", "deep", "a.txt"}));
  const std::vector<std::string> locations = Locations(*picker);
  ASSERT_GE(locations.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(locations.end() - 3, locations.end()),
            (std::vector<std::string>{dir.string(), (dir / "x.zip").string(), (dir / "x.zip" / "inner").string()}));

  // ".." goes up inside the archive, then out of it.
  EnterParent(*picker);
  EXPECT_EQ(picker->ShownFolder(), (dir / "x.zip").string());
  EnterParent(*picker);
  EXPECT_FALSE(picker->InArchive());
  EXPECT_EQ(picker->ShownFolder(), dir.string());

  // A folder of the archive typed as a path opens; a file that is not a readable archive is
  // chosen like any file.
  for (int i = 0; i < 300 && !picker->FolderLoaded(); ++i) QTest::qWait(10);
  auto* name = Child<QLineEdit>(picker.get(), "Edit1");
  QTest::keyClicks(name, "x.zip/inner/deep");
  Child<QPushButton>(picker.get(), "Button1")->click();
  EXPECT_EQ(Captions(*picker), (std::vector<std::string>{"..", "b.txt"}));
  picker->ShowFolder(dir.string());
  for (int i = 0; i < 300 && !picker->FolderLoaded(); ++i) QTest::qWait(10);
  Enter(*picker, dir / "not-a.zip");
  EXPECT_EQ(picker->result(), QDialog::Accepted);
  EXPECT_EQ(picker->FSelectList(), std::vector<std::string>{"not-a.zip|" + (dir / "not-a.zip").string() + "|1|1"});
}

TEST_F(FilePicker, EntriesChosenInsideAnArchiveAreCopiedIntoAPrivateFolderUntilLetGo) {
  WriteFile(dir / "x.zip", BuildZip({{"inner/a.txt", "alpha"}, {"inner/deep/b.txt", "bb"}, {"top.txt", "t"}}));
  auto picker = Picker(dir, true);
  Enter(*picker, dir / "x.zip");
  Enter(*picker, dir / "x.zip" / "inner");
  picker->SelectPaths({(dir / "x.zip/inner/a.txt").string(), (dir / "x.zip/inner/deep").string()});
  EXPECT_EQ(Child<QLineEdit>(picker.get(), "Edit1")->text().toStdString(), "\"deep\"\"a.txt\"");
  Child<QPushButton>(picker.get(), "Button1")->click();
  ASSERT_EQ(picker->result(), QDialog::Accepted);

  std::unique_ptr<common::TPrivateTempFolder> copies = picker->TakeExtractedFolder();
  ASSERT_TRUE(copies);
  const std::filesystem::path folder = copies->Path();
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(picker->FSelectList(), (std::vector<std::string>{"deep|" + (folder / "inner/deep").string() + "|1|1",
                                                              "a.txt|" + (folder / "inner/a.txt").string() + "|1|1"}));
  EXPECT_EQ(ReadFile(folder / "inner/a.txt"), "alpha");
  EXPECT_EQ(ReadFile(folder / "inner/deep/b.txt"), "bb");
  EXPECT_FALSE(std::filesystem::exists(folder / "top.txt")) << "only what was chosen";
  EXPECT_EQ(picker->NameHint(), (dir / "deep").string());
  copies.reset();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(FilePicker, AnEntryThatCannotBeCopiedOutSafelyIsNotAdded) {
  // A link whose target lies outside: the extraction refuses it, so nothing is chosen.
  WriteFile(dir / "x.zip", BuildZip({{"link", "/etc/passwd", false, 0120777}, {"ok.txt", "ok"}}));
  auto picker = Picker(dir, true);
  Enter(*picker, dir / "x.zip");
  ASSERT_TRUE(picker->InArchive());
  picker->SelectPaths({(dir / "x.zip/link").string()});
  TMessageBoxAnswer answer(QMessageBox::Ok);
  Child<QPushButton>(picker.get(), "Button1")->click();
  EXPECT_TRUE(answer.Answered());
  EXPECT_NE(picker->result(), QDialog::Accepted);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(picker->FSelectList().empty());
  EXPECT_FALSE(picker->TakeExtractedFolder());
}
