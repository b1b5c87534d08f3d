// Extraction from the real main window with the program's own dialogs, answered as a person
// would; and a command handed over by the file manager, run as a process.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include "app/browser/folder_list.h"
#include "app/forms/folder_list_model.h"
#include "app/forms/zip_main_Unit.h"
#include "common/platform_folders.h"
#include "engine/archive_fixtures.h"
#include "gui/gui_fixtures.h"
#include "gui/modal_script.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

namespace {

// Every dialog step below ends its dialog through this, looking the button up by object name
// inside that dialog only.
void Click(QWidget* dialog, const char* name) { Child<QAbstractButton>(dialog, name)->click(); }

// Searches the application's top-level widgets rather than the main window's children, so a window
// of its own such as the progress form is found; a hidden window with the name counts as absent.
bool AnyVisibleWindowNamed(const char* name) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QString::fromLatin1(name) && window->isVisible()) return true;
  }
  return false;
}

// Answers the extract-to dialog with a destination and the open-folder option.
TModalScript::TStep ExtractTo(const std::filesystem::path& destination, bool openFolder) {
  // Both values are captured by copy, so the step can still run later, when the dialog appears,
  // after the caller's arguments are gone.
  return [destination, openFolder](QWidget* dialog) {
    Child<QLineEdit>(dialog, "Edit1")->setText(QString::fromStdString(destination.string()));
    Child<QCheckBox>(dialog, "CheckBox2")->setChecked(openFolder);
    // Clicked only after both fields are set, so the dialog closes with these values.
    Click(dialog, "Button1");
  };
}

// Reads the report's summary and closes it.
TModalScript::TStep CloseReport(std::string& summary) {
  // The summary is captured by reference: the caller's string must outlive the script that runs
  // this step.
  return [&summary](QWidget* dialog) {
    summary = Child<QLabel>(dialog, "Label1")->text().toStdString();
    Click(dialog, "Button2");
  };
}

// Builds a session in Korean with the sample archive already shown, so the Korean captions and
// summaries below can be compared as written.
class MainWindowExtract : public testing::Test {
 protected:
  // The session comes first because the window is built over it; the language is set before the
  // window so its texts start in Korean, and processEvents lets the shown window settle before the
  // check.
  void SetUp() override {
    session = std::make_unique<app::Tzip_dm>(ui);
    session->SetLanguage("ko-KR");
    archive = MakeSampleArchive();
    window = std::make_unique<forms::Tzip_main_Form>(*session, std::vector<std::string>{archive.string()});
    window->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->IsArchiveShown());
  }
  // The window goes before the session it was built over.
  void TearDown() override {
    window.reset();
    session.reset();
  }

  template <typename T>
  T* Find(const char* name) const {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
  // Assumes row N of the folder list is row N of the view's model; ClearAndSelect replaces any
  // earlier selection, and NoUpdate moves the current index without changing that selection. A
  // missing caption fails the test instead of leaving the old selection.
  void SelectRow(const std::string& caption) {
    const browser::TFolderList& list = window->ListModel().List();
    auto* view = Find<QTreeView>("zip_ListView");
    for (std::size_t row = 0; row < list.RowCount(); ++row) {
      if (list.Caption(row) != caption) continue;
      const QModelIndex index = view->model()->index(static_cast<int>(row), 0);
      view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
      return;
    }
    ADD_FAILURE() << "no row " << caption;
  }
  // The pop-up menu's items as they stand when it opens: open, extract.
  std::pair<bool, bool> ItemMenuEnabled() {
    // Emitting aboutToShow runs whatever the menu does before it opens, without showing a pop-up,
    // so the items' enabled state is current.
    auto* menu = Find<QMenu>("pmItem");
    emit menu->aboutToShow();
    return {Find<QAction>("pmItemOpen")->isEnabled(), Find<QAction>("pmItemExtract")->isEnabled()};
  }

  // Records what the program asks of the desktop; shownInFolder collects the folders it asked to
  // open.
  RecordingGuiUI ui;
  std::unique_ptr<app::Tzip_dm> session;
  std::filesystem::path archive;
  std::unique_ptr<forms::Tzip_main_Form> window;
};

}  // namespace

TEST_F(MainWindowExtract, ExtractAllAsksWhereAndAboutAClashShowsProgressAndReports) {
  const auto destination = MakeTempDir("dest");
  // An existing a.txt in the destination forces the overwrite question during extraction.
  WriteFile(destination / "a.txt", "old");
  bool progressShown = false;
  bool mainWindowDisabled = false;
  std::string summary;
  int reportRows = 0;
  TModalScript script;
  script
      .Then("Zip_ExtractTo_Form",
            [&](QWidget* dialog) {
              // It opens with a folder named after the archive beside the archive.
              EXPECT_EQ(Child<QLineEdit>(dialog, "Edit1")->text().toStdString(),
                        (archive.parent_path() / "sample").string());
              ExtractTo(destination, true)(dialog);
            })
      .Then("Zip_OverWrite_Form",
            [&](QWidget* dialog) {
              // The overwrite question is the one moment the test gets control while the
              // extraction runs, so the progress window and the disabled main window are checked
              // here.
              progressShown = AnyVisibleWindowNamed("Zip_Progress_Form");
              mainWindowDisabled = !window->isEnabled();
              // RadioButton3 keeps both files: the old a.txt stays and the archive's copy is
              // written as a(2).txt.
              Click(dialog, "RadioButton3");
              Click(dialog, "btnOK");
            })
      .Then("Zip_Result_Form", [&](QWidget* dialog) {
        reportRows = Child<QTreeView>(dialog, "ListView1")->model()->rowCount();
        CloseReport(summary)(dialog);
      });
  // All three dialogs are answered inside this call; the checks after it see the finished
  // extraction.
  Find<QAction>("tbtnExtract")->trigger();

  EXPECT_TRUE(script.Done());
  // The streamed message is only evaluated when the expectation fails, so front() is never read
  // from an empty list.
  EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
  EXPECT_TRUE(progressShown);
  EXPECT_TRUE(mainWindowDisabled);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(AnyVisibleWindowNamed("Zip_Progress_Form"));
  // Six files are counted; the archive's four folders add nothing to the total.
  EXPECT_EQ(summary, "결과 : 전체 6 (성공 6 / 실패 0)") << "the six files; folders are not counted";
  EXPECT_EQ(reportRows, 6);
  EXPECT_EQ(ReadFile(destination / "a.txt"), "old");
  EXPECT_EQ(ReadFile(destination / "a(2).txt"), "alpha text");
  EXPECT_EQ(ReadFile(destination / "docs/alpha/x.txt"), "x");
  EXPECT_EQ(ReadFile(destination / "문서/보고서.txt"), "보고서");
  // The open-folder option was ticked: the folder opens once, at what was extracted.
  ASSERT_EQ(ui.shownInFolder.size(), 1u);
  // rfind with position 0 is a starts-with test: the opened path must lie below the destination.
  EXPECT_EQ(ui.shownInFolder[0].rfind(destination.string() + "/", 0), 0u) << ui.shownInFolder[0];
}

TEST_F(MainWindowExtract, ExtractSelectedTakesADirectoryWithAllBelowItAndTheParentRowAlone) {
  SelectRow("docs");
  // The pair is (open, extract).
  EXPECT_EQ(ItemMenuEnabled(), std::make_pair(false, true));  // a directory is no file to open
  const auto selected = MakeTempDir("selected");
  std::string summary;
  {
    TModalScript script;
    script.Then("Zip_ExtractTo_Form", ExtractTo(selected, false)).Then("Zip_Result_Form", CloseReport(summary));
    Find<QAction>("pmItemExtract")->trigger();
    EXPECT_TRUE(script.Done());
  }
  // Four files lie below docs: b.txt, alpha/x.txt, img/c.png and Zeta.txt.
  EXPECT_EQ(summary, "결과 : 전체 4 (성공 4 / 실패 0)") << "what was asked for, not the whole archive";
  EXPECT_EQ(ReadFile(selected / "docs/b.txt"), std::string(3000, 'b'));
  EXPECT_TRUE(std::filesystem::exists(selected / "docs/alpha/x.txt"));
  EXPECT_TRUE(std::filesystem::exists(selected / "docs/img/c.png"));
  EXPECT_FALSE(std::filesystem::exists(selected / "a.txt"));
  EXPECT_FALSE(std::filesystem::exists(selected / "문서"));
  EXPECT_TRUE(ui.shownInFolder.empty());

  // Inside docs, with only ".." selected, nothing is marked: the whole archive goes.
  window->ActivateListRow();
  SelectRow("..");
  EXPECT_EQ(ItemMenuEnabled(), std::make_pair(false, false));
  const auto whole = MakeTempDir("whole");
  {
    TModalScript script;
    script.Then("Zip_ExtractTo_Form", ExtractTo(whole, false)).Then("Zip_Result_Form", CloseReport(summary));
    // Called directly because the pop-up item is disabled for the ".." row.
    window->ExtractSelectedCommand();  // the menu item is disabled; the command itself still runs
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
  }
  EXPECT_EQ(summary, "결과 : 전체 6 (성공 6 / 실패 0)");
  EXPECT_EQ(ReadFile(whole / "a.txt"), "alpha text");
  EXPECT_EQ(ReadFile(whole / "문서/보고서.txt"), "보고서");
}

TEST_F(MainWindowExtract, EnterOnAFileRowExtractsItToTheTemporaryFolder) {
  SelectRow("a.txt");
  EXPECT_EQ(ItemMenuEnabled(), std::make_pair(true, true));
  // Return on the list opens the selected file row.
  QTest::keyClick(Find<QTreeView>("zip_ListView"), Qt::Key_Return);
  // The desktop's program is asked to open it (the offscreen platform has none to start).
  EXPECT_EQ(ReadFile(app::OpenTempFolder() / "a.txt"), "alpha text");
}

// Types a password into the password dialog and records whether it said the last one was wrong.
TModalScript::TStep TypePassword(const char* password, std::vector<bool>& saidWrong) {
  return [password, &saidWrong](QWidget* dialog) {
    // Recorded before typing: the first prompt shows no rejection, a prompt after a wrong password
    // does.
    saidWrong.push_back(Child<QLabel>(dialog, "lblRejected")->isVisible());
    Child<QLineEdit>(dialog, "Edit1")->setText(QString::fromUtf8(password));
    Click(dialog, "btnOK");
  };
}

TModalScript::TStep CancelPassword(std::vector<bool>& saidWrong) {
  return [&saidWrong](QWidget* dialog) {
    saidWrong.push_back(Child<QLabel>(dialog, "lblRejected")->isVisible());
    // Cancelling ends the password questions for the run.
    Click(dialog, "btnCancel");
  };
}

TEST_F(MainWindowExtract, AWrongPasswordIsAskedAgainAndACancelReportsTheEntriesItFailed) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", std::string(3000, 'a')}, {"d/b.txt", "beta"}});
  const auto encrypted = MakeTempDir("arc") / "locked.7z";
  // The archive's password is "right".
  Make7z(encrypted, src, "-pright");
  window->LoadArchive(encrypted.string());
  ASSERT_TRUE(window->IsArchiveShown());

  // Wrong, then cancel: the report names every entry the password failed.
  const auto first = MakeTempDir("first");
  std::vector<bool> saidWrong;
  std::string summary;
  std::vector<std::string> outcomes;
  {
    TModalScript script;
    script.Then("Zip_ExtractTo_Form", ExtractTo(first, false))
        .Then("Zip_PassWord_Form", TypePassword("wrong", saidWrong))
        .Then("Zip_PassWord_Form", CancelPassword(saidWrong))
        .Then("Zip_Result_Form", [&](QWidget* dialog) {
          const QAbstractItemModel* rows = Child<QTreeView>(dialog, "ListView1")->model();
          // Column 1 holds each entry's outcome.
          for (int i = 0; i < rows->rowCount(); ++i) outcomes.push_back(rows->index(i, 1).data().toString().toStdString());
          CloseReport(summary)(dialog);
        });
    Find<QAction>("tbtnExtract")->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
  }
  // false for the first prompt, true for the one after "wrong".
  EXPECT_EQ(saidWrong, (std::vector<bool>{false, true}));
  EXPECT_EQ(summary, "결과 : 전체 2 (성공 0 / 실패 2)");
  // The cancel fails every entry still left, not only the one being extracted.
  EXPECT_EQ(outcomes, (std::vector<std::string>{"실패 (암호 오류)", "실패 (암호 오류)"}));
  EXPECT_FALSE(std::filesystem::exists(first / "a.txt"));

  // The password was forgotten: the next extraction asks again, and after another wrong one
  // the right one extracts everything in the same run.
  const auto second = MakeTempDir("second");
  // Cleared so this run's prompts are compared on their own.
  saidWrong.clear();
  {
    TModalScript script;
    script.Then("Zip_ExtractTo_Form", ExtractTo(second, false))
        .Then("Zip_PassWord_Form", TypePassword("wrong", saidWrong))
        .Then("Zip_PassWord_Form", TypePassword("right", saidWrong))
        .Then("Zip_Result_Form", CloseReport(summary));
    Find<QAction>("tbtnExtract")->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
  }
  EXPECT_EQ(saidWrong, (std::vector<bool>{false, true}));
  EXPECT_EQ(summary, "결과 : 전체 2 (성공 2 / 실패 0)");
  // The 3000-byte file shows the right password was used for the whole run, after the rejection.
  EXPECT_EQ(ReadFile(second / "a.txt"), std::string(3000, 'a'));
  EXPECT_EQ(ReadFile(second / "d/b.txt"), "beta");
}

TEST_F(MainWindowExtract, OpeningWithAWrongPasswordForEncryptedNamesAsksAgain) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", "alpha"}, {"d/b.txt", "beta"}});
  const auto encrypted = MakeTempDir("arc") / "names.7z";
  // -mhe=on encrypts the names too, so the password is asked at opening rather than at extraction.
  Make7z(encrypted, src, "-pright -mhe=on");
  std::vector<bool> saidWrong;
  {
    TModalScript script;
    script.Then("Zip_PassWord_Form", TypePassword("wrong", saidWrong))
        .Then("Zip_PassWord_Form", CancelPassword(saidWrong));
    window->LoadArchive(encrypted.string());
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(saidWrong, (std::vector<bool>{false, true}));
  // A cancelled opening leaves the earlier archive in place.
  EXPECT_TRUE(window->IsArchiveShown()) << "the archive shown before stays shown";
  EXPECT_EQ(session->ArchiveName(), archive.string());

  saidWrong.clear();
  {
    TModalScript script;
    script.Then("Zip_PassWord_Form", TypePassword("wrong", saidWrong))
        .Then("Zip_PassWord_Form", TypePassword("right", saidWrong));
    window->LoadArchive(encrypted.string());
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
  }
  EXPECT_EQ(saidWrong, (std::vector<bool>{false, true}));
  EXPECT_TRUE(window->IsArchiveShown());
  // Three items: the two files and the folder d.
  EXPECT_EQ(session->ItemCount(), 3);
}

TEST_F(MainWindowExtract, OpeningAnEntryWithAWrongPasswordAsksAgain) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", std::string(2000, 'a')}});
  const auto encrypted = MakeTempDir("arc") / "aes.zip";
  // AES in a zip encrypts only the contents, so opening succeeds and the question comes when the
  // entry is opened.
  Make7z(encrypted, src, "-tzip -pright -mem=AES256");
  window->LoadArchive(encrypted.string());
  ASSERT_TRUE(window->IsArchiveShown());
  SelectRow("a.txt");
  std::vector<bool> saidWrong;
  {
    TModalScript script;
    script.Then("Zip_PassWord_Form", TypePassword("wrong", saidWrong))
        .Then("Zip_PassWord_Form", TypePassword("right", saidWrong));
    window->OpenSelectedCommand();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
  }
  EXPECT_EQ(saidWrong, (std::vector<bool>{false, true}));
  // The entry's contents land in the temporary folder after the second, right password.
  EXPECT_EQ(ReadFile(app::OpenTempFolder() / "a.txt"), std::string(2000, 'a'));
}

TEST(HandOffProcess, ExtractHereRunsWithoutAWindowAndEndsByItself) {
  const auto archive = MakeSampleArchive();
  const auto folder = archive.parent_path();
  const auto list = common::AppDataDir() / "Velmor" / "VelmorTemp.temp";
  std::filesystem::create_directories(list.parent_path());
  // The hand-off list holds the archive's path, then the destination folder ending in a slash,
  // each line ended by CRLF.
  WriteFile(list, archive.string() + "\r\n" + folder.string() + "/\r\n");

  std::string output;
  // The offscreen platform needs no display, and timeout bounds a process that does not end; a
  // status of 0 means it ended by itself, since timeout reports an expired run with a non-zero
  // status.
  const int status =
      RunCommand("env QT_QPA_PLATFORM=offscreen timeout 60 " + ShellQuote(BinPath("Velmor").string()) + " CTM_3",
                 &output);
  EXPECT_EQ(status, 0) << output;
  // Files are extracted into the folder named in the list, beside the archive.
  EXPECT_EQ(ReadFile(folder / "a.txt"), "alpha text");
  EXPECT_EQ(ReadFile(folder / "docs/Zeta.txt"), "zeta");
  EXPECT_EQ(ReadFile(folder / "문서/보고서.txt"), "보고서");
  // The list belongs to the file manager's side: the command leaves it as it was.
  EXPECT_TRUE(std::filesystem::exists(list));
}
