// The extraction windows with real widgets: the progress window (scaling, name line, pause and
// stop across threads, the close box, the painted percentage), the duplicate-file dialog, the
// password dialog and the report.
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <thread>

#include "app/forms/Zip_Progress_Unit.h"
#include "app/forms/Zip_Result_Unit.h"
#include "app/forms/Zip_overwrite_Unit.h"
#include "app/forms/gui_session_ui.h"
#include "app/forms/message_font.h"
#include "app/forms/overwrite_size_text.h"
#include "app/dialog_logic/progress_math.h"
#include "gui/gui_fixtures.h"
#include "gui/modal_script.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

namespace {

// 2^30 bytes: ten of them exceed the int range a QProgressBar can hold, which the scaling test
// relies on.
constexpr int64_t kGiB = 1073741824;

// Reads the caption of a label or of any button kind (push, radio, check), and returns empty for
// every other widget, so tests compare captions as std::string without caring which widget class
// holds them.
std::string Text(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text().toStdString();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text().toStdString();
  return {};
}

// Each test gets a new Korean session with the sample archive open and a progress form bound to
// that archive; the bar and both buttons are found by object name.
class ProgressWindow : public testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<app::Tzip_dm>(ui);
    session->SetLanguage("ko-KR");
    session->OpenArchive(MakeSampleArchive().string(), false);
    // If the archive failed to open, the test ends here instead of handing a null archive to
    // SetArchive.
    ASSERT_NE(session->Archive(), nullptr);
    form = std::make_unique<forms::TZip_Progress_Form>();
    form->SetArchive(session->Archive());
    bar = Child<forms::TPercentProgressBar>(form.get(), "ProgressBar1");
    pause = Child<QPushButton>(form.get(), "Button1");
    stop = Child<QPushButton>(form.get(), "Button2");
  }
  // The form is destroyed first, so it is already gone when the session that supplied its archive
  // is torn down.
  void TearDown() override {
    form.reset();
    session.reset();
  }

  // Runs OnProgress on a thread of its own, as a writing worker does.
  void StartWorker(int64_t value, int64_t maxValue) {
    // `returned` is set only after OnProgress comes back, so while the form holds the worker
    // paused it stays false.
    worker = std::thread([this, value, maxValue] {
      form->OnProgress(value, maxValue);
      returned = true;
    });
  }
  // qWaitFor keeps the event loop running for up to 3 s, so clicks and posted events are still
  // handled; the thread is joined only when the worker came back, and a held worker is reported as
  // false instead of blocking the test.
  bool WorkerReturns() {
    const bool done = QTest::qWaitFor([this] { return returned.load(); }, 3000);
    if (done) worker.join();
    return done;
  }

  DecliningUI ui;
  std::unique_ptr<app::Tzip_dm> session;
  std::unique_ptr<forms::TZip_Progress_Form> form;
  forms::TPercentProgressBar* bar = nullptr;
  QPushButton* pause = nullptr;
  QPushButton* stop = nullptr;
  std::thread worker;
  // Atomic because the worker thread writes it while the GUI thread reads it.
  std::atomic<bool> returned{false};
};

}  // namespace

// With Shift 10 every value is divided by 2^10: 10·2^30 >> 10 = 10485760 as the maximum, and
// (5·2^30 + 1023) >> 10 = 5242880, the 1023 low bytes dropped, which is half of the maximum and so
// "50%".
TEST_F(ProgressWindow, ScalesTenGibibytesIntoTheBarAndNamesTheCurrentEntry) {
  form->OnProgress(0, 10 * kGiB);
  EXPECT_EQ(form->Shift(), 10);
  // The bar changes only after a posted event is handled, even when OnProgress is called on the
  // GUI thread, so the test waits instead of reading it at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() == 10485760; }, 2000)) << bar->maximum();
  form->OnProgress(5 * kGiB + 1023, 10 * kGiB);
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 5242880; }, 2000)) << bar->value();
  EXPECT_EQ(bar->PercentText().toStdString(), "50%");

  // The name line follows the archive's current entry; the first entry counts like any other.
  auto* name = Child<QLabel>(form.get(), "Label1");
  // The expected caption comes from app::NameLineText over the entry's packed name, so the test
  // follows whatever shortening that function applies.
  session->Archive()->CurrentItemIndex = 0;
  const std::string first = app::NameLineText(session->Archive()->Items(0).PackedName.str());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Text(name) == first; }, 2000)) << Text(name);
}

// Pausing happens before the worker starts; the 80 ms wait is long enough for an unheld worker to
// return, and the second click must release it.
TEST_F(ProgressWindow, PauseHoldsAWorkerInsideOnProgressUntilContinue) {
  form->show();
  pause->click();
  EXPECT_TRUE(form->Paused());
  EXPECT_EQ(Text(pause), "계속");
  StartWorker(30, 100);
  QTest::qWait(80);
  EXPECT_FALSE(returned.load()) << "the worker ran on while paused";
  pause->click();
  EXPECT_EQ(Text(pause), "일시중지");
  ASSERT_TRUE(WorkerReturns());
  EXPECT_FALSE(form->Cancelled());
  // The worker's values reached the bar through the posted event.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 30 && bar->maximum() == 100; }, 2000));
}

// Stop must do two things here: undo the pause (the caption goes back to "일시중지") so the held
// worker leaves OnProgress, and set the cancel flags on both the form and the archive's
// CancelCurrentOperation.
TEST_F(ProgressWindow, StopWhilePausedReleasesTheWorkerAndCancels) {
  form->show();
  pause->click();
  StartWorker(1, 100);
  QTest::qWait(30);
  EXPECT_FALSE(returned.load());
  stop->click();
  ASSERT_TRUE(WorkerReturns());
  EXPECT_FALSE(form->Paused());
  EXPECT_EQ(Text(pause), "일시중지");
  EXPECT_TRUE(form->Cancelled());
  EXPECT_TRUE(session->Archive()->CancelCurrentOperation.load());
}

// Closing by the window frame sets the same two cancel flags that Stop sets.
TEST_F(ProgressWindow, TheCloseBoxCancelsLikeStop) {
  form->show();
  EXPECT_FALSE(form->Cancelled());
  form->close();
  EXPECT_TRUE(form->Cancelled());
  EXPECT_TRUE(session->Archive()->CancelCurrentOperation.load());
  // Escape alone stops nothing.
  auto other = std::make_unique<forms::TZip_Progress_Form>();
  // This second form was never given an archive; Escape leaves it visible and not cancelled.
  other->show();
  QTest::keyClick(other.get(), Qt::Key_Escape);
  EXPECT_FALSE(other->Cancelled());
  EXPECT_TRUE(other->isVisible());
}

// Pixel comparison: the window's bar is rendered, then a plain QProgressBar with the same range,
// value, font, palette and size but its text hidden, and "37%" is drawn over a copy of that; the
// magenta fill makes any transparent area equal in all three images.
TEST_F(ProgressWindow, PaintsThePercentageCentredOverTheBar) {
  form->OnProgress(37, 100);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 37; }, 2000));
  // Without activating the layout the bar may still have its default size, and the reference
  // images would be built at the wrong size.
  form->layout()->activate();  // the bar's size as the window lays it out
  QImage painted(bar->size(), QImage::Format_ARGB32_Premultiplied);
  painted.fill(Qt::magenta);
  bar->render(&painted);

  // The same bar without our text, and then with "37%" drawn centred in the message font.
  QWidget holder;
  auto* plain = new QProgressBar(&holder);  // owned by holder; a child like the window's bar
  plain->setTextVisible(false);
  plain->setRange(bar->minimum(), bar->maximum());
  plain->setValue(bar->value());
  plain->setFont(bar->font());
  plain->setPalette(bar->palette());
  plain->resize(bar->size());
  QImage barOnly(bar->size(), QImage::Format_ARGB32_Premultiplied);
  barOnly.fill(Qt::magenta);
  plain->render(&barOnly);
  QImage expected = barOnly.copy();
  {
    QPainter painter(&expected);
    painter.setFont(forms::MessageFont());
    painter.setPen(bar->palette().color(bar->foregroundRole()));
    painter.drawText(expected.rect(), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("37%"));
  }
  EXPECT_NE(painted, barOnly) << "no text painted";
  EXPECT_EQ(painted, expected);

  // Nothing to measure yet: 0%, and the bar is no busy indicator.
  forms::TZip_Progress_Form fresh;
  // A 0..0 range would make a QProgressBar show a busy indicator; the form must instead give it a
  // real range and report 0%, and the 40 ms wait lets the posted update arrive.
  fresh.OnProgress(0, 0);
  auto* freshBar = Child<forms::TPercentProgressBar>(&fresh, "ProgressBar1");
  QTest::qWait(40);
  EXPECT_EQ(freshBar->PercentText().toStdString(), "0%");
  EXPECT_GT(freshBar->maximum(), freshBar->minimum());
}

TEST(OverwriteSizeText, TwoDecimalsAtMostInTheLocalesForm) {
  const struct {
    uint64_t bytes;
    const char* separator;
    const char* expected;
  } cases[] = {
      {1536, ".", "1.5 KB"},
      {1536, ",", "1,5 KB"},
      {1024, ".", "1024 bytes"},       // not above 1024
      {1025, ".", "1 KB"},             // 1.0009... drops its zeros
      {1587, ".", "1.55 KB"},          // 1.5498 rounds to two decimals
      {0, ".", " bytes"},              // "#" prints no digit for zero
      {1048576, ".", "1024 KB"},
      {1048576 + 524288, ".", "1.5 MB"},
      {1073741824, ".", "1024 MB"},
      {3 * 1073741824ull, ".", "3 GB"},
      {5 * 1073741824ull + 1073741824ull / 4, ",", "5,25 GB"},
  };
  // Traces: 1536/1024 = 1.5 gives "1.5 KB"; 1024 is not above 1024 and stays in bytes; 1587/1024 =
  // 1.5498 gives "1.55"; 1048576 is exactly 1024 KB and not yet 1 MB; 5.25 GiB takes the ','
  // separator.
  for (const auto& c : cases) {
    EXPECT_EQ(forms::OverwriteSizeText(c.bytes, c.separator), c.expected) << c.bytes;
  }
}

// report.txt and report(2).txt both exist, so the proposed name skips to report(3).txt; README has
// no extension and becomes README(2); the German locale decides the separators and the date form.
TEST(OverwriteDialog, ProposesTheFirstFreeNameAndShowsBothFilesInTheLocalesForm) {
  DecliningUI ui;
  app::Tzip_dm session(ui);
  session.SetLanguage("ko-KR");
  const auto dir = MakeTempDir("clash");
  WriteFile(dir / "report.txt", std::string(1536, 'r'));
  WriteFile(dir / "report(2).txt", "");
  WriteFile(dir / "README", "x");
  // Saved here and restored at the end, because setDefault changes the locale for every later test
  // in the process.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

  forms::TZip_OverWrite_Form dialog([](const std::string&) {});
  // 2021-03-04 05:06:07 as a Windows file time (100 ns since 1601).
  const engine::FileTime stored = 13259307967ull * 10000000ull;
  // The existing report.txt is 1536 bytes and is shown as "1,5 KB" in Size_Label1; the entry's 3
  // GiB is shown as "3 GB" in size_Label2.
  dialog.FillFor((dir / "report.txt").string(), "report.txt", 3 * kGiB, stored);
  EXPECT_EQ(Text(Child<QRadioButton>(&dialog, "RadioButton3")), "자동으로 이름 변경  ( \"report(3).txt\"(으)로 변경)");
  EXPECT_NE(Text(Child<QLabel>(&dialog, "LinkExplorer")).find(">report.txt<"), std::string::npos);
  EXPECT_EQ(Text(Child<QLabel>(&dialog, "lblPath")), dir.string());
  EXPECT_EQ(Text(Child<QLabel>(&dialog, "Size_Label1")), "1,5 KB");
  EXPECT_EQ(Text(Child<QLabel>(&dialog, "size_Label2")), "3 GB");
  // The entry's time as stored, in the German short form; the existing file's in local time.
  EXPECT_EQ(Text(Child<QLabel>(&dialog, "LastDate_label2")), "04.03.21 05:06 수정됨");
  EXPECT_TRUE(Text(Child<QLabel>(&dialog, "LastDate_label1")).ends_with(" 수정됨"));
  EXPECT_EQ(Child<QLabel>(&dialog, "imgIcon1")->pixmap().size(), QSize(30, 30));

  forms::TZip_OverWrite_Form noExtension([](const std::string&) {});
  noExtension.FillFor((dir / "README").string(), "README", 1, 0);
  EXPECT_EQ(Text(Child<QRadioButton>(&noExtension, "RadioButton3")), "자동으로 이름 변경  ( \"README(2)\"(으)로 변경)");
  // A time that the entry does not have leaves the label as it was.
  EXPECT_EQ(Text(Child<QLabel>(&noExtension, "LastDate_label2")), "");
  QLocale::setDefault(saved);
}

namespace {

// Finds any QAbstractButton by object name, so radio buttons, check boxes and push buttons share
// one helper.
void Click(QWidget* dialog, const char* name) { Child<QAbstractButton>(dialog, name)->click(); }

}  // namespace

// Each case opens the dialog modally through ui.AskOverwrite, and the script acts on it once it
// appears; the first case shows the defaults are Overwrite with apply-to-all ticked, and clicking
// CheckBox1 clears that tick.
TEST(OverwriteDialog, AnswersByButtonCloseBoxAndEscape) {
  RecordingGuiUI ui;
  app::Tzip_dm session(ui);
  session.SetLanguage("ko-KR");
  const auto dir = MakeTempDir("clash");
  const std::string existing = (dir / "a.txt").string();
  WriteFile(existing, "old");

  using C = app::TOverwriteChoice;
  const struct {
    const char* what;
    std::function<void(QWidget*)> act;
    C choice;
    bool applyToAll;
  } cases[] = {
      {"close box right after opening", [](QWidget* d) { d->close(); }, C::Overwrite, true},
      {"keep, box cleared",
       [](QWidget* d) {
         Click(d, "RadioButton2");
         Click(d, "CheckBox1");
         Click(d, "btnOK");
       },
       C::Skip, false},
      {"new name, then the close box",
       [](QWidget* d) {
         Click(d, "RadioButton3");
         d->close();
       },
       C::Rename, true},
      {"취소", [](QWidget* d) { Click(d, "btnCancel"); }, C::Stop, true},
      {"Escape", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, C::Stop, true},
      {"the link, then 확인",
       [](QWidget* d) {
         emit Child<QLabel>(d, "LinkExplorer")->linkActivated(QStringLiteral("#"));
         Click(d, "btnOK");
       },
       C::Overwrite, true},
  };
  for (const auto& c : cases) {
    TModalScript script;
    script.Then("Zip_OverWrite_Form", c.act);
    // Blocks until the scripted action has closed the dialog, then returns the choice and
    // apply-to-all flag it left.
    const app::TOverwriteAnswer answer = ui.AskOverwrite(existing, 10, 0);
    EXPECT_TRUE(script.Done()) << c.what;
    EXPECT_TRUE(script.Unexpected.empty()) << c.what;
    EXPECT_EQ(answer.choice, c.choice) << c.what;
    EXPECT_EQ(answer.applyToAll, c.applyToAll) << c.what;
  }
  // Only the link case asks to show the file's folder, and the link does not close the dialog, so
  // exactly one path is recorded across all six runs.
  EXPECT_EQ(ui.shownInFolder, std::vector<std::string>{existing});
}

TEST(PasswordDialog, ReturnsTheMaskedTextOnOkAndCancelsOnEscape) {
  RecordingGuiUI ui;
  app::Tzip_dm session(ui);
  session.SetLanguage("ko-KR");
  {
    TModalScript script;
    script.Then("Zip_PassWord_Form", [](QWidget* d) {
      EXPECT_EQ(d->windowTitle().toStdString(), "비밀번호가 설정된 압축파일 입니다.");
      auto* edit = Child<QLineEdit>(d, "Edit1");
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
      QTest::keyClicks(edit, QStringLiteral("s3cret"));
      // insert appends text with a space and Hangul at the cursor after the typed characters, and
      // the whole string must come back unchanged.
      edit->insert(QStringLiteral(" 비번"));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    std::string password;
    EXPECT_TRUE(ui.AskPassword(password));
    EXPECT_EQ(password, "s3cret 비번");
    EXPECT_TRUE(script.Done());
  }
  // Both ways of cancelling run after text was typed, so the false return cannot come from an
  // empty field.
  for (const bool escape : {true, false}) {
    TModalScript script;
    script.Then("Zip_PassWord_Form", [escape](QWidget* d) {
      QTest::keyClicks(Child<QLineEdit>(d, "Edit1"), QStringLiteral("typed"));
      if (escape) {
        QTest::keyClick(d, Qt::Key_Escape);
      } else {
        Click(d, "btnCancel");
      }
    });
    std::string password;
    EXPECT_FALSE(ui.AskPassword(password)) << escape;
    EXPECT_TRUE(script.Done());
  }
}

// Trace of `shown`: row 1 failed and adds nothing; row 0 adds ok.txt; row 2 adds the real two-line
// name, which is then popped; Button1 adds ok.txt once more, giving two entries, and after that
// OpenFolder is false.
TEST(ResultWindow, OpensTheFolderOfSucceededRowsOnlyAndOnceByItsButton) {
  DecliningUI ui;
  app::Tzip_dm session(ui);
  session.SetLanguage("ko-KR");
  std::vector<std::string> shown;
  forms::TZip_Result_Form form([&shown](const std::string& path) { shown.push_back(path); });
  app::TExtractReport report;
  report.rowSource = std::make_shared<app::TReportRowList>(std::vector<app::TReportRow>{
      {"/d/ok.txt", "성공", engine::TJclCompressionOperationSuccess::osOK},
      {"/d/bad.txt", "실패", engine::TJclCompressionOperationSuccess::osCRCError},
      {"/d/two\nlines.txt", "성공", engine::TJclCompressionOperationSuccess::osOK}});
  report.summary = "결과 : 전체 3 (성공 1 / 실패 1)";
  report.selectFile = "/d/ok.txt";
  report.openFolder = true;
  form.SetReport(report);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle().toStdString(), "보고서");
  EXPECT_EQ(Text(Child<QLabel>(&form, "Label1")), report.summary);
  auto* list = Child<QTreeView>(&form, "ListView1");
  const QAbstractItemModel* model = list->model();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toStdString(), "파일");
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "결과");
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->index(2, 0).data().toString().toStdString(), "/d/two<U+000A>lines.txt") << "a line feed is shown";

  // setCurrentIndex selects only that row, and the doubleClicked signal is emitted directly
  // instead of sending mouse events.
  const auto doubleClick = [list, model](int row) {
    const QModelIndex index = model->index(row, 0);
    list->setCurrentIndex(index);  // the row alone is selected
    emit list->doubleClicked(index);
  };
  doubleClick(1);
  EXPECT_TRUE(shown.empty()) << "a failed row opened a folder";
  doubleClick(0);
  EXPECT_EQ(shown, std::vector<std::string>{"/d/ok.txt"});

  doubleClick(2);
  EXPECT_EQ(shown.back(), "/d/two\nlines.txt") << "the real name is opened";
  shown.pop_back();

  EXPECT_TRUE(form.OpenFolder());
  Click(&form, "Button1");
  EXPECT_FALSE(form.OpenFolder());
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.back(), "/d/ok.txt");
}
