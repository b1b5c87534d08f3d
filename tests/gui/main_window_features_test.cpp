// The main window's search field, keys, recent archives and title, test command, quick
// extraction from the toolbar's arrow and the properties window, driven as a person would.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <map>
#include <set>

#include "app/browser/folder_list.h"
#include "app/forms/Zip_Properties_Unit.h"
#include "app/forms/folder_list_model.h"
#include "app/settings/recent_archives.h"
#include "app/settings/settings_store.h"
#include "engine/archive_fixtures.h"
#include "gui/gui_fixtures.h"
#include "gui/modal_script.h"
#include "support/file_stamp.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor;
using namespace velmor::test;

namespace {

void Click(QWidget* dialog, const char* name) { Child<QAbstractButton>(dialog, name)->click(); }

// Makes the window the active one, so that its keys reach it as a person's would.
void Activate(QWidget* window) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

std::string NodeText(const forms::Tzip_main_Form& window) {
  const int32_t node = window.SelectedNode();
  return node == browser::kNoNode ? std::string("-") : window.FolderTree().Node(node).Text;
}

using Captions = std::vector<std::string>;

Captions Sorted(Captions captions) {
  std::sort(captions.begin(), captions.end());
  return captions;
}

TEST_F(MainWindowTest, SearchFieldNarrowsTheFolderOrTheWholeArchiveAsYouType) {
  ShowWindow({MakeSampleArchive().string()});
  Activate(window.get());
  auto* bar = Find<QWidget>("filterBar");
  auto* field = Find<QLineEdit>("edtFilter");
  ASSERT_FALSE(bar->isVisible());
  ASSERT_EQ(Sorted(ListCaptions()), (Captions{"a.txt", "docs", "문서"}));

  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_TRUE(field->hasFocus());

  // The folder shown: each keystroke narrows it.
  QTest::keyClicks(field, "do");
  EXPECT_EQ(ListCaptions(), (Captions{"docs"}));
  QTest::keyClick(field, Qt::Key_Backspace);  // Backspace edits the field; it does not go up
  EXPECT_EQ(field->text().toStdString(), "d");
  EXPECT_EQ(NodeText(*window), "sample.7z");
  field->setText(QStringLiteral("*.TXT"));
  EXPECT_EQ(ListCaptions(), (Captions{"a.txt"}));

  // The whole archive: every entry whose name matches, wherever it lies.
  Find<QCheckBox>("chkFilterWhole")->setChecked(true);
  EXPECT_EQ(Sorted(ListCaptions()), (Captions{"Zeta.txt", "a.txt", "b.txt", "x.txt", "보고서.txt"}));
  field->setText(QStringLiteral("?.txt"));
  EXPECT_EQ(Sorted(ListCaptions()), (Captions{"a.txt", "b.txt", "x.txt"}));
  // Folders are found too; entering one shows that folder and ends the search.
  field->setText(QStringLiteral("alp"));
  ASSERT_EQ(ListCaptions(), (Captions{"alpha"}));
  SelectRowByCaption("alpha");
  window->ActivateListRow();
  EXPECT_EQ(NodeText(*window), "alpha");
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(ListCaptions(), (Captions{"..", "x.txt"}));

  // Escape empties and hides the field; the folder's list is whole again.
  window->SelectNode(browser::kRootNode);
  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(field, "zzz");
  EXPECT_TRUE(ListCaptions().empty());
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_EQ(Sorted(ListCaptions()), (Captions{"a.txt", "docs", "문서"}));
  // Escape on the scope box closes the bar as well.
  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(field, "zzz");
  QTest::keyClick(Find<QCheckBox>("chkFilterWhole"), Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(ListCaptions().size(), 3u);
}

TEST_F(MainWindowTest, WholeArchiveSearchFindsAndEntersFoldersThatHaveNoEntry) {
  // Only files are stored: "docs" and "docs/deep" exist in their paths alone.
  const auto archive = MakeTempDir("z") / "paths.zip";
  WriteFile(archive, BuildZip({{"docs/deep/x.txt", "x"}, {"docs/deep/y.txt", "y"}, {"top.txt", "t"}}));
  ShowWindow({archive.string()});
  Activate(window.get());
  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  Find<QCheckBox>("chkFilterWhole")->setChecked(true);
  QTest::keyClicks(Find<QLineEdit>("edtFilter"), "dee");
  ASSERT_EQ(ListCaptions(), (Captions{"deep"}));
  SelectRowByCaption("deep");
  window->ActivateListRow();
  EXPECT_EQ(NodeText(*window), "deep");
  EXPECT_EQ(ListCaptions(), (Captions{"..", "x.txt", "y.txt"}));
}

TEST_F(MainWindowTest, UsualKeysAreListedInTheMenusAndWork) {
  ShowWindow({MakeSampleArchive().string()});
  // Every command with its key, in a menu of the menu bar.
  const struct {
    const char* action;
    const char* keys;
  } expected[] = {
      {"mnuOpen", "Ctrl+O"},         {"mnuNew", "Ctrl+N"},   {"mnuExtract", "Ctrl+E"},
      {"mnuParent", "Alt+Up, Backspace"}, {"mnuReload", "F5"}, {"mnuExit", "Ctrl+Q"},
      {"mnuDelete", "Del"},          {"mnuOpenEntry", "Return"}, {"mnuFind", "Ctrl+F"},
      {"mnuTest", "Ctrl+T"},         {"mnuProperties", "Alt+Return"},
  };
  std::vector<QAction*> inMenus;
  for (QAction* title : window->menuBar()->actions()) {
    if (title->menu()) {
      for (QAction* action : title->menu()->actions()) inMenus.push_back(action);
    }
  }
  for (const auto& e : expected) {
    auto* action = Find<QAction>(e.action);
    ASSERT_NE(action, nullptr) << e.action;
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts()) keys << key.toString(QKeySequence::PortableText);
    EXPECT_EQ(keys.join(QStringLiteral(", ")).toStdString(), e.keys) << e.action;
    EXPECT_NE(std::find(inMenus.begin(), inMenus.end(), action), inMenus.end()) << e.action;
  }

  // Backspace and Alt+Up go to the parent folder from the list.
  Activate(window.get());
  auto* list = Find<QTreeView>("zip_ListView");
  SelectRowByCaption("docs");
  window->ActivateListRow();
  SelectRowByCaption("alpha");
  window->ActivateListRow();
  ASSERT_EQ(NodeText(*window), "alpha");
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Backspace);
  EXPECT_EQ(NodeText(*window), "docs");
  QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(NodeText(*window), "sample.7z");
  QTest::keyClick(list, Qt::Key_Backspace);  // at the root nothing happens
  EXPECT_EQ(NodeText(*window), "sample.7z");

  // F5 reads the archive again, in the same folder: a file added since appears.
  SelectRowByCaption("docs");
  window->ActivateListRow();
  const auto more = MakeTempDir("more");
  MakeTree(more, {{"docs/new.txt", "new"}});
  Make7z(session->ArchiveName(), more);
  QTest::keyClick(list, Qt::Key_F5);
  EXPECT_EQ(NodeText(*window), "docs");
  const Captions captions = ListCaptions();
  EXPECT_NE(std::find(captions.begin(), captions.end(), "new.txt"), captions.end());
}

TEST_F(MainWindowTest, OpeningAnArchiveWritesTheSettingsFileOnlyWhenTheRecentListChanges) {
  const auto first = MakeSampleArchive();
  const auto second = first.parent_path() / "second.7z";
  std::filesystem::copy_file(first, second);
  const std::filesystem::path file = session->Settings().FilePath();
  DestroyWindow();
  session.reset();
  // Kept by hand in UTF-8, with a comment and a section of someone else's.
  const std::string kept = "; my Velmor\n[config]\nlanguage=ko-KR\n\n[recent]\nfile1=" + first.string() +
                           "\n[elsewhere]\nx = 1\n";
  WriteFile(file, kept);
  AgeFile(file);
  const FileStamp before = StampOf(file);
  session = std::make_unique<app::Tzip_dm>(ui);
  ShowWindow();
  window->LoadArchive(first.string());
  ASSERT_TRUE(window->IsArchiveShown());
  window->LoadArchive(first.string());
  EXPECT_EQ(StampOf(file), before) << "the archive was already the latest: nothing to write";
  DestroyWindow();
  session.reset();
  EXPECT_EQ(StampOf(file), before) << "nor at the end";

  session = std::make_unique<app::Tzip_dm>(ui);
  ShowWindow();
  window->LoadArchive(second.string());
  EXPECT_EQ(ReadFile(file), "; my Velmor\n[config]\nlanguage=ko-KR\n\n[recent]\nfile1=" + second.string() +
                                "\nfile2=" + first.string() + "\n[elsewhere]\nx = 1\n");
}

TEST_F(MainWindowTest, RecentArchivesAreListedNewestFirstKeptAndTheTitleNamesTheArchive) {
  const auto first = MakeSampleArchive();
  const auto second = MakeSampleArchive().parent_path() / "second.7z";
  std::filesystem::copy_file(first, second);
  settings::WriteRecentArchives(session->Settings(), {});  // other tests of this process opened archives
  ShowWindow();
  EXPECT_EQ(window->windowTitle().toStdString(), "Velmor");
  EXPECT_FALSE(Find<QMenu>("mnuRecent")->menuAction()->isEnabled());  // nothing opened yet

  window->LoadArchive(first.string());
  EXPECT_EQ(window->windowTitle().toStdString(), "sample.7z - Velmor");
  window->LoadArchive(second.string());
  EXPECT_EQ(window->windowTitle().toStdString(), "second.7z - Velmor");
  EXPECT_EQ(window->RecentArchives(), (std::vector<std::string>{second.string(), first.string()}));
  // Written to the file at once, not only when the session ends.
  EXPECT_EQ(settings::ReadRecentArchives(settings::SettingsStore(session->Settings().FilePath())),
            (std::vector<std::string>{second.string(), first.string()}));
  Find<QAction>("mnuClose")->trigger();
  EXPECT_EQ(window->windowTitle().toStdString(), "Velmor");

  // Kept for the next start; a file that is gone is listed but cannot be chosen.
  RestartSession();
  std::filesystem::remove(second);
  ShowWindow();
  auto* recent = Find<QMenu>("mnuRecent");
  emit recent->aboutToShow();
  ASSERT_NE(Find<QAction>("mnuRecent_2"), nullptr);
  EXPECT_EQ(Find<QAction>("mnuRecent_1")->text().toStdString(), "&1 second.7z");
  EXPECT_FALSE(Find<QAction>("mnuRecent_1")->isEnabled());
  EXPECT_EQ(Find<QAction>("mnuRecent_2")->text().toStdString(), "&2 sample.7z");
  EXPECT_EQ(Find<QAction>("mnuRecent_2")->toolTip().toStdString(), first.string());
  Find<QAction>("mnuRecent_2")->trigger();
  EXPECT_TRUE(window->IsArchiveShown());
  EXPECT_EQ(session->ArchiveName(), first.string());

  // In English the menu's caption follows; the names do not change.
  Find<QAction>("mnuLang_en-US")->trigger();
  EXPECT_EQ(recent->title().toStdString(), "&Recent Archives");
  emit recent->aboutToShow();
  EXPECT_EQ(Find<QAction>("mnuRecent_1")->text().toStdString(), "&1 sample.7z");
  Find<QAction>("mnuRecentClear")->trigger();
  EXPECT_TRUE(window->RecentArchives().empty());
  EXPECT_EQ(Find<QAction>("mnuRecent_1"), nullptr);
}

TEST_F(MainWindowTest, PropertiesOfTheArchiveAndOfTheSelectedEntry) {
  ShowWindow({MakeSampleArchive().string()});
  std::map<std::string, std::string> seen;
  const auto read = [&seen](const char* label) {
    return [&seen, label](QWidget* dialog) {
      auto* form = qobject_cast<forms::TZip_Properties_Form*>(dialog);
      ASSERT_NE(form, nullptr);
      seen[std::string(label) + " title"] = dialog->windowTitle().toStdString();
      for (const char* name : {"이름", "파일 수", "폴더 수", "원본크기", "종류", "Name", "Files"}) {
        seen[std::string(label) + " " + name] = form->ValueOf(QString::fromUtf8(name)).toStdString();
      }
      Click(dialog, "btnClose");
    };
  };
  {
    TModalScript script;
    script.Then("Zip_Properties_Form", read("archive"));
    Find<QAction>("mnuProperties")->trigger();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(seen["archive title"], "압축파일 속성");
  EXPECT_EQ(seen["archive 이름"], "sample.7z");
  EXPECT_EQ(seen["archive 파일 수"], "6");
  EXPECT_EQ(seen["archive 폴더 수"], "4");
  {
    SelectRowByCaption("a.txt");
    TModalScript script;
    script.Then("Zip_Properties_Form", read("entry"));
    Find<QAction>("mnuProperties")->trigger();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(seen["entry title"], "항목 속성");
  EXPECT_EQ(seen["entry 이름"], "a.txt");
  EXPECT_EQ(seen["entry 종류"], "파일");
  EXPECT_EQ(seen["entry 원본크기"], "10 바이트");
  {
    Find<QAction>("mnuLang_en-US")->trigger();
    TModalScript script;
    script.Then("Zip_Properties_Form", read("english"));
    Find<QAction>("mnuProperties")->trigger();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(seen["english title"], "Entry Properties");
  EXPECT_EQ(seen["english Name"], "a.txt");
}

// The session with the program's real dialogs, over an archive in a folder of its own.
class MainWindowQuickCommands : public testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<app::Tzip_dm>(ui);
    session->SetLanguage("ko-KR");
    const auto src = MakeTempDir("src");
    MakeTree(src, {{"one/a.txt", std::string(200, 'a')}, {"one/b.txt", std::string(200, 'b')}});
    folder = MakeTempDir("here");
    Make7z(folder / "single.zip", src, "-mx0");
    MakeTree(src, {{"two.txt", "two"}});
    Make7z(folder / "mixed.7z", src);
  }
  void TearDown() override {
    window.reset();
    session.reset();
  }
  void Show(const std::filesystem::path& archive) {
    window.reset();  // the list of a window lets go of the entries before another opens
    window = std::make_unique<forms::Tzip_main_Form>(*session, std::vector<std::string>{archive.string()});
    window->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->IsArchiveShown());
  }
  template <typename T>
  T* Find(const char* name) const {
    return window->findChild<T*>(QString::fromLatin1(name));
  }

  RecordingGuiUI ui;
  std::unique_ptr<app::Tzip_dm> session;
  std::unique_ptr<forms::Tzip_main_Form> window;
  std::filesystem::path folder;
};

// Reads the report's summary and rows, then closes it.
TModalScript::TStep ReadReport(std::string& summary, std::map<std::string, std::string>& rows) {
  return [&summary, &rows](QWidget* dialog) {
    summary = Child<QLabel>(dialog, "Label1")->text().toStdString();
    const QAbstractItemModel* list = Child<QTreeView>(dialog, "ListView1")->model();
    for (int i = 0; i < list->rowCount(); ++i) {
      rows[list->index(i, 0).data().toString().toStdString()] = list->index(i, 1).data().toString().toStdString();
    }
    Click(dialog, "Button2");
  };
}

TEST_F(MainWindowQuickCommands, TestReportsEachEntrysOutcome) {
  // A damaged copy: one entry's stored bytes changed.
  std::string bytes = ReadFile(folder / "single.zip");
  bytes[bytes.find(std::string(200, 'b')) + 100] = 'X';
  WriteFile(folder / "damaged.zip", bytes);
  Show(folder / "damaged.zip");
  std::string summary;
  std::map<std::string, std::string> rows;
  TModalScript script;
  script.Then("Zip_Result_Form", ReadReport(summary, rows));
  Activate(window.get());
  QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
  EXPECT_EQ(summary, "결과 : 전체 2 (성공 1 / 실패 1)");
  EXPECT_EQ(rows, (std::map<std::string, std::string>{{"one/a.txt", "성공"}, {"one/b.txt", "실패"}}));
  EXPECT_TRUE(ui.shownInFolder.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "one"));  // nothing written
}

TEST_F(MainWindowQuickCommands, ToolbarArrowExtractsHereOrSmartlyWithoutTheDialog) {
  Show(folder / "single.zip");
  auto* button = qobject_cast<QToolButton*>(Find<QToolBar>("ToolBar1")->widgetForAction(Find<QAction>("tbtnExtract")));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
  ASSERT_NE(button->menu(), nullptr);
  std::vector<std::string> offered;
  for (QAction* action : button->menu()->actions()) offered.push_back(action->objectName().toStdString());
  EXPECT_EQ(offered, (std::vector<std::string>{"mnuExtractDialog", "mnuExtractHere", "mnuSmartExtract"}));

  // Everything under one top folder: smart extraction puts it beside the archive.
  std::string summary;
  std::map<std::string, std::string> rows;
  {
    TModalScript script;
    script.Then("Zip_Result_Form", ReadReport(summary, rows));
    Find<QAction>("mnuSmartExtract")->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
  }
  EXPECT_EQ(ReadFile(folder / "one/a.txt"), std::string(200, 'a'));
  EXPECT_FALSE(std::filesystem::exists(folder / "single"));

  // Again, here: the same duplicate question as any extraction ("rename" keeps both).
  WriteFile(folder / "one/a.txt", "changed");
  {
    TModalScript script;
    script
        .Then("Zip_OverWrite_Form",
              [](QWidget* dialog) {
                Click(dialog, "RadioButton3");
                Click(dialog, "btnOK");
              })
        .Then("Zip_Result_Form", ReadReport(summary, rows));
    Find<QAction>("mnuExtractHere")->trigger();
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
  }
  EXPECT_EQ(ReadFile(folder / "one/a.txt"), "changed");
  EXPECT_EQ(ReadFile(folder / "one/a(2).txt"), std::string(200, 'a'));

  // Two top-level names: smart extraction makes a folder named after the archive.
  Show(folder / "mixed.7z");
  {
    TModalScript script;
    script.Then("Zip_Result_Form", ReadReport(summary, rows));
    Find<QAction>("mnuSmartExtract")->trigger();
    EXPECT_TRUE(script.Done());
  }
  EXPECT_EQ(ReadFile(folder / "mixed/two.txt"), "two");
  EXPECT_EQ(ReadFile(folder / "mixed/one/b.txt"), std::string(200, 'b'));
}

}  // namespace

namespace {

std::vector<std::filesystem::path> UrlPaths(const QMimeData& data) {
  std::vector<std::filesystem::path> paths;
  for (const QUrl& url : data.urls()) paths.emplace_back(url.toLocalFile().toStdString());
  return paths;
}

TEST_F(MainWindowTest, DraggingRowsOutExtractsThemIntoAPrivateFolderAndOffersTheirFiles) {
  ShowWindow({MakeSampleArchive().string()});
  EXPECT_EQ(window->DragOutData(), nullptr);  // nothing selected
  // "docs" (a folder with everything below it) and "a.txt".
  SelectRowByCaption("docs");
  auto* list = Find<QTreeView>("zip_ListView");
  const Captions captions = ListCaptions();
  const int aRow = static_cast<int>(std::find(captions.begin(), captions.end(), "a.txt") - captions.begin());
  list->selectionModel()->select(list->model()->index(aRow, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const std::unique_ptr<QMimeData> data = window->DragOutData();
  ASSERT_NE(data, nullptr);
  const std::vector<std::filesystem::path> paths = UrlPaths(*data);
  ASSERT_EQ(paths.size(), 2u);
  const std::filesystem::path folder = paths[0].parent_path();
  EXPECT_EQ(paths[1].parent_path(), folder);
  std::set<std::string> names{paths[0].filename().string(), paths[1].filename().string()};
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "docs"}));
  EXPECT_EQ(ReadFile(folder / "a.txt"), "alpha text");
  EXPECT_EQ(ReadFile(folder / "docs/alpha/x.txt"), "x");
  EXPECT_FALSE(std::filesystem::exists(folder / "문서"));  // not selected
  // The folder is the user's alone and lies in the session's temporary folder, removed with it.
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_EQ(folder.parent_path(), app::OpenTempFolder());
  // A second drag gets a folder of its own.
  const std::unique_ptr<QMimeData> again = window->DragOutData();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(UrlPaths(*again)[0].parent_path(), folder);

  // Inside a folder the rows offer their own paths below the drag folder.
  SelectRowByCaption("docs");
  window->ActivateListRow();
  SelectRowByCaption("b.txt");
  const std::unique_ptr<QMimeData> inner = window->DragOutData();
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(UrlPaths(*inner).size(), 1u);
  EXPECT_EQ(UrlPaths(*inner)[0].filename(), "b.txt");
  EXPECT_EQ(ReadFile(UrlPaths(*inner)[0]), std::string(3000, 'b'));
}

TEST_F(MainWindowTest, DraggingAClimbingEntryOffersNothingAndWritesNothingOutside) {
  const auto dir = MakeTempDir("hostile");
  WriteFile(dir / "h.zip", BuildZip({{"../evil.txt", "evil"}, {"ok.txt", "ok"}}));
  ShowWindow({(dir / "h.zip").string()});
  ASSERT_TRUE(window->IsArchiveShown());
  // "../evil.txt" shows as a folder row ".." at the root.
  SelectRowByCaption("..");
  EXPECT_EQ(window->DragOutData(), nullptr);
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(app::OpenTempFolder(), ec)) {
    EXPECT_NE(entry.path().filename(), "evil.txt") << entry.path();
  }
  EXPECT_FALSE(std::filesystem::exists(app::OpenTempFolder() / "evil.txt"));
}

}  // namespace
