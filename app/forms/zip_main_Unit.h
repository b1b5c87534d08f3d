#pragma once
// The main window: the folder tree of the shown archive on the left (with a preview picture
// under it), the list of the chosen folder in the centre, a status bar with the archive's and
// the selection's totals, and the menus and toolbar of the commands built so far. It reaches
// archives only through the session; the tree, list, sort and totals are the browser's logic.
//
// The window is built in three files: construction and layout (zip_main_Unit.cpp), the
// archive browser (zip_main_browser.cpp) and the commands (zip_main_commands.cpp).
#include <QImage>
#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/browser/folder_tree.h"
#include "app/browser/list_sort.h"
#include "app/browser/sorted_rows.h"

class QAction;
class QActionGroup;
class QFrame;
class QItemSelectionModel;
class QLabel;
class QListView;
class QMenu;
class QMimeData;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmor::app {
class Tzip_dm;
}

namespace velmor::forms {

class TFileIcons;
class TFolderListModel;
class TZip_Addcompression_Form;
class TListFilterBar;

// View styles of the list (FListView_Index).
enum TListViewStyle : int { lvsIcons = 0, lvsList = 1, lvsDetails = 2 };

// The style that the "보기" button steps to: icons, list, details, icons.
int NextListViewStyle(int current);

class Tzip_main_Form : public QMainWindow {
  Q_OBJECT

 public:
  // arguments: the command line after the program name; when the window is first shown, the
  // first one is opened as an archive (one that is missing or no archive is said to be so),
  // unless it is a hand-off code or a language code.
  Tzip_main_Form(app::Tzip_dm& session, std::vector<std::string> arguments, QWidget* parent = nullptr);
  ~Tzip_main_Form() override;

  // --- The archive browser ---
  // Opens FileName through the session and rebuilds tree, list and status bar. When the
  // session cannot open it, the archive shown before is opened and shown again in the folder
  // that was shown (without one, the window shows no archive), and then the session's UI says
  // why ("no such file", "not an archive or damaged"; nothing when a password was declined).
  void LoadArchive(const std::string& FileName);
  // Fills the list with the contents of the tree's selected node.
  void zip_TreeViewChange();
  // Sorts by a column: its direction turns 0 -> 1 -> -1 -> 1, and the header shows the mark.
  void zip_ListViewColumnClick(int Column);
  // Recomputes the selection count, the status panels and the preview.
  void zip_ListViewSelectItem();
  // True when a selected row stands for an entry that is not a directory.
  bool HasSelectedFile() const;
  // Fills the preview picture white at the preview's size.
  void ClearPreview();
  // Double-click or Enter on the list: "..", a folder row enters the folder.
  void ActivateListRow();

  // --- Command groups ---
  void EnableBtn(bool ABool);
  void SetOpenFileBtn(bool Abool);

  // --- Commands ---
  void OpenArchiveCommand();
  void CloseArchiveCommand();
  void HelpCommand();
  // The toolbar's "끝내기": ends the program without the close question.
  void ExitWithoutQuestion();
  // "환경설정": the options dialog (file associations), modal.
  void OptionsCommand();
  // "&About": the about box, modal.
  void AboutCommand();
  // Switches the interface language ("" = the system's) and retranslates every open window.
  void ApplyLanguage(const std::string& code);
  // Chooses the code page of legacy ZIP names and reloads the shown archive with it.
  void ChooseCodePage(const std::string& codePage);
  void SetListViewStyle(int style);
  void NextViewStyle();
  void ToggleFolderPane();
  // Extraction and opening entries (zip_main_extract.cpp).
  // Extract all: the extract-to dialog, then the whole archive.
  void ExtractAllCommand();
  // Extract selected: the extract-to dialog, then the selected rows' entries (a directory with
  // everything below it); the whole archive when no row stands for an entry.
  void ExtractSelectedCommand();
  // Open selected: the first selected entry, extracted to the temporary folder and opened with
  // its program.
  void OpenSelectedCommand();
  // Extracts one entry to the temporary folder (asking for the password of an encrypted entry
  // when none is stored) and opens it with its program.
  void OpenEntry(int32_t entry);

  // Writing (zip_main_write.cpp).
  // New archive: the new-archive dialog, then the archive it describes, which is shown.
  void NewArchiveCommand();
  // Add (with an updatable archive shown): the dialog in its add form; the items go into the
  // folder the tree shows.
  void AddCommand();
  // Delete selected: asks, then removes the selected rows' entries (a folder with everything
  // below it) and shows the archive again in the same folder, or its deepest remaining parent.
  // An archive that cannot be changed is said to be so instead, and nothing is asked.
  void DeleteSelectedCommand();
  // Files dropped on the window or pasted: opens one archive, or makes a new archive of them,
  // or adds them to the shown archive, asking when there is a choice.
  void DropFiles(const std::vector<std::string>& paths);
  // The clipboard's files, as DropFiles.
  void PasteFiles();

  // The window's further commands (zip_main_features.cpp and the files it names).
  // Ctrl+F: shows the search field over the list and puts the cursor in it.
  void ShowFilter();
  // The pattern or its scope changed: the list is made again.
  void ApplyFilter();
  // Backspace, Alt+Up: the tree's selected folder's parent.
  void GoToParentFolder();
  // F5: reads the shown archive again, in the same folder.
  void ReloadCommand();
  // Ctrl+T: tests every entry (progress window) and shows the report of each entry's outcome.
  void TestArchiveCommand();
  // The toolbar's extract arrow: everything into the archive's folder, or into the smart
  // destination (a folder named after the archive when its entries do not share one top
  // folder), without the extract-to dialog; the duplicate question and the report as usual.
  void ExtractHereCommand();
  void SmartExtractCommand();
  // Alt+Enter: the properties of the selected entry, or of the archive when none is selected.
  void PropertiesCommand();
  // Dragging selected rows out of the list (zip_main_drag.cpp): extracts them into a new
  // private folder through the session and returns what the drag offers (their files'
  // addresses), or null when nothing was extracted. StartDragOut runs the drag with it.
  std::unique_ptr<QMimeData> DragOutData();
  void StartDragOut();
  // The archives opened last, newest first, as the File menu lists them.
  std::vector<std::string> RecentArchives() const;

  // --- State ---
  bool IsArchiveShown() const { return FOpen; }
  bool CanEditArchive() const { return FCanEdit; }
  int ListViewStyle() const { return FListView_Index; }
  int32_t SelectedCount() const { return FSelCount; }
  const browser::TFolderTree& FolderTree() const { return FTree; }
  const browser::TListSortState& SortState() const { return FSortState; }
  const TFolderListModel& ListModel() const { return *FListModel; }
  // The tree's selected node, or browser::kNoNode.
  int32_t SelectedNode() const;
  void SelectNode(int32_t node);
  // The list rows that are selected, in list order.
  std::vector<std::size_t> SelectedRows() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  QMenu* createPopupMenu() override;

 private:
  // Construction.
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void CreateCentralArea();
  void CreateListViews();
  void BuildLanguageMenu();
  void BuildCodePageMenu();
  void HideEmptyMenus();
  void BuildOpenDialogFilter();
  void FitFolderPaneTitle();
  // The name column: what the other columns leave of the list's width, at least a useful width.
  void FitNameColumn();
  void PlaceOnScreen();

  // First show: clear the working folder, open the argument, details view.
  void FirstShow();
  // Whether a first command-line argument is meant as an archive to open: not empty, not a
  // hand-off code, and not a language code (unless a file of that name exists).
  bool NamesAnArchiveToOpen(const std::string& argument) const;

  // Browser helpers.
  // Opens FileName through the session and shows it in the root folder; false when it did not open.
  bool OpenAndShow(const std::string& FileName);
  void ClearArchiveView();
  void FillTreeWidget();
  void RefreshListFor(int32_t node);
  void ShowArchivePanels();
  void ShowSelectionPanels();
  void ApplyPreviewDecision();
  void ShowPreviewOf(int32_t entry);
  // Draws previewPicture_ (or white) at the preview's size.
  void RenderPreview();
  void SetPreviewVisible(bool visible);
  void ShowSortMarks();
  void ReloadKeepingFolder();
  // Fills the list of a folder, sorted, narrowed by the search field when it holds a pattern.
  void FillListFor(browser::TFolderList& list, browser::EntryList entries, int32_t node);
  // A directory row of the whole-archive search: shows that folder. False for other rows.
  bool EnterMatchedFolder();

  // The further commands' menu items, keys and toolbar menu (zip_main_features.cpp).
  void CreateFeatureCommands();
  void CreateDragOut();
  void UpdateFeatureCommands();
  void RememberRecentArchive(const std::string& name);
  void BuildRecentMenu();
  // "x.zip - Velmor" while an archive is shown, the program's name otherwise.
  void ShowWindowTitle();

  // The extraction commands, their menu and toolbar items and the list's pop-up menu.
  void CreateExtractCommands();
  // pmItem's enabled rules, applied when it opens.
  void UpdateItemMenu();

  // The writing commands, their menu and toolbar items, keys, dropped files.
  void CreateWriteCommands();
  void RunNewArchiveDialog(TZip_Addcompression_Form& dialog);
  void RunAddDialog(TZip_Addcompression_Form& dialog);
  // Lets go of the shown archive's rows before a write replaces its entries.
  void ForgetArchiveView();
  // Shows the archive the session holds after a write (in the remembered folder), or nothing.
  void ShowArchiveAfterWrite(const std::vector<std::string>& rememberedFolder);

  app::Tzip_dm& session_;
  const std::vector<std::string> arguments_;
  std::unique_ptr<TFileIcons> icons_;

  // Browser state.
  browser::TFolderTree FTree;
  browser::TListSortState FSortState;
  std::vector<QTreeWidgetItem*> nodeItems_;  // tree items by node index (owned by the tree)
  int32_t FSelCount = 0;
  int64_t selectedBytes_ = 0;
  bool FOpen = false;
  bool FCanEdit = false;
  int FListView_Index = lvsDetails;
  int FLeftPanelWidth = 185;
  std::vector<std::string> FLangList;
  std::string openDialogFilter_;
  // The shown folder's (or, while searching it, the whole archive's) rows as sorted, which
  // each keystroke of the search field narrows.
  browser::TSortedRows sortedRows_;
  bool firstShowDone_ = false;
  QImage previewPicture_;  // the picture the preview shows, unscaled (null: white)
  bool closeWithoutQuestion_ = false;

  // Widgets and actions; all are children of the window, which frees them.
  TFolderListModel* FListModel = nullptr;
  QItemSelectionModel* listSelection_ = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* tbtnView = nullptr;
  QWidget* left_Panel = nullptr;
  QFrame* Panel3 = nullptr;
  QLabel* lblFolderTitle = nullptr;
  QToolButton* btnFolderClose = nullptr;
  QTreeWidget* zip_TreeView = nullptr;
  QLabel* imgPreview = nullptr;
  QSplitter* Splitter1 = nullptr;
  QSplitter* Splitter2 = nullptr;
  QStackedWidget* listStack_ = nullptr;
  QTreeView* zip_ListView = nullptr;     // details
  QListView* zip_ListViewIcons = nullptr;  // icons and list
  QLabel* statusPanels_[3] = {nullptr, nullptr, nullptr};
  TListFilterBar* filterBar_ = nullptr;

  QMenu* mnuFile = nullptr;
  QMenu* mnuEdit = nullptr;
  QMenu* mnuSettings = nullptr;
  QMenu* mnuLanguage = nullptr;
  QMenu* mnuCodePage = nullptr;
  QMenu* mnuHelpMenu = nullptr;
  QMenu* pmView = nullptr;
  QActionGroup* languageGroup_ = nullptr;
  QActionGroup* codePageGroup_ = nullptr;
  QActionGroup* viewGroup_ = nullptr;

  QAction* mnuNew = nullptr;
  QAction* mnuOpen = nullptr;
  QAction* mnuClose = nullptr;
  QAction* mnuSendMail = nullptr;
  QAction* mnuExit = nullptr;
  QAction* mnuExtract = nullptr;
  QAction* mnuAdd = nullptr;
  QAction* mnuCopy = nullptr;
  QAction* mnuPaste = nullptr;
  QAction* mnuOptions = nullptr;
  QAction* mnuLangAuto = nullptr;
  QAction* mnuToolbar = nullptr;
  QAction* mnuStatusBar = nullptr;
  QAction* mnuHelp = nullptr;
  QAction* mnuAbout = nullptr;
  QAction* tbtnExtract = nullptr;
  QAction* tbtnNewAdd = nullptr;
  QAction* tbtnOpen = nullptr;
  QAction* tbtnFileAdd = nullptr;
  QAction* tbtnFolder = nullptr;
  QAction* tbtnExit = nullptr;
  QAction* mnuViewIcons = nullptr;
  QAction* mnuViewList = nullptr;
  QAction* mnuViewDetails = nullptr;
  // The list's pop-up menu.
  QMenu* pmItem = nullptr;
  QAction* pmItemOpen = nullptr;
  QAction* pmItemExtract = nullptr;
  QAction* pmItemDelete = nullptr;
  // The further commands.
  QMenu* mnuRecent = nullptr;
  QMenu* pmExtract = nullptr;
  QAction* mnuRecentClear = nullptr;
  QAction* mnuFind = nullptr;
  QAction* mnuParent = nullptr;
  QAction* mnuReload = nullptr;
  QAction* mnuTest = nullptr;
  QAction* mnuProperties = nullptr;
  QAction* mnuDelete = nullptr;
  QAction* mnuOpenEntry = nullptr;
  QAction* mnuExtractDialog = nullptr;
  QAction* mnuExtractHere = nullptr;
  QAction* mnuSmartExtract = nullptr;
};

}  // namespace velmor::forms
