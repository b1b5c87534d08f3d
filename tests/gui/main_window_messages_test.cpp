// What the main window tells the person when a command cannot do what was asked, with the
// program's own message boxes and dialogs: a file that does not open, deleting in an archive
// that cannot be changed; and the test report's folder button, a cancelled add.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "app/forms/Zip_AddCompression_Unit.h"
#include "app/forms/Zip_Progress_Unit.h"
#include "app/forms/folder_list_model.h"
#include "app/forms/zip_main_Unit.h"
#include "engine/archive_fixtures.h"
#include "gui/gui_fixtures.h"
#include "gui/modal_script.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

namespace {

// Answers every message box that opens with its escape button (No, Cancel or OK) and records its text,
// so that a box nobody expected is seen and never hangs the test.
class TMessageBoxRecorder {
 public:
  // The constructor starts a timer that polls every 5 ms. It fires only while an event loop runs,
  // such as a message box's own modal loop, so the recorder must exist before the action that
  // opens the box.
  TMessageBoxRecorder() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // A box that is still visible on a later tick after its button was clicked is skipped.
      // Without the last_ check it would be recorded and answered twice.
      if (!box || !box->isVisible() || box == last_) return;
      last_ = box;
      texts.push_back(box->text().toStdString());
      // The escape button wins. Otherwise the first of No, Cancel and Ok that exists is used,
      // because the loop only fills a still-empty pointer; a Yes/No box with no escape button gets
      // No.
      QAbstractButton* button = box->escapeButton();
      for (const auto which : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
        if (!button) button = box->button(which);
      }
      if (button) {
        button->click();
      } else {
        // A box with none of these buttons is closed by rejecting it, so the test still goes on.
        box->reject();
      }
    });
    timer_.start();
  }
  // Texts appear in the order the boxes opened. The tests compare them with a one-element vector,
  // so exactly one box must appear.
  std::vector<std::string> texts;

 private:
  QTimer timer_;
  // QPointer clears itself when the box is deleted, so a later box is never taken for one already
  // answered.
  QPointer<QMessageBox> last_;
};

// The program's windows, except that the progress window of a write presses Stop as soon as
// the write starts.
class StoppingWritesUI : public RecordingGuiUI {
 public:
  // Stays false for normal progress windows; a test sets it before starting the command whose
  // write should stop.
  bool stopWrites = false;
  std::unique_ptr<app::TProgressUI> CreateProgress() override {
    if (!stopWrites) return RecordingGuiUI::CreateProgress();
    return std::make_unique<StopOnWrite>();
  }

 private:
  class StopOnWrite : public forms::TZip_Progress_Form {
   public:
    // With a null archive the window is left alone. The Button2 lookup is not checked, so the
    // progress form must have that child.
    void SetArchive(engine::TJclCompressionArchive* archive) override {
      forms::TZip_Progress_Form::SetArchive(archive);
      if (archive) findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    }
  };
};

// The fixture builds its own session on a StoppingWritesUI, so a test can stop writes and read
// what the UI recorded, such as ui.shownInFolder.
class MainWindowMessages : public testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<app::Tzip_dm>(ui);
    // Korean is the default; a case that needs another language calls SetLanguage before
    // ShowWindow.
    session->SetLanguage("ko-KR");
  }
  // The window is hidden and destroyed before the session, because it was built on *session.
  void TearDown() override {
    if (window) window->hide();
    window.reset();
    session.reset();
  }
  // The window is recreated each time, and the new window opens its arguments. Construct any
  // TMessageBoxRecorder before calling this, since a failed open shows its box during
  // processEvents.
  void ShowWindow(std::vector<std::string> arguments) {
    if (window) window->hide();
    window = std::make_unique<forms::Tzip_main_Form>(*session, std::move(arguments));
    window->show();
    QCoreApplication::processEvents();  // the first-show work, which opens the argument
  }
  // Captions come from the window's list model in row order; SelectRow turns a position here into
  // a view row.
  std::vector<std::string> ListCaptions() const {
    const browser::TFolderList& list = window->ListModel().List();
    std::vector<std::string> captions;
    for (std::size_t row = 0; row < list.RowCount(); ++row) captions.emplace_back(list.Caption(row));
    return captions;
  }
  QTreeView* List() const { return window->findChild<QTreeView*>(QStringLiteral("zip_ListView")); }
  // The caption's position becomes the model row: with captions {"a","b"}, "b" gives row 1. A
  // failed ASSERT ends only this helper, so the test goes on and fails later.
  void SelectRow(const std::string& caption) {
    const std::vector<std::string> captions = ListCaptions();
    const auto found = std::find(captions.begin(), captions.end(), caption);
    ASSERT_NE(found, captions.end()) << caption;
    const QModelIndex index = List()->model()->index(static_cast<int>(found - captions.begin()), 0);
    List()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Setting the current index with NoUpdate keeps the row selection just made, so a key press
    // acts on that row.
    List()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  }
  void Trigger(const char* action) { window->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }

  // Declared before session, so ui outlives the session built on it.
  StoppingWritesUI ui;
  std::unique_ptr<app::Tzip_dm> session;
  std::unique_ptr<forms::Tzip_main_Form> window;
  std::filesystem::path dir = MakeTempDir("m");
};

}  // namespace

TEST_F(MainWindowMessages, AFileThatDoesNotOpenIsSaidSoAndTheArchiveShownBeforeStays) {
  const auto notes = dir / "notes.txt";
  WriteFile(notes, "plain text\n");
  const auto missing = dir / "missing.zip";
  const auto sample = MakeSampleArchive();

  // From the command line, in both languages.
  const struct {
    const char* language;
    std::filesystem::path file;
    std::string said;
  } cases[] = {
      {"ko-KR", notes, "압축 파일을 열 수 없습니다.\n" + notes.string() + "\n압축 파일이 아니거나 손상된 파일입니다."},
      {"ko-KR", missing, "압축 파일을 열 수 없습니다.\n" + missing.string() + "\n파일이 없습니다."},
      {"en-US", notes, "The archive cannot be opened.\n" + notes.string() + "\nNot an archive, or the archive is damaged."},
      {"en-US", missing, "The archive cannot be opened.\n" + missing.string() + "\nNo such file."},
  };
  // Each case covers one language with either a non-archive or a missing file, and the shown
  // window must end with no archive open.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string() + " " + c.language);
    session->SetLanguage(c.language);
    TMessageBoxRecorder boxes;
    ShowWindow({c.file.string()});
    EXPECT_EQ(boxes.texts, std::vector<std::string>{c.said});
    EXPECT_FALSE(window->IsArchiveShown());
  }

  // Ctrl+O on a text file while an archive is shown: said so, and the archive stays shown.
  session->SetLanguage("ko-KR");
  ShowWindow({sample.string()});
  ASSERT_TRUE(window->IsArchiveShown());
  const std::vector<std::string> shown = ListCaptions();
  TMessageBoxRecorder boxes;
  TModalScript script;
  script.LeaveMessageBoxes().Then("QFileDialog", [&](QWidget* dialog) {
    auto* files = static_cast<QFileDialog*>(dialog);
    files->selectFile(QString::fromStdString(notes.string()));
    static_cast<QDialog*>(files)->accept();  // QFileDialog's own accept checks the choice
  });
  // Ctrl+O goes to the list, as a person would press it while browsing.
  QTest::keyClick(List(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
  // The text is the Korean not-an-archive message, the same text as the first command-line case.
  EXPECT_EQ(boxes.texts, std::vector<std::string>{cases[0].said});
  EXPECT_TRUE(window->IsArchiveShown());
  EXPECT_EQ(session->ArchiveName(), sample.string());
  EXPECT_EQ(ListCaptions(), shown);
}

TEST_F(MainWindowMessages, DeleteInAnArchiveThatCannotBeChangedSaysSoAndAsksNothing) {
  std::string noise;
  // The fixed seed makes the same pseudo-random bytes on every run; such data barely compresses.
  uint32_t x = 5;
  for (int i = 0; i < 60000; ++i) noise += static_cast<char>((x = x * 1664525 + 1013904223) >> 24);
  WriteFile(dir / "src/noise.bin", noise);
  std::string out;
  // -v20k splits the 60000 bytes into 20k volumes, and set.7z.001 is the first volume.
  ASSERT_EQ(RunCommand("cd " + ShellQuote((dir / "src").string()) + " && 7z a -bd -v20k ../set.7z noise.bin", &out), 0)
      << out;
  const struct {
    const char* language;
    std::filesystem::path archive;
    std::string said;
  } cases[] = {
      {"ko-KR", DataPath("samples/egg/extattr.egg"), "이 압축 형식(EGG)은 바꿀 수 없습니다."},
      {"en-US", DataPath("samples/egg/extattr.egg"), "This archive format (EGG) cannot be changed."},
      {"ko-KR", DataPath("samples/egg/normal.alz"), "이 압축 형식(ALZ)은 바꿀 수 없습니다."},
      {"ko-KR", dir / "set.7z.001", "분할 압축 파일은 바꿀 수 없습니다."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive.string() + " " + c.language);
    session->SetLanguage(c.language);
    // The bytes are read before the delete, so the file can be shown to be unchanged afterwards.
    const std::string before = ReadFile(c.archive);
    ShowWindow({c.archive.string()});
    ASSERT_TRUE(window->IsArchiveShown());
    const std::vector<std::string> captions = ListCaptions();
    ASSERT_FALSE(captions.empty());
    // The last row is selected, so Delete has an entry to act on.
    SelectRow(captions.back());
    TMessageBoxRecorder boxes;
    QTest::keyClick(List(), Qt::Key_Delete);
    // Any confirmation question would also be recorded, so a single text proves nothing was asked.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{c.said}) << "said before anything is asked";
    EXPECT_EQ(ListCaptions(), captions);
    EXPECT_EQ(ReadFile(c.archive), before);
  }
}

TEST_F(MainWindowMessages, TheTestReportsFolderButtonShowsTheArchiveInItsFolder) {
  const auto sample = MakeSampleArchive();
  ShowWindow({sample.string()});
  ASSERT_TRUE(window->IsArchiveShown());
  std::string summary;
  TModalScript script;
  script.Then("Zip_Result_Form", [&](QWidget* report) {
    auto* rows = Child<QTreeView>(report, "ListView1");
    summary = report->findChild<QLabel*>(QStringLiteral("Label1"))->text().toStdString();
    // A row is an entry inside the archive: a double-click has no file of its own to show.
    rows->selectionModel()->select(rows->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The double-click is emitted directly. ui.shownInFolder must still hold only the archive
    // afterwards, so it adds nothing.
    emit rows->doubleClicked(rows->model()->index(0, 0));
    // Button1 must record the archive's own path in ui.shownInFolder; Button2 is pressed after it.
    Child<QPushButton>(report, "Button1")->click();
    Child<QPushButton>(report, "Button2")->click();
  });
  Trigger("mnuTest");
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
  // The sample's 6 entries all pass the test.
  EXPECT_EQ(summary, "결과 : 전체 6 (성공 6 / 실패 0)");
  EXPECT_EQ(ui.shownInFolder, std::vector<std::string>{sample.string()});
}

TEST_F(MainWindowMessages, AStoppedAddShowsTheArchiveAgainAsItWas) {
  const auto sample = MakeSampleArchive();
  const std::string before = ReadFile(sample);
  // 1 << 20 makes a 1 MiB file, large enough that the write is still running when Stop is pressed.
  WriteFile(dir / "new.txt", std::string(1 << 20, 'n'));
  ShowWindow({sample.string()});
  ASSERT_TRUE(window->IsArchiveShown());
  ASSERT_TRUE(window->CanEditArchive());
  const std::vector<std::string> shown = ListCaptions();

  // Set before mnuAdd, so the add's progress window is the stopping one.
  ui.stopWrites = true;
  TModalScript script;
  script.Then("Zip_Addcompression_Form", [&](QWidget* dialog) {
    static_cast<forms::TZip_Addcompression_Form*>(dialog)->AddDroppedPaths({(dir / "new.txt").string()});
    Child<QPushButton>(dialog, "btnOK")->click();
  });
  Trigger("mnuAdd");
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();

  // The archive's bytes match those read before the add, so the stopped write left the file
  // untouched.
  EXPECT_EQ(ReadFile(sample), before);
  ASSERT_TRUE(window->IsArchiveShown()) << "the archive is intact, so it is shown";
  EXPECT_TRUE(window->CanEditArchive());
  EXPECT_EQ(session->ArchiveName(), sample.string());
  EXPECT_EQ(ListCaptions(), shown);
  EXPECT_EQ(session->ItemCount(), 10);
}
