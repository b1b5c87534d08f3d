// Writing from the real main window with the program's own dialogs, answered as a person
// would: a new archive, adding to the shown archive, deleting entries, and what files dropped
// on the window do.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include "app/dialog_logic/add_list_model.h"
#include "app/forms/Zip_AddCompression_Unit.h"
#include "app/forms/folder_list_model.h"
#include "app/forms/zip_main_Unit.h"
#include "engine/archive_fixtures.h"
#include "gui/gui_fixtures.h"
#include "gui/modal_script.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

namespace {

// Reads column 0 of each top-level item of the add dialog's list, in the order shown; the
// comparisons below depend on that order.
std::vector<std::string> DialogCaptions(QWidget* dialog) {
  auto* list = Child<QTreeWidget>(dialog, "ListView1");
  std::vector<std::string> captions;
  for (int i = 0; i < list->topLevelItemCount(); ++i) captions.push_back(list->topLevelItem(i)->text(0).toStdString());
  return captions;
}

// Each test gets a fresh session in Korean, a source tree "in" (two files and a folder with a
// nested folder), and a shown window with no archive.
class MainWindowWrite : public testing::Test {
 protected:
  void SetUp() override {
    // The session is built over ui, and the window is built over the session, so the window is
    // created after it and destroyed before it in TearDown.
    session = std::make_unique<app::Tzip_dm>(ui);
    // The Korean message texts compared in the tests come from this language setting.
    session->SetLanguage("ko-KR");
    MakeTree(dir / "in", {{"a.txt", "alpha"}, {"b.txt", "beta"}, {"docs/c.txt", "gamma"}, {"docs/sub/d.txt", "delta"}});
    // An empty path list means the window starts with nothing shown.
    window = std::make_unique<forms::Tzip_main_Form>(*session, std::vector<std::string>{});
    window->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    window->hide();
    window.reset();
    session.reset();
  }

  // The absolute path of a file or folder under the "in" tree.
  std::string In(const std::string& rel) const { return (dir / "in" / rel).string(); }
  // Reads the captions from the window's folder list model rather than the view, one per row in
  // model order.
  std::vector<std::string> ListCaptions() const {
    const browser::TFolderList& list = window->ListModel().List();
    std::vector<std::string> captions;
    for (std::size_t row = 0; row < list.RowCount(); ++row) captions.emplace_back(list.Caption(row));
    return captions;
  }
  // Gives "-" when no folder node is selected, otherwise the node's path, such as "docs/".
  std::string ShownFolder() const {
    const int32_t node = window->SelectedNode();
    return node == browser::kNoNode ? "-" : window->FolderTree().NodePath(node);
  }
  // The row number found in the folder list is used as the view's row, so both must keep the same
  // order; ClearAndSelect with Rows replaces any earlier selection with that whole row.
  void SelectRow(const std::string& caption) {
    const std::vector<std::string> captions = ListCaptions();
    const auto found = std::find(captions.begin(), captions.end(), caption);
    // A failed ASSERT here ends only this helper, not the calling test.
    ASSERT_NE(found, captions.end()) << caption;
    auto* view = window->findChild<QTreeView*>(QStringLiteral("zip_ListView"));
    const QModelIndex index = view->model()->index(static_cast<int>(found - captions.begin()), 0);
    view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Selects the row and then activates it, as Enter or a double-click would; with ".." this moves
  // up a level.
  void EnterFolder(const std::string& caption) {
    SelectRow(caption);
    window->ActivateListRow();
  }
  // A ZIP made with the 7z command from the "in" folder.
  std::filesystem::path MakeZip(const std::string& name) {
    // The cd makes the stored names relative; only a.txt and docs go in, which leaves b.txt for
    // the tests to add later.
    const auto zip = dir / name;
    std::string out;
    EXPECT_EQ(RunCommand("cd " + ShellQuote((dir / "in").string()) + " && 7z a -bd -tzip " + ShellQuote(zip.string()) +
                             " a.txt docs",
                         &out),
              0)
        << out;
    return zip;
  }
  static std::string SevenZipList(const std::filesystem::path& archive) {
    std::string out;
    // The -ba switch drops the header lines, grep keeps one "Path = " line per entry, and sort
    // gives a stable order; the exit status is ignored, so a failed listing only shows up as a
    // mismatch.
    RunCommand("7z l -slt -ba " + ShellQuote(archive.string()) + " | grep '^Path = ' | sort", &out);
    return out;
  }
  // Sends a drag-enter and then a drop at the same point with a copy action; the enter must be
  // accepted, because a drag whose enter is refused gets no drop.
  void Drop(const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    QCoreApplication::processEvents();  // the drop is handled once it has finished
  }

  // The program's real dialogs, with calls that would open the file manager recorded instead.
  RecordingGuiUI ui;
  std::unique_ptr<app::Tzip_dm> session;
  std::unique_ptr<forms::Tzip_main_Form> window;
  // gtest builds a new fixture object for each test, so each test writes under its own temporary
  // folder.
  std::filesystem::path dir = MakeTempDir("w");
};

}  // namespace

TEST_F(MainWindowWrite, NewArchiveFromTheMenuIsWrittenAndShown) {
  for (const char* name : {"mnuNew", "tbtnNewAdd", "mnuAdd", "tbtnFileAdd"}) {
    EXPECT_TRUE(window->findChild<QAction*>(QString::fromLatin1(name))->isVisible()) << name;
  }
  // With no archive shown, adding is disabled while creating a new one stays available.
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("mnuAdd"))->isEnabled()) << "nothing shown to add to";

  const auto target = dir / "new.zip";
  TModalScript script;
  script.Then("Zip_Addcompression_Form", [&](QWidget* dialog) {
    auto* form = static_cast<forms::TZip_Addcompression_Form*>(dialog);
    // Fills the dialog's list just as dropping these paths on it would.
    form->AddDroppedPaths({In("a.txt"), In("docs")});
    Child<QLineEdit>(dialog, "edtFilename")->setText(QString::fromStdString(target.string()));
    Child<QPushButton>(dialog, "btnOK")->click();
  });
  // The add dialog is modal; the script's timer answers it, and Done() after trigger confirms that
  // the step ran.
  window->findChild<QAction*>(QStringLiteral("mnuNew"))->trigger();
  ASSERT_TRUE(script.Done());
  EXPECT_TRUE(script.Unexpected.empty());

  std::string out;
  ASSERT_EQ(RunCommand("7z t -bd " + ShellQuote(target.string()), &out), 0) << out;
  // 7z lists folders as entries of their own (docs, docs/sub) next to the files, here in sorted
  // order.
  EXPECT_EQ(SevenZipList(target), "Path = a.txt\nPath = docs\nPath = docs/c.txt\nPath = docs/sub\nPath = docs/sub/d.txt\n");
  ASSERT_TRUE(window->IsArchiveShown());
  EXPECT_TRUE(window->CanEditArchive());
  EXPECT_EQ(window->FolderTree().Node(browser::kRootNode).Text, "new.zip");
  // At the root there is no ".." row, only the top-level entries.
  EXPECT_EQ(ListCaptions(), (std::vector<std::string>{"a.txt", "docs"}));
}

TEST_F(MainWindowWrite, APasswordWithAFormatThatCannotEncryptWritesNothing) {
  const auto zipName = dir / "secret.zip";
  std::string refusal;
  bool keptGrey = false;
  TModalScript script;
  // LeaveMessageBoxes lets the TMessageBoxAnswer below take the refusal box instead of the script
  // closing it as unexpected.
  script.LeaveMessageBoxes().Then("Zip_Addcompression_Form", [&](QWidget* dialog) {
    static_cast<forms::TZip_Addcompression_Form*>(dialog)->AddDroppedPaths({In("a.txt")});
    Child<QLineEdit>(dialog, "edtFilename")->setText(QString::fromStdString(zipName.string()));
    QTest::keyClicks(Child<QLineEdit>(dialog, "PS_Edit1"), QStringLiteral("pw"));
    QTest::keyClicks(Child<QLineEdit>(dialog, "PS_Edit2"), QStringLiteral("pw"));
    auto* format = Child<QComboBox>(dialog, "Op_ComboBox1");
    // TAR is picked after the password is typed; the check is that the entered password stays but
    // greyed out.
    format->setCurrentIndex(format->findText(QStringLiteral("TAR")));
    auto* password = Child<QLineEdit>(dialog, "PS_Edit1");
    keptGrey = !password->isEnabled() && password->text() == QStringLiteral("pw");
    {
      // Scoped so that it answers only the box opened by this click and records its text.
      const TMessageBoxAnswer ok(QMessageBox::Ok);
      Child<QPushButton>(dialog, "btnOK")->click();
      refusal = ok.Text.toStdString();
    }
    // A dialog that took OK is closed already and goes on to write.
    if (dialog->isVisible()) Child<QPushButton>(dialog, "btnCancel")->click();
  });
  window->findChild<QAction*>(QStringLiteral("mnuNew"))->trigger();
  ASSERT_TRUE(script.Done());
  EXPECT_TRUE(script.Unexpected.empty());
  EXPECT_TRUE(keptGrey);
  EXPECT_EQ(refusal, app::kFormatCannotEncryptMessage);
  std::vector<std::string> written;
  // After the refusal, the test folder may hold only the source tree.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, std::vector<std::string>{"in"}) << "no archive, encrypted or not";
  EXPECT_FALSE(window->IsArchiveShown());
}

TEST_F(MainWindowWrite, DroppedFilesOpenAskOrGoStraightToTheDialog) {
  const auto zip = MakeZip("shown.zip");

  // Two files with nothing shown: no question, the dialog lists both.
  std::vector<std::string> listed;
  {
    TModalScript script;
    script.Then("Zip_Addcompression_Form", [&](QWidget* dialog) {
      listed = DialogCaptions(dialog);
      Child<QPushButton>(dialog, "btnCancel")->click();
    });
    // Two plain files with no archive shown go straight to the add dialog, with no question first.
    Drop({In("a.txt"), In("b.txt")});
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty());
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_FALSE(window->IsArchiveShown());

  // One archive with nothing shown: opened at once, dropped or pasted with Ctrl+V in the list.
  {
    TModalScript none;
    auto* clipboardData = new QMimeData;  // owned by the clipboard
    clipboardData->setUrls({QUrl::fromLocalFile(QString::fromStdString(zip.string()))});
    QApplication::clipboard()->setMimeData(clipboardData);
    // The `none` script has no steps, so any modal window during the paste would be recorded in
    // Unexpected and closed.
    QTest::keyClick(window->findChild<QTreeView*>(QStringLiteral("zip_ListView")), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(none.Unexpected.empty());
  }
  ASSERT_TRUE(window->IsArchiveShown());
  EXPECT_EQ(window->FolderTree().Node(browser::kRootNode).Text, "shown.zip");
  // Closing puts the window back to nothing shown, so the dropped archive below is opened the same
  // way.
  window->CloseArchiveCommand();
  {
    TModalScript none;
    Drop({zip.string()});
    EXPECT_TRUE(none.Unexpected.empty());
  }
  ASSERT_TRUE(window->IsArchiveShown());

  // The shown archive itself dropped again: open and new only.
  bool openOffered = false, addOffered = true;
  {
    TModalScript script;
    script.Then("frmAddQ", [&](QWidget* question) {
      openOffered = Child<QRadioButton>(question, "rbOpen")->isEnabled();
      addOffered = Child<QRadioButton>(question, "rbAdd")->isEnabled();
      Child<QPushButton>(question, "btnCancel")->click();
    });
    // DropFiles is called directly, without the drag events that Drop sends.
    window->DropFiles({zip.string()});
    EXPECT_TRUE(script.Done());
  }
  EXPECT_TRUE(openOffered);
  EXPECT_FALSE(addOffered);

  // A folder while a read-only archive (a volume set) is shown: no question.
  std::string noise;
  uint32_t x = 7;
  // A fixed-seed linear congruential sequence gives the same 100000 bytes on every run, and -v40k
  // splits the 7z into volumes named parts.7z.001 and on; the first volume is opened.
  for (int i = 0; i < 100000; ++i) noise += static_cast<char>((x = x * 1664525 + 1013904223) >> 24);
  WriteFile(dir / "noise.bin", noise);
  std::string out;
  ASSERT_EQ(RunCommand("cd " + ShellQuote(dir.string()) + " && 7z a -bd -v40k parts.7z noise.bin", &out), 0) << out;
  window->LoadArchive((dir / "parts.7z.001").string());
  ASSERT_TRUE(window->IsArchiveShown());
  // A volume set is shown read-only, so a dropped folder goes to the add dialog for a new archive
  // and no question is asked.
  ASSERT_FALSE(window->CanEditArchive());
  {
    TModalScript script;
    script.Then("Zip_Addcompression_Form", [&](QWidget* dialog) {
      listed = DialogCaptions(dialog);
      Child<QPushButton>(dialog, "btnCancel")->click();
    });
    window->DropFiles({In("docs")});
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty());
  }
  EXPECT_EQ(listed, std::vector<std::string>{"docs"});
}

TEST_F(MainWindowWrite, DroppedFileIsAddedToTheShownFolder) {
  const auto zip = MakeZip("shown.zip");
  window->LoadArchive(zip.string());
  EnterFolder("docs");
  ASSERT_EQ(ShownFolder(), "docs/");

  bool addChecked = false;
  bool nameFixed = false;
  TModalScript script;
  script
      .Then("frmAddQ",
            [&](QWidget* question) {
              // Opening is not offered for this drop.
              EXPECT_FALSE(Child<QRadioButton>(question, "rbOpen")->isEnabled());
              addChecked = Child<QRadioButton>(question, "rbAdd")->isChecked();
              Child<QPushButton>(question, "btnOK")->click();
            })
      .Then("Zip_Addcompression_Form", [&](QWidget* dialog) {
        auto* name = Child<QLineEdit>(dialog, "edtFilename");
        // The name field is disabled and holds the shown archive's path, so the add can only write
        // into that file.
        nameFixed = !name->isEnabled() && name->text().toStdString() == zip.string();
        Child<QPushButton>(dialog, "btnOK")->click();
      });
  window->DropFiles({In("b.txt")});
  ASSERT_TRUE(script.Done());
  EXPECT_TRUE(addChecked) << "adding is preselected when opening is not offered";
  EXPECT_TRUE(nameFixed);

  // b.txt lands under docs/, the folder that was shown when it was dropped.
  EXPECT_EQ(SevenZipList(zip), "Path = a.txt\nPath = docs\nPath = docs/b.txt\nPath = docs/c.txt\nPath = docs/sub\nPath = docs/sub/d.txt\n");
  ASSERT_TRUE(window->IsArchiveShown());
  EXPECT_EQ(ShownFolder(), "docs/") << "the window shows the folder it showed";
  // The list is rebuilt in the same folder and now includes the added file.
  EXPECT_EQ(ListCaptions(), (std::vector<std::string>{"..", "b.txt", "c.txt", "sub"}));
}

TEST_F(MainWindowWrite, AddingToAndDeletingFromAShownTarGzChangesTheRealFile) {
  const auto outer = dir / "shown.tar.gz";
  std::string out;
  // gzip -n leaves the name and time out of the gzip header; the tar holds a.txt and the docs
  // tree.
  ASSERT_EQ(RunCommand("cd " + ShellQuote((dir / "in").string()) + " && tar cf - a.txt docs | gzip -n > " +
                           ShellQuote(outer.string()),
                       &out),
            0)
      << out;
  // LC_ALL=C sorts by byte value, which gives the order of the expected strings, such as b.txt
  // before docs/.
  const std::string tarList = "tar tzf " + ShellQuote(outer.string()) + " | LC_ALL=C sort";
  window->LoadArchive(outer.string());
  ASSERT_TRUE(window->IsArchiveShown());

  std::string shownName, shownFormat;
  {
    TModalScript script;
    // OK is clicked without touching the radio buttons, so the question's preselected choice is
    // taken.
    script.Then("frmAddQ", [&](QWidget* question) { Child<QPushButton>(question, "btnOK")->click(); })
        .Then("Zip_Addcompression_Form", [&](QWidget* dialog) {
          shownName = Child<QLineEdit>(dialog, "edtFilename")->text().toStdString();
          shownFormat = Child<QComboBox>(dialog, "Op_ComboBox1")->currentText().toStdString();
          Child<QPushButton>(dialog, "btnOK")->click();
        });
    window->DropFiles({In("b.txt")});
    ASSERT_TRUE(script.Done());
  }
  EXPECT_EQ(shownName, outer.string()) << "the add form names the file that was opened";
  // The format box shows the outer format of the opened file, TGZ.
  EXPECT_EQ(shownFormat, "TGZ");
  ASSERT_EQ(RunCommand(tarList, &out), 0) << out;
  EXPECT_EQ(out, "a.txt\nb.txt\ndocs/\ndocs/c.txt\ndocs/sub/\ndocs/sub/d.txt\n");
  ASSERT_TRUE(window->IsArchiveShown());
  // The session still names the .tar.gz itself after the write.
  EXPECT_EQ(session->ArchiveName(), outer.string());
  const std::vector<std::string> captions = ListCaptions();
  EXPECT_NE(std::find(captions.begin(), captions.end(), "b.txt"), captions.end()) << "the window shows the real file";

  SelectRow("a.txt");
  {
    const TMessageBoxAnswer yes(QMessageBox::Yes);
    window->DeleteSelectedCommand();
    // Answered() confirms that the delete actually asked before it wrote.
    ASSERT_TRUE(yes.Answered());
  }
  ASSERT_EQ(RunCommand(tarList, &out), 0) << out;
  EXPECT_EQ(out, "b.txt\ndocs/\ndocs/c.txt\ndocs/sub/\ndocs/sub/d.txt\n");
  ASSERT_TRUE(window->IsArchiveShown());
  EXPECT_EQ(session->ArchiveName(), outer.string());
}

TEST_F(MainWindowWrite, DeleteKeyAsksRemovesTheRowsAndKeepsTheFolder) {
  const auto zip = MakeZip("shown.zip");
  window->LoadArchive(zip.string());
  EnterFolder("docs");
  SelectRow("c.txt");
  auto* list = window->findChild<QTreeView*>(QStringLiteral("zip_ListView"));

  {
    const TMessageBoxAnswer no(QMessageBox::No);
    // The Delete key on the list asks first; answering No must leave the archive as it was.
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_TRUE(no.Answered());
    // This is the exact Korean question, since SetUp set the language to ko-KR.
    EXPECT_EQ(no.Text.toStdString(), "선택한 파일(폴더)을 삭제하시겠습니까?");
  }
  EXPECT_EQ(SevenZipList(zip), "Path = a.txt\nPath = docs\nPath = docs/c.txt\nPath = docs/sub\nPath = docs/sub/d.txt\n");

  {
    const TMessageBoxAnswer yes(QMessageBox::Yes);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_TRUE(yes.Answered());
  }
  EXPECT_EQ(SevenZipList(zip), "Path = a.txt\nPath = docs\nPath = docs/sub\nPath = docs/sub/d.txt\n");
  EXPECT_EQ(ShownFolder(), "docs/");
  // The list is rebuilt in the same folder, where only ".." and sub remain.
  EXPECT_EQ(ListCaptions(), (std::vector<std::string>{"..", "sub"}));

  // A folder goes with everything below it.
  EnterFolder("sub");
  ASSERT_EQ(ShownFolder(), "docs/sub/");
  // Going into sub and back up with ".." returns to docs/, where sub can be selected again.
  EnterFolder("..");
  SelectRow("sub");
  {
    const TMessageBoxAnswer yes(QMessageBox::Yes);
    window->DeleteSelectedCommand();
    ASSERT_TRUE(yes.Answered());
  }
  // Deleting sub removed its entry and d.txt beneath it; the docs entry itself stays.
  EXPECT_EQ(SevenZipList(zip), "Path = a.txt\nPath = docs\n");
  EXPECT_EQ(ShownFolder(), "docs/");

  // Deleting every entry removes the archive and leaves the window empty.
  window->SelectNode(browser::kRootNode);
  ASSERT_EQ(ListCaptions(), (std::vector<std::string>{"a.txt", "docs"}));
  auto* view = window->findChild<QTreeView*>(QStringLiteral("zip_ListView"));
  // At the root there is no ".." row, so selectAll selects exactly a.txt and docs.
  view->selectAll();
  {
    const TMessageBoxAnswer yes(QMessageBox::Yes);
    window->DeleteSelectedCommand();
    ASSERT_TRUE(yes.Answered());
  }
  // Removing every entry deletes the file itself rather than leaving an empty archive.
  EXPECT_FALSE(std::filesystem::exists(zip));
  EXPECT_FALSE(window->IsArchiveShown());
}

TEST_F(MainWindowWrite, AFailedWriteIsReportedOverTheWindow) {
  TModalScript script;
  script.LeaveMessageBoxes();
  script.Then("Zip_Addcompression_Form", [&](QWidget* dialog) {
    static_cast<forms::TZip_Addcompression_Form*>(dialog)->AddDroppedPaths({In("a.txt")});
    // The target sits in a folder that does not exist, so writing the archive fails.
    Child<QLineEdit>(dialog, "edtFilename")->setText(QString::fromStdString((dir / "no-such-folder/x.zip").string()));
    Child<QPushButton>(dialog, "btnOK")->click();
  });
  std::unique_ptr<TMessageBoxAnswer> error;
  // A zero timer creates the answer object once the event loop runs inside NewArchiveCommand,
  // where it can take the error box.
  QTimer::singleShot(0, [&] { error = std::make_unique<TMessageBoxAnswer>(QMessageBox::Ok); });
  window->NewArchiveCommand();
  ASSERT_TRUE(script.Done());
  ASSERT_TRUE(error && error->Answered());
  EXPECT_TRUE(error->Text.startsWith(QStringLiteral("압축 파일을 만들지 못했습니다."))) << error->Text.toStdString();
  // The error box is parented to the main window, not to the closed add dialog.
  EXPECT_EQ(error->Parent, window.get());
  EXPECT_FALSE(window->IsArchiveShown());
}
