/*
 * Builds a file picker that browses folders on disk and, through the session, folders inside
 * readable archives. It turns the chosen items into lines for the caller's add list. Disk folders
 * reach both views through files_, wrapped by the thumbnail model, with selection_; entering an
 * archive swaps both views to archiveModel_ and archiveSelection_, and LeaveArchive swaps them
 * back. ShowFolder and ShowArchiveFolder set shownFolder_ and then call ShownFolderChanged, which
 * brings the tree, the location list and the buttons in line. Choosing goes through Button1Click,
 * where archive entries are first extracted into a private temporary folder that
 * TakeExtractedFolder hands over.
 */
#include "app/forms/Zip_NewAdd_Unit.h"

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>
#include <set>

#include "app/browser/cell_text.h"
#include "app/dialog_logic/add_list_model.h"
#include "app/forms/app_message_box.h"
#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/file_icons.h"
#include "app/forms/form_translation.h"
#include "app/forms/picker_archive_list.h"
#include "app/forms/thumbnail_model.h"
#include "app/session/picker_archive.h"
#include "app/session/zip_dm_unit.h"
#include "common/private_folder.h"

namespace velmor::forms {

namespace {

constexpr int kTreeIndent = 19;

// One entry per view-menu item. The array position is the view number SetView takes and the
// position of the matching action in viewGroup_.
struct TPickerViewItem {
  const char* ObjectName;
  const char* Caption;  // Korean message id
  int Thumbnail;        // side of the thumbnails; 0 for the list and details views
};
// Order matters: SetView indexes this array and viewGroup_'s actions by the same number.
constexpr TPickerViewItem kPickerViews[] = {
    {"mnuExtraLargeIcons", "아주 큰 아이콘", 200}, {"mnuLargeIcons", "큰 아이콘", 150},
    {"mnuMediumIcons", "보통 아이콘", 70},         {"mnuSmallIcons", "작은 아이콘", 30},
    {"mnuViewList", "간단히", 0},                  {"mnuViewDetails", "자세히", 0},
};

// The file system models look up no icons of their own: the picker shows icons by name.
class TNoFileIcons : public QAbstractFileIconProvider {
 public:
  // Both overloads return a null icon, so neither file model asks the platform for icons.
  QIcon icon(IconType) const override { return {}; }
  QIcon icon(const QFileInfo&) const override { return {}; }
};

TNoFileIcons& NoFileIcons() {
  // A single static instance outlives every model that points at it, since setIconProvider does
  // not take ownership.
  static TNoFileIcons provider;
  return provider;
}

// Right clicks in the tree do not move its selection.
class TIgnoreRightPress : public QObject {
 public:
  using QObject::QObject;
  // Consumes right-button presses and double-clicks by returning true, so the tree never sees
  // them. Other buttons and all other events pass through.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
  }
};

// The desktop folder the desktop names (XDG), or empty when there is none on disk.
QString DesktopFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // Empty when the platform reports no desktop or the folder is missing; FillLocations then leaves
  // the desktop place out.
  return !desktop.isEmpty() && QDir(desktop).exists() ? desktop : QString();
}

// The folder the picker showed last in this run: it opens there again.
QString& LastShownFolder() {
  // Function-local static shared by every picker in the process; ShowFolder and ShowArchiveFolder
  // update it.
  static QString folder;
  return folder;
}

// The folder a new picker opens at: where the last one was as the settings keep it (also
// from an earlier run), else where the last one of this run was, else the desktop, else home.
// A folder that is gone is passed over.
QString StartFolder(const settings::SettingsStore* settings) {
  if (settings) {
    const QString kept = QString::fromStdString(settings->PickerFolder());
    // Example: a stored "/data/in" that still exists is used, cleaned. A relative or removed
    // folder falls through to this run's last folder, then the desktop, then home.
    if (QDir::isAbsolutePath(kept) && QFileInfo(kept).isDir()) return QDir::cleanPath(kept);
  }
  if (!LastShownFolder().isEmpty() && QDir(LastShownFolder()).exists()) return LastShownFolder();
  const QString desktop = DesktopFolder();
  return desktop.isEmpty() ? QDir::homePath() : desktop;
}

// A path typed into the name field: absolute, from home ("~/..."), or relative to the shown
// folder; one pair of surrounding quotes is dropped.
QString TypedPath(QString typed, const QString& shownFolder) {
  typed = typed.trimmed();
  // Strips quotes only when they are the sole two quote characters. Example: `"/tmp/a b"` becomes
  // /tmp/a b, while `"a"b"` keeps its quotes because it has three.
  if (typed.size() >= 2 && typed.startsWith(u'"') && typed.endsWith(u'"') && typed.count(u'"') == 2) {
    typed = typed.mid(1, typed.size() - 2);
  }
  if (typed == QStringLiteral("~")) return QDir::homePath();
  // "~/x" becomes the home path followed by "/x"; other forms starting with "~" are treated as
  // relative names.
  if (typed.startsWith(QStringLiteral("~/"))) typed = QDir::homePath() + typed.mid(1);
  // Absolute paths are kept and relative ones are joined to the shown folder, then cleanPath folds
  // "..". Example: shown "/a/b" and typed "../c" give "/a/c".
  return QDir::cleanPath(QDir(shownFolder).absoluteFilePath(typed));
}

QToolButton* NewImageButton(QWidget* owner, const char* objectName, const QIcon& icon, const char* tip) {
  auto* button = new QToolButton(owner);  // owned by owner
  button->setObjectName(QString::fromLatin1(objectName));
  button->setIcon(icon);
  button->setAutoRaise(true);
  button->setToolTip(QString::fromUtf8(tip));
  return button;
}

QIcon ThemedIcon(const char* name, QStyle::StandardPixmap fallback, const QStyle* style) {
  const QIcon themed = QIcon::fromTheme(QString::fromLatin1(name));
  return themed.isNull() ? style->standardIcon(fallback) : themed;
}

// Passes an explicit length, because a string_view need not be null-terminated.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The path inside the archive a row of the archive list keeps (raw bytes, as stored).
std::string ArchivePathOf(const QModelIndex& index) {
  // Path and kind are always read from column 0, whichever column the index points at.
  return index.siblingAtColumn(0).data(kPickerPathRole).toByteArray().toStdString();
}

TPickerRowKind ArchiveKindOf(const QModelIndex& index) {
  return static_cast<TPickerRowKind>(index.siblingAtColumn(0).data(kPickerKindRole).toInt());
}

}  // namespace

TZip_NewAdd_Form::TZip_NewAdd_Form(QWidget* parent, app::Tzip_dm* session)
    : QDialog(parent), session_(session), icons_(std::make_unique<TFileIcons>()) {
  setObjectName(QStringLiteral("Zip_NewAdd_Form"));
  setWindowTitle(QStringLiteral("파일추가"));
  // Controls are built before the view menu and SetView, since SetView uses the views and
  // viewGroup_'s actions.
  CreateControls();
  CreateViewMenu();
  TranslateComponent(this);
  resize(720, 480);
  CentreOnMainWindowWhenShown(this);
  SetView(pvMediumIcons);
  // The settings are passed only when a session exists; without one, StartFolder uses this run's
  // folder, the desktop or home.
  ShowFolder(StartFolder(session_ ? &session_->Settings() : nullptr).toStdString());
}

TZip_NewAdd_Form::~TZip_NewAdd_Form() {
  // The folder shown last reaches the file now, so that a later run finds it even if this
  // one does not end well.
  if (session_) session_->Settings().Save();
}

// Hands ownership of the extracted entries' folder to the caller; a second call returns null.
std::unique_ptr<common::TPrivateTempFolder> TZip_NewAdd_Form::TakeExtractedFolder() { return std::move(extracted_); }

void TZip_NewAdd_Form::CreateControls() {
  // The tree of folders.
  folders_ = new QFileSystemModel(this);
  folders_->setIconProvider(&NoFileIcons());
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folders_->setRootPath(QStringLiteral("/"));
  JamShellTree1 = new QTreeView(this);
  JamShellTree1->setObjectName(QStringLiteral("JamShellTree1"));
  JamShellTree1->setModel(folders_);
  // Rooting the view at the parent of "/" makes "/" itself the tree's top item.
  JamShellTree1->setRootIndex(folders_->index(QStringLiteral("/")).parent());
  JamShellTree1->setHeaderHidden(true);
  for (int column = 1; column < folders_->columnCount(); ++column) JamShellTree1->hideColumn(column);
  JamShellTree1->setIndentation(kTreeIndent);
  JamShellTree1->setContextMenuPolicy(Qt::NoContextMenu);
  JamShellTree1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The filter is parented to the tree and is deleted with it.
  JamShellTree1->viewport()->installEventFilter(new TIgnoreRightPress(JamShellTree1));  // owned by the tree
  KeepUntranslated(JamShellTree1);
  connect(JamShellTree1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    // The guard skips the folder that is already shown, so the tree following the list cannot
    // trigger another ShowFolder.
    if (current.isValid() && folders_->filePath(current) != shownFolder_) ShowFolder(folders_->filePath(current).toStdString());
  });

  // The items of the shown folder with the parent-folder item ".." first; hidden ones are left
  // out as the file manager does.
  files_ = new QFileSystemModel(this);
  files_->setIconProvider(&NoFileIcons());
  // NoDot drops "." but keeps "..", which becomes the parent item IsParentItem looks for. Hidden
  // entries are left out because QDir::Hidden is not in the filter.
  files_->setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDot);
  files_->setReadOnly(false);  // a new folder is named in place
  files_->setNameFilters({QStringLiteral("*")});
  // With name-filter disabling off, entries that fail the filter are hidden instead of greyed; "*"
  // lets every name through.
  files_->setNameFilterDisables(false);
  files_->sort(0, Qt::AscendingOrder);  // folders first, then files, by name
  thumbnails_ = new TThumbnailModel(*files_, *icons_, this);
  // One selection model on the thumbnail model serves both views, so switching between list and
  // details keeps the selection.
  selection_ = new QItemSelectionModel(thumbnails_, this);
  connect(files_, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
    // loaded_ turns true only for the folder shown now; late signals for folders left earlier are
    // ignored.
    if (folder == shownFolder_) loaded_ = true;
  });
  // The rows of a folder inside an archive; the views show them in place of the files.
  archiveModel_ = new QStandardItemModel(this);
  archiveSelection_ = new QItemSelectionModel(archiveModel_, this);
  // Both selection models feed SelectionChanged, so the name field follows whichever model is on
  // screen.
  connect(archiveSelection_, &QItemSelectionModel::selectionChanged, this, &TZip_NewAdd_Form::SelectionChanged);

  JamShellList1 = new QListView(this);
  JamShellList1->setObjectName(QStringLiteral("JamShellList1"));
  JamShellList1->setModel(thumbnails_);
  JamShellList1->setSelectionModel(selection_);
  JamShellList1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  JamShellList1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Renaming starts only with the platform edit key; double-click is used to open items.
  JamShellList1->setEditTriggers(QAbstractItemView::EditKeyPressed);
  JamShellList1->setResizeMode(QListView::Adjust);
  JamShellList1->setMovement(QListView::Static);
  JamShellList1->setWordWrap(true);
  JamShellList1->setContextMenuPolicy(Qt::CustomContextMenu);
  KeepUntranslated(JamShellList1);

  JamShellDetails = new QTreeView(this);
  JamShellDetails->setObjectName(QStringLiteral("JamShellDetails"));
  JamShellDetails->setModel(thumbnails_);
  JamShellDetails->setSelectionModel(selection_);
  JamShellDetails->setRootIsDecorated(false);
  JamShellDetails->setItemsExpandable(false);
  JamShellDetails->setSelectionMode(QAbstractItemView::ExtendedSelection);
  JamShellDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
  JamShellDetails->setEditTriggers(QAbstractItemView::EditKeyPressed);
  JamShellDetails->setContextMenuPolicy(Qt::CustomContextMenu);
  JamShellDetails->header()->resizeSection(0, 260);
  KeepUntranslated(JamShellDetails);

  listStack_ = new QStackedWidget(this);
  listStack_->addWidget(JamShellList1);
  listStack_->addWidget(JamShellDetails);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(JamShellList1),
                                  static_cast<QAbstractItemView*>(JamShellDetails)}) {
    connect(view, &QAbstractItemView::doubleClicked, this, &TZip_NewAdd_Form::ItemDoubleClicked);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { pmView->popup(view->viewport()->mapToGlobal(at)); });
  }
  connect(selection_, &QItemSelectionModel::selectionChanged, this, &TZip_NewAdd_Form::SelectionChanged);
  // The form filters key presses on both views so eventFilter can handle Enter.
  JamShellList1->installEventFilter(this);
  JamShellDetails->installEventFilter(this);

  // Location and the three image buttons.
  auto* lblLocation = new QLabel(QStringLiteral("찾는 위치:"), this);
  lblLocation->setObjectName(QStringLiteral("lblLocation"));
  JamShellCombo1 = new QComboBox(this);
  JamShellCombo1->setObjectName(QStringLiteral("JamShellCombo1"));
  JamShellCombo1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  KeepUntranslated(JamShellCombo1);
  // activated fires only on user choices, and FillLocations blocks the combo's signals while it
  // refills. Each item's data is the full path to show.
  connect(JamShellCombo1, &QComboBox::activated, this, [this](int index) {
    ShowFolder(JamShellCombo1->itemData(index).toString().toStdString());
  });
  imgUpFolder = NewImageButton(this, "imgUpFolder", ThemedIcon("go-up", QStyle::SP_FileDialogToParent, style()),
                               "상위 폴더");
  imgNewFolder = NewImageButton(this, "imgNewFolder",
                                ThemedIcon("folder-new", QStyle::SP_FileDialogNewFolder, style()), "새 폴더");
  imgMenu = NewImageButton(this, "imgMenu", ThemedIcon("view-list-icons", QStyle::SP_FileDialogListView, style()),
                           "보기");
  connect(imgUpFolder, &QToolButton::clicked, this, &TZip_NewAdd_Form::UpFolder);
  connect(imgNewFolder, &QToolButton::clicked, this, &TZip_NewAdd_Form::NewFolder);
  connect(imgMenu, &QToolButton::clicked, this,
          [this] { pmView->popup(imgMenu->mapToGlobal(QPoint(0, imgMenu->height()))); });

  // Names, type and the two options.
  auto* lblName = new QLabel(QStringLiteral("파일 이름 :"), this);
  lblName->setObjectName(QStringLiteral("lblName"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  auto* lblType = new QLabel(QStringLiteral("파일 형식 :"), this);
  lblType->setObjectName(QStringLiteral("lblType"));
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setReadOnly(true);
  Edit2->setText(TrText("모든 파일(*.*)"));
  SetSourceText(Edit2, "text", "모든 파일(*.*)");
  cbRecursion = new QCheckBox(QStringLiteral("하위폴더 포함"), this);
  cbRecursion->setObjectName(QStringLiteral("cbRecursion"));
  // Starts checked; the state is passed into every PickerLine built when choosing.
  cbRecursion->setChecked(true);
  cbFullPath = new QCheckBox(QStringLiteral("전체경로 포함"), this);
  cbFullPath->setObjectName(QStringLiteral("cbFullPath"));
  Button1 = NewDialogButton(this, "Button1", "열기");
  Button1->setDefault(true);
  Button2 = NewDialogButton(this, "Button2", "취소");
  connect(Button1, &QPushButton::clicked, this, &TZip_NewAdd_Form::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(lblLocation);
  top->addWidget(JamShellCombo1, 1);
  top->addWidget(imgUpFolder);
  top->addWidget(imgNewFolder);
  top->addWidget(imgMenu);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(JamShellTree1);
  splitter->addWidget(listStack_);
  splitter->setStretchFactor(1, 1);
  // The split starts at 200 and 520, matching the 720 width set in the constructor;
  // setStretchFactor gives any extra width to the list side.
  splitter->setSizes({200, 520});

  auto* bottom = new QGridLayout;
  bottom->addWidget(lblName, 0, 0);
  bottom->addWidget(Edit1, 0, 1);
  bottom->addWidget(Button1, 0, 2);
  bottom->addWidget(lblType, 1, 0);
  bottom->addWidget(Edit2, 1, 1);
  bottom->addWidget(Button2, 1, 2);
  auto* options = new QHBoxLayout;
  options->addWidget(cbRecursion);
  options->addWidget(cbFullPath);
  options->addStretch(1);
  // The two options sit under the name and type fields in column 1.
  bottom->addLayout(options, 2, 1);
  bottom->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(splitter, 1);
  layout->addLayout(bottom);
}

void TZip_NewAdd_Form::CreateViewMenu() {
  pmView = new QMenu(this);
  pmView->setObjectName(QStringLiteral("pmView"));
  viewGroup_ = new QActionGroup(this);
  for (int view = 0; view < static_cast<int>(std::size(kPickerViews)); ++view) {
    auto* action = new QAction(QString::fromUtf8(kPickerViews[view].Caption), pmView);  // owned by the menu
    action->setObjectName(QString::fromLatin1(kPickerViews[view].ObjectName));
    action->setCheckable(true);
    viewGroup_->addAction(action);
    pmView->addAction(action);
    // Each action captures its own position; the action group keeps exactly one of them checked.
    connect(action, &QAction::triggered, this, [this, view] { SetView(view); });
  }
}

// --- Views ---

void TZip_NewAdd_Form::SetView(int view) {
  // Out-of-range view numbers are ignored, so the view stays as it is.
  if (view < 0 || view >= static_cast<int>(std::size(kPickerViews))) return;
  view_ = view;
  const int side = kPickerViews[view].Thumbnail;
  // Side 0 for the list and details views.
  thumbnails_->SetThumbnailSize(side);
  if (view == pvDetails) {
    listStack_->setCurrentWidget(JamShellDetails);
  } else if (view == pvList) {
    JamShellList1->setViewMode(QListView::ListMode);
    JamShellList1->setFlow(QListView::TopToBottom);
    JamShellList1->setWrapping(true);
    JamShellList1->setIconSize(QSize(16, 16));
    JamShellList1->setGridSize(QSize());
    listStack_->setCurrentWidget(JamShellList1);
  } else {
    JamShellList1->setViewMode(QListView::IconMode);
    JamShellList1->setFlow(QListView::LeftToRight);
    JamShellList1->setWrapping(true);
    JamShellList1->setIconSize(QSize(side, side));
    // Example: medium icons (side 70) give a grid 94 wide, since 70+24 beats the 90 minimum, and
    // 70 plus two text lines plus 12 high. Small icons (30) get the 90 minimum width.
    JamShellList1->setGridSize(QSize(std::max(side + 24, 90), side + 2 * fontMetrics().height() + 12));
    listStack_->setCurrentWidget(JamShellList1);
  }
  // Checks the matching menu action, so calls from code, such as the constructor's, also show in
  // the menu.
  viewGroup_->actions().at(view)->setChecked(true);
}

// --- The shown folder ---

std::string TZip_NewAdd_Form::ShownFolder() const { return shownFolder_.toStdString(); }

bool TZip_NewAdd_Form::FolderLoaded() const { return loaded_; }

bool TZip_NewAdd_Form::InArchive() const { return archive_ != nullptr; }

void TZip_NewAdd_Form::ShowFolder(const std::string& folder) {
  const QString path = QDir::cleanPath(QString::fromStdString(folder));
  // A path that does not exist as a folder is tried as a location inside an archive file.
  if (!QDir(path).exists()) {
    // A path that goes on inside an archive file: the file is its longest leading part.
    QString file = path;
    QString inner;
    // Example: "/d/a.zip/docs/x", where "/d/a.zip" is a file, gives file "/d/a.zip", inner
    // "docs/x" and archive folder "docs/x/". If the walk reaches the top without finding a file,
    // nothing changes.
    while (!QFileInfo(file).isFile()) {
      const qsizetype slash = file.lastIndexOf(u'/');
      if (slash <= 0) return;
      inner = inner.isEmpty() ? file.mid(slash + 1) : file.mid(slash + 1) + u'/' + inner;
      file = file.left(slash);
    }
    // A file that is not a readable archive leaves the picker unchanged.
    if (IsReadableArchive(file)) ShowArchiveFolder(file, inner.isEmpty() ? std::string() : inner.toStdString() + "/");
    return;
  }
  LeaveArchive();
  // Clears the selection before the root moves, so no rows of the old folder stay selected.
  selection_->clearSelection();
  loaded_ = false;
  shownFolder_ = path;
  LastShownFolder() = path;
  // The settings get the folder at once; the destructor saves them.
  if (session_) session_->Settings().SetPickerFolder(path.toStdString());
  const QModelIndex root = files_->setRootPath(path);
  // Both views use the same root, mapped through the thumbnail proxy.
  JamShellList1->setRootIndex(thumbnails_->mapFromSource(root));
  JamShellDetails->setRootIndex(thumbnails_->mapFromSource(root));
  ShownFolderChanged();
}

bool TZip_NewAdd_Form::IsReadableArchive(const QString& path) const {
  return session_ && QFileInfo(path).isFile() && session_->IsArchiveFormat(path.toStdString());
}

bool TZip_NewAdd_Form::ShowArchiveFolder(const QString& file, const std::string& folder) {
  if (!session_) return false;
  const std::string name = QDir::cleanPath(QFileInfo(file).absoluteFilePath()).toStdString();
  std::unique_ptr<app::TPickerArchive> opened;
  // Reuses the open archive when the same file is asked for again, so moving among its folders
  // does not reopen it; otherwise it opens with the session's name decoding.
  const app::TPickerArchive* archive = archive_ && archive_->FileName() == name ? archive_.get() : nullptr;
  if (!archive) {
    opened = app::TPickerArchive::Open(name, session_->ReadingNameDecoding());
    if (!opened) return false;
    archive = opened.get();
  }
  // A folder missing from the archive changes nothing; a newly opened archive is then discarded
  // with opened.
  if (!ArchiveHasFolder(*archive, folder)) return false;
  if (opened) {
    // The models are swapped only when first entering an archive. Opening a different archive
    // while inside one just replaces archive_.
    if (!archive_) {
      for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(JamShellList1),
                                      static_cast<QAbstractItemView*>(JamShellDetails)}) {
        view->setModel(archiveModel_);
        view->setSelectionModel(archiveSelection_);
      }
    }
    archive_ = std::move(opened);
  }
  // folder is empty for the archive's top and otherwise ends in "/", as UpFolder,
  // ItemDoubleClicked and ShowFolder build it.
  archiveFolder_ = folder;
  FillArchiveFolder(*archiveModel_, *archive_, folder, *icons_);
  JamShellDetails->header()->resizeSection(0, 260);
  archiveSelection_->clear();
  const QString archiveFile = FromUtf8(archive_->FileName());
  // Example: archive "/d/a.zip" and folder "docs/img/" give "/d/a.zip/docs/img"; the archive's top
  // gives "/d/a.zip".
  shownFolder_ = folder.empty() ? archiveFile
                                : archiveFile + u'/' + FromUtf8(std::string_view(folder).substr(0, folder.size() - 1));
  // The rows are filled directly above, so the folder counts as loaded at once.
  loaded_ = true;
  // The next picker opens at the archive's folder: it is a place on disk.
  const QString outer = QFileInfo(archiveFile).absolutePath();
  LastShownFolder() = outer;
  session_->Settings().SetPickerFolder(outer.toStdString());
  ShownFolderChanged();
  return true;
}

void TZip_NewAdd_Form::LeaveArchive() {
  // Does nothing outside an archive; otherwise it puts both views back on the disk models.
  if (!archive_) return;
  archive_.reset();
  archiveFolder_.clear();
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(JamShellList1),
                                  static_cast<QAbstractItemView*>(JamShellDetails)}) {
    view->setModel(thumbnails_);
    view->setSelectionModel(selection_);
  }
  // The details header takes its sections from the new model, so the name column width is set
  // again after each swap.
  JamShellDetails->header()->resizeSection(0, 260);
  archiveModel_->clear();
}

void TZip_NewAdd_Form::ShownFolderChanged() {
  // The tree and the location list follow the list; inside an archive the tree shows the
  // archive's folder.
  const QString onDisk = archive_ ? QFileInfo(FromUtf8(archive_->FileName())).absolutePath() : shownFolder_;
  const QModelIndex node = folders_->index(onDisk);
  if (node.isValid()) {
    // Blocks the tree's selection signals while it follows, so its currentChanged does not call
    // ShowFolder again. When the folder has no index, the tree stays where it is.
    const QSignalBlocker quiet(JamShellTree1->selectionModel());
    JamShellTree1->setCurrentIndex(node);
    JamShellTree1->scrollTo(node);
  }
  FillLocations();
  // At the top of the file system there is nothing to go up to; inside an archive nothing can
  // be made.
  imgUpFolder->setEnabled(archive_ || shownFolder_ != QStringLiteral("/"));
  imgNewFolder->setEnabled(!archive_);
  // Clears the name field so text typed for the previous folder is not applied to the new one.
  Edit1->clear();
}

void TZip_NewAdd_Form::FillLocations() {
  const QSignalBlocker quiet(JamShellCombo1);
  // The combo is rebuilt from scratch on every change of folder.
  JamShellCombo1->clear();
  const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
  // The places, then the chain of folders from the top down to the shown one, indented; inside
  // an archive the chain goes on with the archive and its folders.
  const QString desktop = DesktopFolder();
  if (!desktop.isEmpty()) {
    JamShellCombo1->addItem(QIcon::fromTheme(QStringLiteral("user-desktop"), folder), TrText("바탕 화면"), desktop);
  }
  JamShellCombo1->addItem(QIcon::fromTheme(QStringLiteral("user-home"), folder), TrText("라이브러리"), QDir::homePath());
  JamShellCombo1->addItem(QIcon::fromTheme(QStringLiteral("computer"), folder), TrText("컴퓨터"), QStringLiteral("/"));
  JamShellCombo1->insertSeparator(JamShellCombo1->count());
  const QString archiveFile = archive_ ? FromUtf8(archive_->FileName()) : QString();
  QStringList chain;
  // Example: shown "/home/u/docs" gives "/", "/home", "/home/u" and "/home/u/docs". The top item
  // shows its full path and the others their names, indented two spaces per level.
  for (QDir up(archive_ ? QFileInfo(archiveFile).absolutePath() : shownFolder_);;) {
    chain.prepend(up.absolutePath());
    // Stops at the root, or when cdUp fails.
    if (up.isRoot() || !up.cdUp()) break;
  }
  int depth = 0;
  for (; depth < chain.size(); ++depth) {
    const QString name = depth == 0 ? chain[depth] : QDir(chain[depth]).dirName();
    JamShellCombo1->addItem(folder, QString(depth * 2, u' ') + name, chain[depth]);
  }
  if (archive_) {
    QString path = archiveFile;
    // depth goes on from the disk chain, so the archive and each folder inside it sit one step
    // deeper.
    JamShellCombo1->addItem(icons_->ForFileName(archiveFile), QString(depth++ * 2, u' ') + QFileInfo(archiveFile).fileName(),
                            path);
    std::string_view rest = archiveFolder_;
    while (!rest.empty()) {
      const std::size_t slash = rest.find('/');
      const std::string_view part = rest.substr(0, slash);
      path += u'/' + FromUtf8(part);
      // Each item's data is the archive file plus the inner folders up to that item; ShowFolder
      // splits it at the file again. The shown name goes through VisibleName, while the data keeps
      // the raw text.
      JamShellCombo1->addItem(folder, QString(depth++ * 2, u' ') + FromUtf8(browser::VisibleName(part)), path);
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
  }
  // The last item, the shown folder, becomes current.
  JamShellCombo1->setCurrentIndex(JamShellCombo1->count() - 1);
}

void TZip_NewAdd_Form::UpFolder() {
  if (archive_) {
    const QString archiveFile = FromUtf8(archive_->FileName());
    if (archiveFolder_.empty()) {
      ShowFolder(QFileInfo(archiveFile).absolutePath().toStdString());
      return;
    }
    // Example: "a/b/" gives "a/", and "a/" gives the archive's top (empty).
    std::string parent = archiveFolder_.substr(0, archiveFolder_.size() - 1);
    const std::size_t slash = parent.rfind('/');
    parent = slash == std::string::npos ? std::string() : parent.substr(0, slash + 1);
    ShowArchiveFolder(archiveFile, parent);
    return;
  }
  QDir folder(shownFolder_);
  // cdUp fails at the root, and then nothing changes.
  if (!folder.cdUp()) return;
  ShowFolder(folder.absolutePath().toStdString());
  selection_->clearSelection();
}

void TZip_NewAdd_Form::NewFolder() {
  if (archive_) return;
  const QModelIndex parent = files_->index(shownFolder_);
  const QString base = TrText("새 폴더");
  QString name = base;
  // If the translated base name and "base (2)" both exist, the new folder is named "base (3)".
  for (int n = 2; QDir(shownFolder_).exists(name); ++n) name = QStringLiteral("%1 (%2)").arg(base).arg(n);
  const QModelIndex created = files_->mkdir(parent, name);
  if (!created.isValid()) return;
  const QModelIndex shown = thumbnails_->mapFromSource(created);
  // The row is made current and the rename editor opened in whichever view is on screen.
  auto* view = qobject_cast<QAbstractItemView*>(listStack_->currentWidget());
  view->setCurrentIndex(shown);
  view->edit(shown);
}

// --- Choosing ---

bool TZip_NewAdd_Form::IsParentItem(const QModelIndex& index) const {
  if (archive_) return ArchiveKindOf(index) == TPickerRowKind::Parent;
  // On disk the parent item is the ".." entry that the NoDot filter keeps.
  return files_->fileName(thumbnails_->mapToSource(index)) == QStringLiteral("..");
}

bool TZip_NewAdd_Form::OpensLikeFolder(const QModelIndex& index) const {
  if (IsParentItem(index)) return true;
  if (archive_) return ArchiveKindOf(index) == TPickerRowKind::Folder;
  // Readable archive files count as folders, because double-click and Enter open them.
  return files_->isDir(thumbnails_->mapToSource(index)) || IsReadableArchive(PathOf(index));
}

QString TZip_NewAdd_Form::PathOf(const QModelIndex& index) const {
  // Inside an archive the path is the archive file, "/" and the inner path, the same form
  // ShowFolder can split again.
  if (archive_) return FromUtf8(archive_->FileName()) + u'/' + FromUtf8(ArchivePathOf(index));
  return QDir::cleanPath(files_->filePath(thumbnails_->mapToSource(index)));
}

QItemSelectionModel* TZip_NewAdd_Form::ShownSelection() const { return archive_ ? archiveSelection_ : selection_; }

std::vector<QModelIndex> TZip_NewAdd_Form::SelectedRows() const {
  // Rows in list order, once each.
  std::set<int> rows;
  // selectedIndexes gives one index per selected cell. The set keeps each row once, in ascending
  // order, and leaves ".." out.
  for (const QModelIndex& index : ShownSelection()->selectedIndexes()) {
    if (!IsParentItem(index.siblingAtColumn(0))) rows.insert(index.row());
  }
  std::vector<QModelIndex> indexes;
  for (const int row : rows) {
    // Rows are rebuilt at column 0; on disk they sit under the list view's root, which both views
    // share.
    indexes.push_back(archive_ ? archiveModel_->index(row, 0) : thumbnails_->index(row, 0, JamShellList1->rootIndex()));
  }
  return indexes;
}

std::vector<std::string> TZip_NewAdd_Form::SelectedPaths() const {
  std::vector<std::string> paths;
  for (const QModelIndex& index : SelectedRows()) paths.push_back(PathOf(index).toStdString());
  return paths;
}

void TZip_NewAdd_Form::SelectPaths(const std::vector<std::string>& paths) {
  QItemSelection chosen;
  if (archive_) {
    for (int row = 0; row < archiveModel_->rowCount(); ++row) {
      const QModelIndex index = archiveModel_->index(row, 0);
      if (IsParentItem(index)) continue;
      const std::string path = PathOf(index).toStdString();
      // Inside an archive, each row's full PathOf string is compared with the wanted paths.
      if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
        chosen.select(index, index.siblingAtColumn(archiveModel_->columnCount() - 1));
      }
    }
    archiveSelection_->select(chosen, QItemSelectionModel::ClearAndSelect);
    return;
  }
  for (const auto& path : paths) {
    // On disk each wanted path is looked up in files_; paths not shown are skipped. The whole row
    // is selected, and ClearAndSelect replaces any earlier selection.
    const QModelIndex index = thumbnails_->mapFromSource(files_->index(QString::fromStdString(path)));
    if (index.isValid()) chosen.select(index, index.siblingAtColumn(thumbnails_->columnCount(index.parent()) - 1));
  }
  selection_->select(chosen, QItemSelectionModel::ClearAndSelect);
}

std::vector<std::string> TZip_NewAdd_Form::SelectedNames() const {
  std::vector<std::string> names;
  for (const QModelIndex& index : SelectedRows()) {
    // Archive rows use their display text; disk rows use the last part of their path.
    names.push_back(archive_ ? index.data(Qt::DisplayRole).toString().toStdString()
                             : QDir(PathOf(index)).dirName().toStdString());
  }
  return names;
}

void TZip_NewAdd_Form::SelectionChanged() {
  // The names are joined by PickerNamesText; OpenTypedPath compares the field with this same text
  // to tell typed text from a selection.
  Edit1->setText(QString::fromStdString(app::PickerNamesText(SelectedNames())));
}

void TZip_NewAdd_Form::ItemDoubleClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  if (IsParentItem(index)) {
    UpFolder();
    return;
  }
  if (archive_) {
    if (ArchiveKindOf(index) == TPickerRowKind::Folder) {
      ShowArchiveFolder(FromUtf8(archive_->FileName()), ArchivePathOf(index) + "/");
    } else {
      Button1Click();
    }
    return;
  }
  const QString path = PathOf(index);
  if (files_->isDir(thumbnails_->mapToSource(index))) {
    ShowFolder(path.toStdString());
    return;
  }
  // An archive opens like a folder; one that cannot be read is chosen as a file.
  if (IsReadableArchive(path) && ShowArchiveFolder(path, std::string())) return;
  Button1Click();
}

bool TZip_NewAdd_Form::eventFilter(QObject* watched, QEvent* event) {
  // Enter on one folder, archive or ".." opens it; on files it chooses them, as "열기" does.
  if (event->type() == QEvent::KeyPress && (watched == JamShellList1 || watched == JamShellDetails)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      std::set<int> rows;
      // Unlike SelectedRows this counts ".." too, so Enter on ".." alone goes up.
      for (const QModelIndex& index : ShownSelection()->selectedIndexes()) rows.insert(index.row());
      QModelIndex only;
      if (rows.size() == 1) {
        only = archive_ ? archiveModel_->index(*rows.begin(), 0)
                        : thumbnails_->index(*rows.begin(), 0, JamShellList1->rootIndex());
      }
      if (only.isValid() && OpensLikeFolder(only)) {
        ItemDoubleClicked(only);
      } else {
        // Several rows, no row, or one file act like the "열기" button.
        Button1Click();
      }
      // Returns true to consume Enter, so the dialog's default button does not also fire.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool TZip_NewAdd_Form::OpenTypedPath() {
  const QString typed = Edit1->text().trimmed();
  // Returns false, so the selection is used, when the field is empty or still shows the selected
  // names.
  if (typed.isEmpty() || typed == QString::fromStdString(app::PickerNamesText(SelectedNames()))) return false;
  const QString path = TypedPath(typed, shownFolder_);
  const QFileInfo info(path);
  // A folder is shown; an existing file becomes the only line and the dialog is accepted. Any
  // other path goes to ShowFolder, which shows it only if it names a folder inside an archive.
  // Every case returns true, so Button1Click does not also add the selection.
  if (info.isDir()) {
    ShowFolder(path.toStdString());
  } else if (info.exists()) {
    const std::string file = path.toStdString();
    // With the full-path option, PickerPathPrefix builds the prefix from this file.
    const std::string prefix = cbFullPath->isChecked() ? app::PickerPathPrefix(file) : std::string();
    selectList_ = {app::PickerLine(prefix, file, cbRecursion->isChecked())};
    accept();
  } else {
    // A folder inside an archive is shown; anything else is left as it is.
    ShowFolder(path.toStdString());
  }
  // A path that names nothing leaves the picker as it is, with the text for correcting.
  return true;
}

bool TZip_NewAdd_Form::ChooseInArchive() {
  std::vector<std::string> paths;
  for (const QModelIndex& index : SelectedRows()) paths.push_back(ArchivePathOf(index));
  // Nothing selected: returns true, so Button1Click accepts with an empty list.
  if (paths.empty()) return true;
  // The entries are copied out through the engine's extraction, which refuses any path that
  // would leave the folder; what it refused is not there to be added.
  auto folder = std::make_unique<common::TPrivateTempFolder>(QDir::tempPath().toStdString());
  bool extracted = !folder->Path().empty() && archive_->Extract(paths, folder->Path());
  for (const std::string& path : paths) {
    std::error_code ec;
    // symlink_status does not follow links, so an extracted link counts as present. Any missing
    // entry marks the whole extraction as failed.
    if (extracted && !std::filesystem::exists(std::filesystem::symlink_status(folder->Path() / path, ec))) {
      extracted = false;
    }
  }
  if (!extracted) {
    AppMessageBox(this, TrText("압축 파일 안에서 고른 항목을 꺼내지 못해 추가하지 않았습니다."), QMessageBox::Warning,
                  QMessageBox::Ok);
    // The dialog stays open after the warning, and the temporary folder is destroyed with folder.
    return false;
  }
  // With the full-path option, the archive's inner folder, such as "docs/", becomes the prefix.
  const std::string prefix = cbFullPath->isChecked() ? archiveFolder_ : std::string();
  for (const std::string& path : paths) {
    selectList_.push_back(app::PickerLine(prefix, (folder->Path() / path).string(), cbRecursion->isChecked()));
  }
  const std::filesystem::path first(paths.front());
  // Example: "/d/a.zip" with first entry "docs/r.txt" gives "/d/r.txt".
  nameHint_ = (std::filesystem::path(archive_->FileName()).parent_path() / first.filename()).string();
  // The form keeps the temporary folder alive until the caller takes it.
  extracted_ = std::move(folder);
  return true;
}

void TZip_NewAdd_Form::Button1Click() {
  // Cleared first, so lines from an earlier attempt that kept the dialog open are not kept.
  selectList_.clear();
  if (OpenTypedPath()) return;
  if (archive_) {
    if (ChooseInArchive()) accept();
    return;
  }
  const std::vector<std::string> paths = SelectedPaths();
  if (!paths.empty()) {
    // The prefix is computed from the first path and applied to every path.
    const std::string prefix = cbFullPath->isChecked() ? app::PickerPathPrefix(paths.front()) : std::string();
    for (const auto& path : paths) selectList_.push_back(app::PickerLine(prefix, path, cbRecursion->isChecked()));
  }
  // Accepts even with nothing selected; selectList_ is then empty.
  accept();
}

}  // namespace velmor::forms
