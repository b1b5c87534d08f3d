// The new-archive dialog with real widgets: a dropped folder in its list, opening it, removing
// a row, the total; the format, level and volume-size controls; OK's checks; Esc; the add form;
// and the question about dropped files.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "app/forms/Zip_AddCompression_Unit.h"
#include "app/forms/Zip_AddQ_Unit.h"
#include "app/dialog_logic/add_list.h"
#include "app/forms/Zip_NewAdd_Unit.h"
#include "engine/archive_fixtures.h"
#include "gui/gui_fixtures.h"
#include "gui/modal_script.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor;
using namespace velmor::test;

namespace {

class AddCompressionDialog : public testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<app::Tzip_dm>(ui);
    session->SetLanguage("ko-KR");
    MakeTree(dir, {{"docs/a.txt", "12345"}, {"docs/sub/b.txt", std::string(3000, 'b')}, {"c.txt", "c"}});
  }

  // Returns each top-level row of ListView1 as its first four column texts, in header order. It
  // reads the widget afresh on every call, so each check sees the list as the last action left it.
  std::vector<std::vector<std::string>> Rows() const {
    auto* list = Child<QTreeWidget>(dialog.get(), "ListView1");
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      std::vector<std::string> cells;
      for (int column = 0; column < 4; ++column) cells.push_back(list->topLevelItem(i)->text(column).toStdString());
      rows.push_back(cells);
    }
    return rows;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& row : Rows()) captions.push_back(row[0]);
    return captions;
  }
  // Emits the double-click signal directly, so the row needs no on-screen position. A caption that
  // matches no row or several rows is a fatal failure, which returns from this helper only.
  void DoubleClickRow(const std::string& caption) {
    auto* list = Child<QTreeWidget>(dialog.get(), "ListView1");
    const auto found = list->findItems(QString::fromStdString(caption), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << caption;
    emit list->itemDoubleClicked(found[0], 0);
  }
  // Clears any earlier selection first, so that btnDelete acts on this one row alone.
  void SelectRow(const std::string& caption) {
    auto* list = Child<QTreeWidget>(dialog.get(), "ListView1");
    const auto found = list->findItems(QString::fromStdString(caption), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << caption;
    list->clearSelection();
    found[0]->setSelected(true);
  }
  std::string Total() const { return Child<QLabel>(dialog.get(), "lblTotalSize")->text().toStdString(); }
  template <typename T>
  T* Get(const char* name) const {
    return Child<T>(dialog.get(), name);
  }

  // Declared before session, which is built from it, so it is destroyed after the session.
  DecliningUI ui;
  std::unique_ptr<app::Tzip_dm> session;
  std::filesystem::path dir = MakeTempDir("in");
  // Built with the fixture, before SetUp runs. As the last member it is destroyed first, unless a
  // test resets it sooner to watch what its destruction removes.
  std::unique_ptr<forms::TZip_Addcompression_Form> dialog = std::make_unique<forms::TZip_Addcompression_Form>();
};

}  // namespace

TEST_F(AddCompressionDialog, DroppedFolderIsListedOpenedAndItsRowsRemoved) {
  dialog->show();
  // The ko-KR language set in SetUp gives Korean captions, and the total starts at zero bytes
  // while the list is empty.
  EXPECT_EQ(dialog->windowTitle().toStdString(), "압축하기");
  EXPECT_EQ(Total(), "전체크기: 0B");
  auto* list = Get<QTreeWidget>("ListView1");
  const std::vector<std::string> headers = {"파일명", "형식", "파일크기", "경로"};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(list->headerItem()->text(column).toStdString(), headers[static_cast<std::size_t>(column)]);
  }

  // The folder goes in as a local-file URL in real QMimeData. It is sent straight to the dialog,
  // first as a drag-enter that must be accepted, then as the drop.
  QMimeData data;
  const std::string docs = (dir / "docs").string();
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(docs))});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(dialog.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(dialog.get(), &drop);

  ASSERT_EQ(Captions(), std::vector<std::string>{"docs"});
  EXPECT_EQ(Rows()[0][2], "") << "a folder shows no size";
  EXPECT_EQ(Rows()[0][3], docs);
  EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
  // The proposed archive name is the first item's full path plus .ZIP in capitals. For example,
  // /tmp/in/docs gives /tmp/in/docs.ZIP.
  EXPECT_EQ(Get<QLineEdit>("edtFilename")->text().toStdString(), docs + ".ZIP") << "named after the first item";
  // A dropped folder is kept as one list line, caption|path|1|1, not as the files inside it.
  EXPECT_EQ(dialog->FListFiles(), std::vector<std::string>{"docs|" + docs + "|1|1"});

  DoubleClickRow("docs");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"..", "a.txt", "sub"}));
  EXPECT_EQ(Rows()[1][2], "5");
  EXPECT_FALSE(Rows()[1][1].empty()) << "the type of a text file has a name";
  // Only a.txt's 5 bytes make up the total here. The sub folder row adds nothing.
  EXPECT_EQ(Total(), "전체크기: 5B");

  DoubleClickRow("sub");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"..", "b.txt"}));
  // The 3000 bytes of b.txt show as 2KB, so the total is rounded down to whole kilobytes (3000 /
  // 1024 = 2.9).
  EXPECT_EQ(Total(), "전체크기: 2KB");
  DoubleClickRow("..");

  SelectRow("a.txt");
  Get<QPushButton>("btnDelete")->click();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"..", "sub"}));
  EXPECT_EQ(Total(), "전체크기: 2KB");
  // Removing one file from inside the dropped folder replaces the single folder line with explicit
  // lines for what is left, each flagged 0|0. So b.txt is still listed, and the total keeps its
  // 2KB.
  EXPECT_EQ(dialog->FListFiles(),
            (std::vector<std::string>{"docs|" + docs + "|0|0", "docs/sub|" + docs + "/sub|0|0",
                                      "docs/sub/b.txt|" + docs + "/sub/b.txt|0|0"}));
}

TEST_F(AddCompressionDialog, FormatLevelVolumeSizeAndPasswordControls) {
  dialog->show();
  auto* name = Get<QLineEdit>("edtFilename");
  auto* format = Get<QComboBox>("Op_ComboBox1");
  auto* level = Get<QComboBox>("Op_ComboBox2");
  auto* split = Get<QComboBox>("cb_SplitSize");
  auto* unit = Get<QComboBox>("cb_VolumeType");
  // The defaults are ZIP, a level for which GetCompressionLevel returns 5, no splitting, and a
  // unit combo that is disabled but already set to MB.
  EXPECT_EQ(format->currentText().toStdString(), "ZIP");
  EXPECT_EQ(level->currentText().toStdString(), "보통");
  EXPECT_EQ(dialog->GetCompressionLevel(), 5);
  EXPECT_EQ(split->currentText().toStdString(), "분할하지 않음");
  EXPECT_FALSE(unit->isEnabled());
  EXPECT_EQ(unit->currentText().toStdString(), "MB");
  EXPECT_EQ(dialog->minimumSize(), QSize(480, 490));

  name->setText(QStringLiteral("/w/a.zip"));
  level->setCurrentIndex(4);
  split->setCurrentIndex(2);
  format->setCurrentIndex(5);  // TGZ
  // Choosing TGZ rewrites the typed name's extension in lower case. It also forces the level to
  // index 2 and the split to index 0 and disables both, so GetVolumeSize gives 0.
  EXPECT_EQ(name->text().toStdString(), "/w/a.tgz");
  EXPECT_EQ(level->currentIndex(), 2);
  EXPECT_FALSE(level->isEnabled());
  EXPECT_EQ(split->currentIndex(), 0);
  EXPECT_FALSE(split->isEnabled());
  EXPECT_EQ(dialog->GetVolumeSize(), 0);
  format->setCurrentIndex(1);  // 7Z: both back, values kept
  // Going back to 7Z changes the extension again and re-enables both combos. They keep the values
  // TGZ forced, not the earlier level index 4.
  EXPECT_EQ(name->text().toStdString(), "/w/a.7z");
  EXPECT_TRUE(level->isEnabled());
  EXPECT_TRUE(split->isEnabled());
  EXPECT_EQ(level->currentIndex(), 2);

  split->setCurrentIndex(8);
  EXPECT_EQ(dialog->GetVolumeSize(), 5046586573);
  split->setCurrentIndex(9);  // typed size
  ASSERT_TRUE(split->isEditable());
  // Only the typed-size entry makes the split combo editable and enables the unit combo.
  EXPECT_TRUE(unit->isEnabled());
  split->lineEdit()->clear();
  QTest::keyClicks(split->lineEdit(), "3x-");
  EXPECT_EQ(split->currentText().toStdString(), "3") << "only digits are typed";
  unit->setCurrentIndex(3);
  // Unit index 3 multiplies by 1024 three times: 3 × 1073741824 = 3221225472.
  EXPECT_EQ(dialog->GetVolumeSize(), 3221225472);
  split->setCurrentIndex(1);
  EXPECT_FALSE(split->isEditable());
  EXPECT_FALSE(unit->isEnabled());
  // Moving to preset 1 turns editing and the unit combo off again. Its 5242880 bytes are 5 ×
  // 1048576.
  EXPECT_EQ(dialog->GetVolumeSize(), 5242880);

  auto* password = Get<QLineEdit>("PS_Edit1");
  auto* confirmation = Get<QLineEdit>("PS_Edit2");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  // Ticking cbPassword switches both fields from masked to plain echo.
  Get<QCheckBox>("cbPassword")->setChecked(true);
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(confirmation->echoMode(), QLineEdit::Normal);

  // OK: files first, then matching passwords; the dialog stays after each message.
  {
    // The message box that OK raises is answered through this object, and its Answered and Text
    // are checked afterwards.
    const TMessageBoxAnswer ok(QMessageBox::Ok);
    Get<QPushButton>("btnOK")->click();
    ASSERT_TRUE(ok.Answered());
    EXPECT_EQ(ok.Text.toStdString(), "압축할 파일이 선택되지 않았습니다.");
    EXPECT_TRUE(dialog->isVisible());
  }
  dialog->AddItemList({(dir / "c.txt").string()});
  password->setText(QStringLiteral("secret"));
  // Passwords that differ only in letter case count as different.
  confirmation->setText(QStringLiteral("Secret"));
  {
    const TMessageBoxAnswer ok(QMessageBox::Ok);
    Get<QPushButton>("btnOK")->click();
    ASSERT_TRUE(ok.Answered());
    EXPECT_EQ(ok.Text.toStdString(), "암호가 정확하지 않습니다.");
    EXPECT_TRUE(dialog->isVisible());
  }
  confirmation->setText(QStringLiteral("secret"));
  Get<QPushButton>("btnOK")->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->GetPassword(), "secret");
  EXPECT_EQ(dialog->FileName(), "/w/a.7z") << "a name already typed is kept";
}

// UseAddForm fixes the archive name, format, level and passwords by disabling their widgets.
// btnAdd stays usable, so items can still be added.
TEST_F(AddCompressionDialog, EscapeCancelsAndTheAddFormFixesTheArchiveSettings) {
  dialog->UseAddForm("/w/shown.zip");
  dialog->show();
  EXPECT_EQ(Get<QLineEdit>("edtFilename")->text().toStdString(), "/w/shown.zip");
  for (const char* fixed : {"edtFilename", "Op_ComboBox1", "Op_ComboBox2", "PS_Edit1", "PS_Edit2"}) {
    EXPECT_FALSE(Get<QWidget>(fixed)->isEnabled()) << fixed;
  }
  EXPECT_TRUE(Get<QPushButton>("btnAdd")->isEnabled());
  dialog->AddItemList({(dir / "c.txt").string()});
  // Adding an item does not rename the fixed archive.
  EXPECT_EQ(dialog->FileName(), "/w/shown.zip");

  Get<QComboBox>("cb_SplitSize")->setFocus();
  // Esc pressed on a child combo rejects and hides the whole dialog.
  QTest::keyClick(Get<QComboBox>("cb_SplitSize"), Qt::Key_Escape);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(AddCompressionDialog, QuestionPreselectsTheFirstOfferedChoice) {
  // rbOpen and rbAdd are enabled as each case says, and rbNew is left as it is. The expected
  // checked button is the first enabled one in the order Open, Add, New, and OK returns that
  // button's result.
  const struct {
    bool open, add;
    const char* checked;
    int result;
  } cases[] = {
      {true, true, "rbOpen", forms::kAddQOpen},
      {false, true, "rbAdd", forms::kAddQAdd},
      {false, false, "rbNew", forms::kAddQNew},
  };
  for (const auto& c : cases) {
    forms::TfrmAddQ question;
    question.rbOpen->setEnabled(c.open);
    question.rbAdd->setEnabled(c.add);
    std::string checked;
    TModalScript script;
    // Runs once exec below shows frmAddQ modally. It records which radio button is checked, then
    // clicks OK so that exec returns.
    script.Then("frmAddQ", [&](QWidget* shown) {
      for (const char* name : {"rbOpen", "rbNew", "rbAdd"}) {
        if (Child<QRadioButton>(shown, name)->isChecked()) checked = name;
      }
      Child<QPushButton>(shown, "btnOK")->click();
    });
    EXPECT_EQ(question.exec(), c.result) << c.checked;
    EXPECT_EQ(checked, c.checked);
  }
}

TEST_F(AddCompressionDialog, FilePickerHandsOverTheChosenItemsWithTheirFolderPrefix) {
  // A real picture file is written so the picker has an image to scale into a thumbnail.
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString((dir / "red.png").string())));

  forms::TZip_NewAdd_Form picker;
  EXPECT_EQ(picker.windowTitle().toStdString(), "파일추가");
  picker.show();
  picker.ShowFolder(dir.string());
  // The folder loads asynchronously, so this waits for it for up to 300 × 10 ms = 3 s.
  for (int i = 0; i < 300 && !picker.FolderLoaded(); ++i) QTest::qWait(10);
  ASSERT_TRUE(picker.FolderLoaded());
  EXPECT_EQ(picker.ShownFolder(), dir.string());
  EXPECT_EQ(picker.View(), forms::pvMediumIcons);

  // The picture's item shows it scaled into a 70 x 70 square; the list view drops thumbnails.
  auto* list = Child<QAbstractItemView>(&picker, "JamShellList1");
  QModelIndex png;
  // Finds the picture's row by its text. The index is kept and read again after the view changes
  // below.
  for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
    const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
    if (index.data().toString() == QStringLiteral("red.png")) png = index;
  }
  ASSERT_TRUE(png.isValid());
  // The model sorts what it loaded a moment later.
  const std::vector<std::string> sorted = {"..", "docs", "c.txt", "red.png"};
  std::vector<std::string> names;
  // Re-reads every name every 10 ms for up to 3 s until the order matches.
  for (int i = 0; i < 300 && names != sorted; ++i) {
    QTest::qWait(10);
    names.clear();
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
      names.push_back(list->model()->index(row, 0, list->rootIndex()).data().toString().toStdString());
    }
  }
  EXPECT_EQ(names, sorted) << "the parent-folder item, folders, then files";
  // availableSizes().value(0) is the icon's first size, or an empty QSize when it has none, so a
  // missing icon also fails this check.
  EXPECT_EQ(png.data(Qt::DecorationRole).value<QIcon>().availableSizes().value(0), QSize(70, 70));
  picker.SetView(forms::pvList);
  EXPECT_NE(png.data(Qt::DecorationRole).value<QIcon>().availableSizes().value(0), QSize(70, 70));

  picker.SelectPaths({(dir / "c.txt").string(), (dir / "docs").string()});
  // Edit1 quotes each chosen name in view order, docs before c.txt, not in the order they were
  // passed to SelectPaths.
  EXPECT_EQ(Child<QLineEdit>(&picker, "Edit1")->text().toStdString(), "\"docs\"\"c.txt\"");
  Child<QCheckBox>(&picker, "cbFullPath")->setChecked(true);
  Child<QCheckBox>(&picker, "cbRecursion")->setChecked(false);
  Child<QPushButton>(&picker, "Button1")->click();
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  // With cbFullPath ticked, each name keeps its folder: the temporary folder's path without its
  // leading slash. For example, /tmp/in7 gives tmp/in7/.
  const std::string prefix = dir.string().substr(1) + "/";
  EXPECT_EQ(picker.FSelectList(), (std::vector<std::string>{prefix + "docs|" + (dir / "docs").string() + "|0|1",
                                                            prefix + "c.txt|" + (dir / "c.txt").string() + "|0|1"}));

  // The new-archive dialog takes them through its Add button.
  dialog->SetFilePicker([&](QWidget*) { return std::optional<std::vector<std::string>>(picker.FSelectList()); });
  dialog->show();
  Child<QPushButton>(dialog.get(), "btnAdd")->click();
  // The dialog sets its own flags by what each path is: the file c.txt gets 0|0 and the folder
  // docs gets 1|1, although the picker handed both over as 0|1.
  EXPECT_EQ(dialog->FListFiles(), (std::vector<std::string>{prefix + "c.txt|" + (dir / "c.txt").string() + "|0|0",
                                                             prefix + "docs|" + (dir / "docs").string() + "|1|1"}))
      << "the names keep their folder; the flags follow what each path is";
  // The total counts c.txt's single byte and nothing for the docs row.
  EXPECT_EQ(Total(), "전체크기: 1B");
}

TEST_F(AddCompressionDialog, OnlyFormatsThatEncryptTakeAPassword) {
  dialog->show();
  auto* format = Get<QComboBox>("Op_ComboBox1");
  auto* password = Get<QLineEdit>("PS_Edit1");
  auto* confirmation = Get<QLineEdit>("PS_Edit2");
  // Goes through every format. Only ZIP and 7Z leave both password fields enabled.
  for (int i = 0; i < format->count(); ++i) {
    format->setCurrentIndex(i);
    const bool encrypts = format->currentText() == "ZIP" || format->currentText() == "7Z";
    EXPECT_EQ(password->isEnabled(), encrypts) << format->currentText().toStdString();
    EXPECT_EQ(confirmation->isEnabled(), encrypts) << format->currentText().toStdString();
  }

  // A name typed with an extension that cannot encrypt is caught before anything is written.
  dialog->AddItemList({(dir / "c.txt").string()});
  // setText fills the password fields even when the current format has disabled them, so OK
  // receives a matching password together with a .tar name.
  Get<QLineEdit>("edtFilename")->setText(QString::fromStdString((dir / "typed.tar").string()));
  password->setText(QStringLiteral("secret"));
  confirmation->setText(QStringLiteral("secret"));
  {
    const TMessageBoxAnswer ok(QMessageBox::Ok);
    Get<QPushButton>("btnOK")->click();
    ASSERT_TRUE(ok.Answered());
    EXPECT_EQ(ok.Text.toStdString(), "이 압축 형식은 암호를 지원하지 않습니다. 암호를 쓰려면 ZIP 또는 7Z 형식을 고르십시오.");
  }
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(AddCompressionDialog, APasswordTypedBeforeAFormatThatCannotEncryptIsKeptGreyAndRefusedAtOk) {
  // A password typed under ZIP must survive a switch to each format that cannot encrypt, and must
  // block OK there before anything is written.
  const auto target = dir / "out.zip";
  dialog->AddItemList({(dir / "c.txt").string()});
  dialog->show();
  auto* format = Get<QComboBox>("Op_ComboBox1");
  auto* password = Get<QLineEdit>("PS_Edit1");
  auto* confirmation = Get<QLineEdit>("PS_Edit2");
  Get<QLineEdit>("edtFilename")->setText(QString::fromStdString(target.string()));
  QTest::keyClicks(password, QStringLiteral("s3cret"));
  QTest::keyClicks(confirmation, QStringLiteral("s3cret"));

  for (const char* caption : {"TAR", "WIM", "TBZ", "TGZ"}) {
    SCOPED_TRACE(caption);
    format->setCurrentIndex(format->findText(QString::fromLatin1(caption)));
    ASSERT_EQ(format->currentText().toStdString(), caption);
    EXPECT_EQ(password->text().toStdString(), "s3cret") << "the typed text stays";
    EXPECT_EQ(confirmation->text().toStdString(), "s3cret");
    EXPECT_FALSE(password->isEnabled()) << "greyed out";
    EXPECT_FALSE(confirmation->isEnabled());
    // Disabling only greys the fields out: GetPassword still returns the text, so the password
    // still reaches OK's check, which refuses it.
    EXPECT_EQ(dialog->GetPassword(), "s3cret");
    {
      const TMessageBoxAnswer ok(QMessageBox::Ok);
      Get<QPushButton>("btnOK")->click();
      ASSERT_TRUE(ok.Answered()) << "OK refuses";
      EXPECT_EQ(ok.Text.toStdString(), app::kFormatCannotEncryptMessage);
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
  }
  // No archive appears under the last format's name, so every refusal came before any writing.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.tgz"));

  // Only the confirmation typed: still a password asked for.
  password->clear();
  {
    const TMessageBoxAnswer ok(QMessageBox::Ok);
    Get<QPushButton>("btnOK")->click();
    ASSERT_TRUE(ok.Answered());
    EXPECT_EQ(ok.Text.toStdString(), app::kFormatCannotEncryptMessage);
  }
  password->setText(QStringLiteral("s3cret"));

  // Back to ZIP: the same password, usable, and OK closes the dialog with it.
  format->setCurrentIndex(0);
  EXPECT_TRUE(password->isEnabled());
  EXPECT_TRUE(confirmation->isEnabled());
  EXPECT_EQ(password->text().toStdString(), "s3cret");
  // Keys typed now append to the kept text, so the accepted password is s3cret! and not a fresh
  // one.
  QTest::keyClicks(password, QStringLiteral("!"));
  QTest::keyClicks(confirmation, QStringLiteral("!"));
  Get<QPushButton>("btnOK")->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->GetPassword(), "s3cret!");
}

TEST_F(AddCompressionDialog, TheAddFormShowsTheArchivesOwnFormat) {
  // Each name's extension picks the caption. .tar.gz, .tar.bz2 and the upper-case .TGZ are all
  // recognised, while .gz alone gives GZ, not TGZ.
  for (const auto& [name, caption] : std::vector<std::pair<std::string, std::string>>{
           {"/w/a.tar.gz", "TGZ"}, {"/w/a.TGZ", "TGZ"}, {"/w/a.tar.bz2", "TBZ"}, {"/w/a.7z", "7Z"},
           {"/w/a.tar", "TAR"}, {"/w/a.wim", "WIM"}, {"/w/a.zip", "ZIP"}, {"/w/a.gz", "GZ"}}) {
    forms::TZip_Addcompression_Form form;
    form.UseAddForm(name);
    EXPECT_EQ(Child<QComboBox>(&form, "Op_ComboBox1")->currentText().toStdString(), caption) << name;
    EXPECT_EQ(form.FileName(), name) << "showing the format does not rename the archive";
  }
}

// The typed volume size is exactly what was typed: the preset sizes ("10MB", "100MB",
// "20MB", "25MB", "5MB") never complete it.
TEST_F(AddCompressionDialog, TypedVolumeSizeKeepsWhatWasTyped) {
  dialog->show();
  auto* split = Get<QComboBox>("cb_SplitSize");
  // Index 9 is the typed-size entry.
  split->setCurrentIndex(9);
  ASSERT_TRUE(split->isEditable());
  // Typed as a person types: into the focused field of the active dialog.
  dialog->activateWindow();
  QApplication::setActiveWindow(dialog.get());
  split->lineEdit()->setFocus();
  // Fails if the dialog never becomes the active window, so the keys below are not typed into an
  // inactive one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  // With the unit left at MB, each typed number is multiplied by 1048576; for example, 10 gives
  // 10485760. Each typed value is also the start of some preset caption.
  const std::pair<const char*, int64_t> cases[] = {{"1", 1048576}, {"10", 10485760}, {"2", 2097152}, {"5", 5242880}};
  for (const auto& [typed, bytes] : cases) {
    split->lineEdit()->clear();
    QTest::keyClicks(split->lineEdit(), typed);
    EXPECT_EQ(split->currentText().toStdString(), typed);
    EXPECT_EQ(split->lineEdit()->text().toStdString(), typed);
    EXPECT_EQ(dialog->GetVolumeSize(), bytes) << typed;
  }
}

// The proposed name follows the list's first item when rows are removed; a name the person
// typed stays.
TEST_F(AddCompressionDialog, ProposedNameFollowsTheListWhenItsItemIsRemoved) {
  // data and more each hold one file and are dropped as folders, one row each.
  MakeTree(dir, {{"data/x.txt", "x"}, {"more/y.txt", "y"}});
  const std::string data = (dir / "data").string();
  const std::string more = (dir / "more").string();
  auto* name = Get<QLineEdit>("edtFilename");
  // The paths are listed in the given order, and the name is proposed from the first of them.
  dialog->AddDroppedPaths({data, more});
  dialog->show();
  ASSERT_EQ(name->text().toStdString(), data + ".ZIP");

  SelectRow("data");
  Get<QPushButton>("btnDelete")->click();
  ASSERT_EQ(Captions(), std::vector<std::string>{"more"});
  EXPECT_EQ(name->text().toStdString(), more + ".ZIP");
  SelectRow("more");
  Get<QPushButton>("btnDelete")->click();
  EXPECT_EQ(name->text().toStdString(), "") << "nothing left to name it after";
  dialog->AddDroppedPaths({more, data});
  // Dropping into the emptied list proposes the name from the new first item, more.
  EXPECT_EQ(name->text().toStdString(), more + ".ZIP");

  // A typed name is the person's: removing items leaves it.
  name->clear();
  // Entered with key clicks, as a person types. This name then survives the removal below.
  QTest::keyClicks(name, "/w/mine.zip");
  SelectRow("more");
  Get<QPushButton>("btnDelete")->click();
  EXPECT_EQ(name->text().toStdString(), "/w/mine.zip");
}

TEST_F(AddCompressionDialog, EntriesPickedInsideAnArchiveStayOnDiskUntilTheDialogEnds) {
  // x.zip holds inner/report.txt, and the picker is pointed at a path inside the archive file
  // itself.
  WriteFile(dir / "x.zip", BuildZip({{"inner/report.txt", "report"}}));
  dialog->UseSession(*session);
  dialog->show();
  // Drives the picker that btnAdd opens modally: it picks the entry and clicks Button1.
  TModalScript script;
  script.Then("Zip_NewAdd_Form", [&](QWidget* shown) {
    auto* picker = qobject_cast<forms::TZip_NewAdd_Form*>(shown);
    ASSERT_NE(picker, nullptr);
    picker->ShowFolder((dir / "x.zip" / "inner").string());
    picker->SelectPaths({(dir / "x.zip/inner/report.txt").string()});
    Child<QPushButton>(picker, "Button1")->click();
  });
  Get<QPushButton>("btnAdd")->click();
  // Done confirms that the script's step ran, so the picker really was shown.
  ASSERT_TRUE(script.Done());

  ASSERT_EQ(dialog->FListFiles().size(), 1u);
  // The path in the list line is a separate copy on disk that holds the entry's contents.
  const std::string copy = app::ParseAddListLine(dialog->FListFiles().front()).path;
  EXPECT_EQ(ReadFile(copy), "report");
  // The new archive is named after where the entry came from, not after its private copy.
  EXPECT_EQ(Get<QLineEdit>("edtFilename")->text().toStdString(), (dir / "report.ZIP").string());
  // Hiding the dialog keeps the copy. Only destroying the dialog with reset removes it.
  dialog->hide();
  EXPECT_TRUE(std::filesystem::exists(copy)) << "kept while the dialog (and its writing) lasts";
  dialog.reset();
  EXPECT_FALSE(std::filesystem::exists(copy));
}
