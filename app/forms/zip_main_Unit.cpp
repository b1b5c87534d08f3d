// The main window's construction and layout: menus, toolbar, status bar, folder pane, list.
#include "app/forms/zip_main_Unit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "app/forms/app_message_box.h"
#include "app/forms/file_icons.h"
#include "app/forms/folder_list_model.h"
#include "app/forms/form_translation.h"
#include "app/forms/list_filter_bar.h"
#include "app/forms/qt_catalogue.h"
#include "app/forms/toolbar_icons.h"
#include "app/session/zip_dm_unit.h"

namespace velmor::forms {

namespace {

// The window's starting size. PlaceOnScreen centres the window on it, and CreateCentralArea splits
// kClientWidth between the folder pane and the list.
constexpr int kClientWidth = 924;
constexpr int kClientHeight = 649;
// The floor passed to setMinimumSize. The status bar's two fixed panels take 185 + 220 = 405
// pixels of it, and the middle panel stretches into the rest.
constexpr int kMinimumWidth = 800;
constexpr int kMinimumHeight = 400;
// The middle one (500) stretches instead, so that the window can narrow to its minimum.
constexpr int kStatusPanelWidths[3] = {185, 500, 220};
constexpr int kTreeIndent = 19;
// The name column's least width: room for an icon and a dozen characters.
constexpr int kMinimumNameColumnWidth = 200;
// Every toolbar button gets this minimum size, so buttons with short and long captions line up.
// The 54×40 picture leaves room for the caption under it.
constexpr QSize kToolButtonSize(67, 70);
constexpr QSize kToolbarPictureSize(54, 40);

// Creates an action owned by owner. Its caption is UTF-8 source text, and objectName gives the
// action a fixed name that does not depend on its caption.
QAction* NewAction(QObject* owner, const char* objectName, const char* korean) {
  auto* action = new QAction(QString::fromUtf8(korean), owner);  // owned by owner
  action->setObjectName(QString::fromLatin1(objectName));
  return action;
}

// Works like NewAction, but for menus. Passing mnuSettings as owner makes the language and
// code-page submenus children of that menu.
QMenu* NewMenu(QWidget* owner, const char* objectName, const char* korean) {
  auto* menu = new QMenu(QString::fromUtf8(korean), owner);  // owned by owner
  menu->setObjectName(QString::fromLatin1(objectName));
  return menu;
}

}  // namespace

// Steps through the cycle lvsIcons → lvsList → lvsDetails → lvsIcons. Any other value, for example
// 7, also returns lvsIcons, so the button always lands on a valid style.
int NextListViewStyle(int current) {
  switch (current) {
    case lvsIcons: return lvsList;
    case lvsList: return lvsDetails;
    default: return lvsIcons;
  }
}

// The order of the build steps matters. CreateMenus places the actions that CreateActions made,
// and CreateToolBar attaches pmView, which CreateMenus makes. FitFolderPaneTitle reads the header
// of the details view built in CreateCentralArea. HideEmptyMenus runs after every Create*Commands
// step, so it sees each action's final visibility.
Tzip_main_Form::Tzip_main_Form(app::Tzip_dm& session, std::vector<std::string> arguments, QWidget* parent)
    : QMainWindow(parent), session_(session), arguments_(std::move(arguments)), icons_(std::make_unique<TFileIcons>()) {
  setObjectName(QStringLiteral("zip_main_Form"));
  setWindowTitle(QString::fromLatin1(kApplicationTitle));
  KeepUntranslated(this);  // the caption is the program's name in every language
  // Qt's own texts (message box buttons, file dialogs) follow the interface language.
  UseQtCatalogue(session_.Language());

  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateCentralArea();
  CreateStatusBar();
  CreateExtractCommands();
  CreateWriteCommands();
  CreateFeatureCommands();

  TranslateComponent(this);
  BuildLanguageMenu();
  BuildCodePageMenu();
  HideEmptyMenus();
  FitFolderPaneTitle();
  BuildOpenDialogFilter();
  PlaceOnScreen();
  SetListViewStyle(lvsDetails);
}

Tzip_main_Form::~Tzip_main_Form() {
  // The list refers to the session's entries; let go of them before the session does.
  FListModel->Clear();
}

// Creates every menu and toolbar action before CreateMenus and CreateToolBar place them, then
// connects the ones whose handlers belong to the window.
void Tzip_main_Form::CreateActions() {
  mnuNew = NewAction(this, "mnuNew", "새로압축하기(&N)");
  mnuOpen = NewAction(this, "mnuOpen", "압축열기(&O)");
  mnuClose = NewAction(this, "mnuClose", "압축닫기(&C)");
  mnuSendMail = NewAction(this, "mnuSendMail", "메일보내기(&S)");
  mnuExit = NewAction(this, "mnuExit", "프로그램 종료(&X)");
  mnuExtract = NewAction(this, "mnuExtract", "압축풀기(&X)");
  mnuAdd = NewAction(this, "mnuAdd", "압축추가(&A)");
  mnuCopy = NewAction(this, "mnuCopy", "복사(&C)");
  mnuPaste = NewAction(this, "mnuPaste", "붙여넣기(&P)");
  mnuOptions = NewAction(this, "mnuOptions", "환경설정(&P)");
  mnuLangAuto = NewAction(this, "mnuLangAuto", "시스템의 기본 언어(&A)");
  mnuToolbar = NewAction(this, "mnuToolbar", "도구모음(&T)");
  mnuStatusBar = NewAction(this, "mnuStatusBar", "상태표시줄(&S)");
  mnuHelp = NewAction(this, "mnuHelp", "도움말");
  mnuAbout = NewAction(this, "mnuAbout", "&About");

  // The toolbar actions are separate from the menu actions with the same meaning. For example,
  // both tbtnOpen and mnuOpen run OpenArchiveCommand, but each keeps its own caption and icon.
  tbtnExtract = NewAction(this, "tbtnExtract", "압축풀기");
  tbtnNewAdd = NewAction(this, "tbtnNewAdd", "새로압축");
  tbtnOpen = NewAction(this, "tbtnOpen", "압축열기");
  tbtnFileAdd = NewAction(this, "tbtnFileAdd", "파일추가");
  tbtnFolder = NewAction(this, "tbtnFolder", "폴더");
  tbtnExit = NewAction(this, "tbtnExit", "끝내기");
  tbtnExtract->setIcon(ToolbarIcon(TToolbarPicture::Extract));
  tbtnNewAdd->setIcon(ToolbarIcon(TToolbarPicture::NewAdd));
  tbtnOpen->setIcon(ToolbarIcon(TToolbarPicture::Open));
  tbtnFileAdd->setIcon(ToolbarIcon(TToolbarPicture::FileAdd));
  tbtnFolder->setIcon(ToolbarIcon(TToolbarPicture::Folder));
  tbtnExit->setIcon(ToolbarIcon(TToolbarPicture::Exit));

  mnuViewIcons = NewAction(this, "mnuViewIcons", "아이콘");
  mnuViewList = NewAction(this, "mnuViewList", "간단히");
  mnuViewDetails = NewAction(this, "mnuViewDetails", "자세히");
  // QActionGroup is exclusive by default, so checking one view style unchecks the other two.
  viewGroup_ = new QActionGroup(this);
  for (QAction* action : {mnuViewIcons, mnuViewList, mnuViewDetails}) {
    action->setCheckable(true);
    viewGroup_->addAction(action);
  }

  // Commands that arrive with later work stay hidden until they do something.
  for (QAction* later : {mnuSendMail, mnuCopy, mnuPaste}) {
    later->setVisible(false);
  }

  // Both start checked to match the toolbar and status bar, which are visible at first. The
  // toggled handlers below then show or hide them with each new state.
  mnuToolbar->setCheckable(true);
  mnuToolbar->setChecked(true);
  mnuStatusBar->setCheckable(true);
  mnuStatusBar->setChecked(true);
  // With the application-wide context, F1 also works while another window of the program has
  // focus.
  mnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
  mnuHelp->setShortcutContext(Qt::ApplicationShortcut);

  connect(mnuOpen, &QAction::triggered, this, &Tzip_main_Form::OpenArchiveCommand);
  connect(tbtnOpen, &QAction::triggered, this, &Tzip_main_Form::OpenArchiveCommand);
  connect(mnuClose, &QAction::triggered, this, &Tzip_main_Form::CloseArchiveCommand);
  // The menu's exit goes through close(), so closeEvent asks the question. The toolbar's exit uses
  // ExitWithoutQuestion instead.
  connect(mnuExit, &QAction::triggered, this, &QWidget::close);
  connect(tbtnExit, &QAction::triggered, this, &Tzip_main_Form::ExitWithoutQuestion);
  connect(mnuHelp, &QAction::triggered, this, &Tzip_main_Form::HelpCommand);
  connect(mnuOptions, &QAction::triggered, this, &Tzip_main_Form::OptionsCommand);
  connect(mnuAbout, &QAction::triggered, this, &Tzip_main_Form::AboutCommand);
  connect(tbtnFolder, &QAction::triggered, this, &Tzip_main_Form::ToggleFolderPane);
  connect(mnuToolbar, &QAction::toggled, this, [this](bool on) { ToolBar1->setVisible(on); });
  connect(mnuStatusBar, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
  connect(mnuViewIcons, &QAction::triggered, this, [this] { SetListViewStyle(lvsIcons); });
  connect(mnuViewList, &QAction::triggered, this, [this] { SetListViewStyle(lvsList); });
  connect(mnuViewDetails, &QAction::triggered, this, [this] { SetListViewStyle(lvsDetails); });
}

// menuBar() belongs to QMainWindow. Naming it lets it be found by object name like the other
// widgets.
void Tzip_main_Form::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));

  mnuFile = NewMenu(this, "mnuFile", "파일(&F)");
  mnuFile->addAction(mnuNew);
  mnuFile->addAction(mnuOpen);
  mnuFile->addSeparator();
  mnuFile->addAction(mnuClose);
  mnuFile->addSeparator();
  mnuFile->addAction(mnuSendMail);
  mnuFile->addSeparator();
  mnuFile->addAction(mnuExit);

  mnuEdit = NewMenu(this, "mnuEdit", "편집(&E)");
  mnuEdit->addAction(mnuExtract);
  mnuEdit->addAction(mnuAdd);
  mnuEdit->addSeparator();
  mnuEdit->addAction(mnuCopy);
  mnuEdit->addAction(mnuPaste);

  mnuSettings = NewMenu(this, "mnuSettings", "설정(&O)");
  mnuSettings->addAction(mnuOptions);
  // The language and code-page submenus stay empty here. BuildLanguageMenu and BuildCodePageMenu
  // fill them after TranslateComponent has run.
  mnuLanguage = NewMenu(mnuSettings, "mnuLanguage", "언어(&L)");
  mnuSettings->addMenu(mnuLanguage);
  mnuCodePage = NewMenu(mnuSettings, "mnuCodePage", "코드 페이지(&C)");
  mnuSettings->addMenu(mnuCodePage);
  mnuSettings->addSeparator();
  mnuSettings->addAction(mnuToolbar);
  mnuSettings->addAction(mnuStatusBar);

  mnuHelpMenu = NewMenu(this, "mnuHelpMenu", "도움말(&H)");
  mnuHelpMenu->addAction(mnuHelp);
  mnuHelpMenu->addAction(mnuAbout);

  for (QMenu* menu : {mnuFile, mnuEdit, mnuSettings, mnuHelpMenu}) bar->addMenu(menu);

  // pmView is never added to the menu bar. It serves only as the drop-down of the toolbar's view
  // button.
  pmView = NewMenu(this, "pmView", "보기");
  pmView->addAction(mnuViewIcons);
  pmView->addAction(mnuViewList);
  pmView->addAction(mnuViewDetails);
}

void Tzip_main_Form::CreateToolBar() {
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  // The toolbar can be neither moved nor floated, and createPopupMenu returns null. That leaves
  // mnuToolbar as the only way to hide it.
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ToolBar1->setIconSize(kToolbarPictureSize);
  addToolBar(Qt::TopToolBarArea, ToolBar1);

  ToolBar1->addAction(tbtnExtract);
  ToolBar1->addAction(tbtnNewAdd);
  ToolBar1->addAction(tbtnOpen);
  ToolBar1->addAction(tbtnFileAdd);
  ToolBar1->addSeparator();
  ToolBar1->addAction(tbtnFolder);

  // "보기" steps through the view styles; its arrow opens the view menu.
  tbtnView = new QToolButton(ToolBar1);
  tbtnView->setObjectName(QStringLiteral("tbtnView"));
  tbtnView->setText(QStringLiteral("보기"));
  tbtnView->setIcon(ToolbarIcon(TToolbarPicture::View));
  tbtnView->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  tbtnView->setIconSize(kToolbarPictureSize);
  tbtnView->setMenu(pmView);
  // The button is split in two. Clicking its body emits clicked, which runs NextViewStyle, and
  // only its arrow opens pmView.
  tbtnView->setPopupMode(QToolButton::MenuButtonPopup);
  tbtnView->setAutoRaise(true);
  connect(tbtnView, &QToolButton::clicked, this, &Tzip_main_Form::NextViewStyle);
  // Added as a widget because the split menu button needs a QToolButton of its own. Adding it here
  // puts it between tbtnFolder and the exit action added next.
  ToolBar1->addWidget(tbtnView);

  ToolBar1->addAction(tbtnExit);

  // Separators are skipped because they have no button. For tbtnView's widget action,
  // widgetForAction returns the QToolButton itself, so it gets the same minimum size.
  for (QAction* action : ToolBar1->actions()) {
    if (action->isSeparator()) continue;
    if (QWidget* button = ToolBar1->widgetForAction(action)) button->setMinimumSize(kToolButtonSize);
  }
}

void Tzip_main_Form::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  // The three labels are kept in statusPanels_, and the window writes their text. They are built
  // here and sized below.
  for (int i = 0; i < 3; ++i) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    KeepUntranslated(panel);  // the panels show counts and sizes, composed by the window
    statusPanels_[i] = panel;
  }
  // The middle panel gives way when the window is narrower than the three panels together.
  statusPanels_[0]->setFixedWidth(kStatusPanelWidths[0]);
  // A zero minimum width plus stretch factor 1 lets the middle panel shrink to nothing. At the
  // 800-pixel minimum, the fixed panels take 405 pixels and the middle panel gets whatever the bar
  // has left.
  statusPanels_[1]->setMinimumWidth(0);
  statusPanels_[2]->setFixedWidth(kStatusPanelWidths[2]);
  statusPanels_[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bar->addWidget(statusPanels_[0]);
  bar->addWidget(statusPanels_[1], 1);
  bar->addWidget(statusPanels_[2]);
}

void Tzip_main_Form::CreateCentralArea() {
  Splitter2 = new QSplitter(Qt::Horizontal, this);
  Splitter2->setObjectName(QStringLiteral("Splitter2"));
  // Collapsible, so that dragging the divider fully left reaches position 0. The splitterMoved
  // handler below turns that position into hiding the folder pane.
  Splitter2->setChildrenCollapsible(true);

  // The folder pane: title bar with its close button, the tree, and the preview under it.
  left_Panel = new QWidget(Splitter2);
  left_Panel->setObjectName(QStringLiteral("left_Panel"));
  auto* paneLayout = new QVBoxLayout(left_Panel);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  paneLayout->setSpacing(0);

  Panel3 = new QFrame(left_Panel);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  auto* titleLayout = new QHBoxLayout(Panel3);
  titleLayout->setContentsMargins(0, 0, 0, 0);
  titleLayout->setSpacing(0);
  lblFolderTitle = new QLabel(QStringLiteral(" 폴더"), Panel3);
  lblFolderTitle->setObjectName(QStringLiteral("lblFolderTitle"));
  btnFolderClose = new QToolButton(Panel3);
  btnFolderClose->setObjectName(QStringLiteral("btnFolderClose"));
  btnFolderClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  btnFolderClose->setAutoRaise(true);
  btnFolderClose->setToolTip(QStringLiteral("닫기"));
  // The close button only hides left_Panel; nothing is destroyed, so the pane can be shown again
  // as it was.
  connect(btnFolderClose, &QToolButton::clicked, left_Panel, &QWidget::hide);
  titleLayout->addWidget(lblFolderTitle, 1);
  titleLayout->addWidget(btnFolderClose);
  paneLayout->addWidget(Panel3);

  Splitter1 = new QSplitter(Qt::Vertical, left_Panel);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  // The tree and preview cannot be collapsed, so the preview never drops below its 60-pixel
  // minimum height.
  Splitter1->setChildrenCollapsible(false);
  zip_TreeView = new QTreeWidget(Splitter1);
  zip_TreeView->setObjectName(QStringLiteral("zip_TreeView"));
  zip_TreeView->setHeaderHidden(true);
  zip_TreeView->setColumnCount(1);
  zip_TreeView->setIndentation(kTreeIndent);
  zip_TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  zip_TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  zip_TreeView->setUniformRowHeights(true);
  KeepUntranslated(zip_TreeView);  // folder names are data
  // Each change of the current tree item refills the list from that node, by way of
  // zip_TreeViewChange.
  connect(zip_TreeView, &QTreeWidget::currentItemChanged, this, [this] { zip_TreeViewChange(); });

  imgPreview = new QLabel(Splitter1);
  imgPreview->setObjectName(QStringLiteral("imgPreview"));
  imgPreview->setAlignment(Qt::AlignCenter);
  // With the Ignored size policy, the shown picture cannot dictate the label's size. The splitter
  // alone sizes the label, and the Resize filter redraws the picture to fit it.
  imgPreview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  imgPreview->setMinimumHeight(60);
  imgPreview->installEventFilter(this);  // redrawn at each new size
  KeepUntranslated(imgPreview);
  Splitter1->addWidget(zip_TreeView);
  Splitter1->addWidget(imgPreview);
  // Extra height goes to the tree. The 400/150 split is a ratio, which QSplitter scales to the
  // real height.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({400, 150});
  paneLayout->addWidget(Splitter1, 1);

  // Must run after Splitter2 exists, because listStack_ is first parented to it. Must run before
  // listArea is built, because listLayout takes listStack_ just below.
  CreateListViews();

  // The search field sits above the list, hidden until asked for.
  auto* listArea = new QWidget(Splitter2);
  listArea->setObjectName(QStringLiteral("listArea"));
  auto* listLayout = new QVBoxLayout(listArea);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(0);
  filterBar_ = new TListFilterBar(listArea);
  listLayout->addWidget(filterBar_);
  listLayout->addWidget(listStack_, 1);

  Splitter2->addWidget(left_Panel);
  Splitter2->addWidget(listArea);
  Splitter2->setStretchFactor(0, 0);
  Splitter2->setStretchFactor(1, 1);
  // The folder pane starts at FLeftPanelWidth (185), and the list gets the rest of the client
  // width: 924 − 185 = 739.
  Splitter2->setSizes({FLeftPanelWidth, kClientWidth - FLeftPanelWidth});
  // Dragging to position 0 collapses the pane and hides it, and FLeftPanelWidth keeps the last
  // open width. Any other position becomes the remembered width.
  connect(Splitter2, &QSplitter::splitterMoved, this, [this](int pos, int) {
    if (pos <= 0) {
      left_Panel->hide();
    } else {
      FLeftPanelWidth = pos;
    }
  });
  setCentralWidget(Splitter2);
}

void Tzip_main_Form::CreateListViews() {
  listStack_ = new QStackedWidget(Splitter2);
  listStack_->setObjectName(QStringLiteral("listStack"));
  // One model and one selection model serve both views. Switching the view style therefore keeps
  // the same rows and the same selection.
  FListModel = new TFolderListModel(*icons_, this);
  listSelection_ = new QItemSelectionModel(FListModel, this);

  // Details: every column, sortable by its header.
  zip_ListView = new QTreeView(listStack_);
  zip_ListView->setObjectName(QStringLiteral("zip_ListView"));
  zip_ListView->setModel(FListModel);
  zip_ListView->setSelectionModel(listSelection_);
  zip_ListView->setRootIsDecorated(false);
  zip_ListView->setItemsExpandable(false);
  zip_ListView->setUniformRowHeights(true);
  zip_ListView->setAllColumnsShowFocus(true);
  zip_ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  zip_ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  zip_ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The view does no sorting of its own. Header clicks go to zip_ListViewColumnClick, which orders
  // the rows itself.
  zip_ListView->setSortingEnabled(false);
  QHeaderView* header = zip_ListView->header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setMinimumSectionSize(40);
  // The array holds one starting width per column. The loop skips column 0 because FitNameColumn
  // sizes the name column from whatever the other columns leave.
  const int widths[browser::kColumnCount] = {0, 120, 120, 60, 70, 100, 100};
  for (int column = 1; column < browser::kColumnCount; ++column) header->resizeSection(column, widths[column]);
  connect(header, &QHeaderView::sectionClicked, this, &Tzip_main_Form::zip_ListViewColumnClick);
  // The name column takes the room the other columns leave, but never less than a useful
  // width; names that still do not fit lose their middle, keeping the start and the extension.
  zip_ListView->setTextElideMode(Qt::ElideMiddle);
  // The viewport is watched for resizes, so FitNameColumn runs again whenever the list's visible
  // width changes.
  zip_ListView->viewport()->installEventFilter(this);
  // Resizes of column 0 are left out; otherwise FitNameColumn's own resizeSection(0, …) would
  // trigger this handler again.
  connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int) {
    if (column != 0) FitNameColumn();
  });

  // Icons and list: the names only.
  zip_ListViewIcons = new QListView(listStack_);
  zip_ListViewIcons->setObjectName(QStringLiteral("zip_ListViewIcons"));
  zip_ListViewIcons->setModel(FListModel);
  zip_ListViewIcons->setSelectionModel(listSelection_);
  zip_ListViewIcons->setSelectionMode(QAbstractItemView::ExtendedSelection);
  zip_ListViewIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
  zip_ListViewIcons->setMovement(QListView::Static);
  // Adjust lays the items out again whenever the view changes size.
  zip_ListViewIcons->setResizeMode(QListView::Adjust);
  // Each name is measured on its own (equal sizes would take the first row's, "..", for all),
  // laid out in batches so that a long list stays responsive.
  zip_ListViewIcons->setUniformItemSizes(false);
  zip_ListViewIcons->setLayoutMode(QListView::Batched);
  zip_ListViewIcons->setTextElideMode(Qt::ElideMiddle);

  listStack_->addWidget(zip_ListView);
  listStack_->addWidget(zip_ListViewIcons);

  // Both views get the Enter-key filter and the same double-click handler, so activating a row
  // works in every view style.
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(zip_ListView),
                                  static_cast<QAbstractItemView*>(zip_ListViewIcons)}) {
    view->installEventFilter(this);
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { ActivateListRow(); });
  }
  // Because the selection model is shared, a change made in either view reaches
  // zip_ListViewSelectItem once.
  connect(listSelection_, &QItemSelectionModel::selectionChanged, this, [this] { zip_ListViewSelectItem(); });
}

// A menu whose actions are all hidden or are separators loses its place in the menu bar. A submenu
// counts as visible through its menuAction, so Settings stays. The check runs once, after every
// command is created.
void Tzip_main_Form::HideEmptyMenus() {
  for (QMenu* menu : {mnuFile, mnuEdit, mnuSettings, mnuHelpMenu}) {
    bool anyVisible = false;
    for (QAction* action : menu->actions()) anyVisible = anyVisible || (action->isVisible() && !action->isSeparator());
    menu->menuAction()->setVisible(anyVisible);
  }
}

void Tzip_main_Form::FitFolderPaneTitle() {
  // The pane's title bar is as tall as the list's column header, its close button square.
  const int height = std::max(zip_ListView->header()->sizeHint().height(), 16);
  Panel3->setFixedHeight(height);
  btnFolderClose->setFixedSize(height, height);
}

// Centres the 924×649 window in the primary screen's available area. On a 1920×1040 area at the
// origin, it moves to (498, 195), since (1040 − 649) / 2 = 195.5 is truncated to 195. Without a
// primary screen, the window keeps its default placement.
void Tzip_main_Form::PlaceOnScreen() {
  resize(kClientWidth, kClientHeight);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    move(available.left() + (available.width() - kClientWidth) / 2,
         available.top() + (available.height() - kClientHeight) / 2);
  }
}

QMenu* Tzip_main_Form::createPopupMenu() {
  // The toolbar and status bar are switched from the settings menu only.
  return nullptr;
}

// FirstShow runs only once for the window. firstShowDone_ is set before the deferred call, so
// later show events return early.
void Tzip_main_Form::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (firstShowDone_) return;
  firstShowDone_ = true;
  // After the window is on the screen, so that a password question has it as its owner.
  QTimer::singleShot(0, this, &Tzip_main_Form::FirstShow);
}

// Closes without asking when closeWithoutQuestion_ is set or the window is not visible. Otherwise
// only a Yes answer lets the window close; any other answer ignores the event and keeps it open.
void Tzip_main_Form::closeEvent(QCloseEvent* event) {
  if (closeWithoutQuestion_ || !isVisible()) {
    event->accept();
    return;
  }
  if (AppMessageBox(this, TrText("정말로 종료하시겠습니까?")) == QMessageBox::Yes) {
    event->accept();
  } else {
    event->ignore();
  }
}

void Tzip_main_Form::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  switch (event->type()) {
    case QEvent::LanguageChange:
      // Texts composed by the window: the status panels and the open dialog's filter.
      ShowArchivePanels();
      ShowSelectionPanels();
      BuildOpenDialogFilter();
      break;
    // A style or font change can change the header's height, so the title bar is fitted again.
    // Panel3 is null until CreateCentralArea has built it.
    case QEvent::StyleChange:
    case QEvent::FontChange:
      if (Panel3) FitFolderPaneTitle();
      break;
    default:
      break;
  }
}

// Gives column 0 the viewport's width minus every other column, but never less than 200. With the
// starting widths 120+120+60+70+100+100 = 570, a 900-pixel viewport gives 330. A 700-pixel
// viewport would give 130, so the column is set to 200 and the view scrolls.
void Tzip_main_Form::FitNameColumn() {
  QHeaderView* header = zip_ListView->header();
  int others = 0;
  for (int column = 1; column < header->count(); ++column) others += header->sectionSize(column);
  const int room = zip_ListView->viewport()->width() - others;
  header->resizeSection(0, std::max(kMinimumNameColumnWidth, room));
}

bool Tzip_main_Form::eventFilter(QObject* watched, QEvent* event) {
  // zip_ListView is tested for null because imgPreview installs this filter before CreateListViews
  // creates the list. An early resize of the preview passes through this line too.
  if (event->type() == QEvent::Resize && zip_ListView && watched == zip_ListView->viewport()) {
    FitNameColumn();
    // Returns false so the viewport still handles its own resize.
    return false;
  }
  // Each new size of the label redraws previewPicture_ to fit, since the label never sizes itself
  // to the picture.
  if (watched == imgPreview && event->type() == QEvent::Resize) {
    RenderPreview();
    return false;
  }
  if (event->type() == QEvent::KeyPress && (watched == zip_ListView || watched == zip_ListViewIcons)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      ActivateListRow();
      // Consumes the key, so the view does not also act on Return or Enter.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace velmor::forms
