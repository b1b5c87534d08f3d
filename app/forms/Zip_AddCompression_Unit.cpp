/*
 * Builds and runs the new-archive dialog. The add list lives in the model FList and is shown in a
 * flat four-column tree, which RefreshList rebuilds from scratch. Each row stores its index into
 * the model's rows, so double-click and delete act on the model rather than on the widget. Lines
 * arrive from the picker (pickFiles_), from drops and from callers through AddItemList, which may
 * also propose the archive name; nameFollowsList_ records whether that proposal may still be
 * replaced. The format choice decides which other settings are enabled, and OK accepts only once
 * the app-level checks return no message.
 */
#include "app/forms/Zip_AddCompression_Unit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QUrl>

#include "app/forms/Zip_NewAdd_Unit.h"
#include "app/forms/app_message_box.h"
#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/file_icons.h"
#include "app/forms/form_translation.h"
#include "common/private_folder.h"

namespace velmor::forms {

namespace {

// The dialog can be shrunk no further than this; it opens larger, at 560 by 540.
constexpr int kMinimumWidth = 480;
constexpr int kMinimumHeight = 490;
// Initial widths of the name, type, size and path columns; the path column also stretches to fill
// the rest.
constexpr int kColumnWidths[4] = {150, 80, 100, 250};
// Role under which each tree item keeps its index into FList.Rows(); double-click and delete read
// it back.
constexpr int kDataRole = Qt::UserRole;

// Converts using the view's explicit length, so a string_view that is not null-terminated is read
// correctly.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The locale's digit-group separator, given to the add-list model's constructor; an empty
// separator falls back to a comma.
std::string ThousandsSeparator() {
  const std::string separator = QLocale().groupSeparator().toStdString();
  return separator.empty() ? std::string(",") : separator;
}

QLabel* NewLabel(QWidget* owner, const char* objectName, const char* korean) {
  auto* label = new QLabel(QString::fromUtf8(korean), owner);  // owned by owner
  label->setObjectName(QString::fromLatin1(objectName));
  return label;
}

QComboBox* NewComboBox(QWidget* owner, const char* objectName) {
  auto* combo = new QComboBox(owner);  // owned by owner
  combo->setObjectName(QString::fromLatin1(objectName));
  KeepUntranslated(combo);  // its items are set by the dialog in the current language
  return combo;
}

void MakeBold(QLabel* label) {
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
}

// The texts of the level and volume-size lists in the current language.
void FillTranslatedItems(QComboBox* levels, QComboBox* sizes) {
  // Items are updated in place where they exist and appended otherwise. The first call fills empty
  // lists, and later calls on a language change keep the indexes and the current selection.
  for (int i = 0; i < static_cast<int>(std::size(app::kCompressionLevels)); ++i) {
    // Level captions always go through TrText.
    const QString text = TrText(app::kCompressionLevels[i].Caption);
    if (i < levels->count()) {
      levels->setItemText(i, text);
    } else {
      levels->addItem(text);
    }
  }
  for (int i = 0; i < app::kVolumeSizePresetCount; ++i) {
    const app::TVolumeSizePreset& preset = app::kVolumeSizePresets[i];
    // Presets not marked Translated keep their caption as plain UTF-8 text.
    const QString text = preset.Translated ? TrText(preset.Caption) : FromUtf8(preset.Caption);
    if (i < sizes->count()) {
      // An item being typed over keeps the typed text.
      if (!(sizes->isEditable() && i == sizes->currentIndex())) sizes->setItemText(i, text);
    } else {
      sizes->addItem(text);
    }
  }
}

}  // namespace

// FList gets the separator before any line is added. icons_ is created here because RefreshList,
// called at the end of the constructor, uses it.
TZip_Addcompression_Form::TZip_Addcompression_Form(QWidget* parent)
    : QDialog(parent), FList(ThousandsSeparator()), icons_(std::make_unique<TFileIcons>()) {
  setObjectName(QStringLiteral("Zip_Addcompression_Form"));
  setWindowTitle(QStringLiteral("압축하기"));
  CreateControls();
  // Runs once all controls exist; the controls marked KeepUntranslated are the ones whose text the
  // dialog composes itself.
  TranslateComponent(this);
  MakeBold(lblFiles);
  MakeBold(lblSettings);
  setAcceptDrops(true);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(560, 540);
  CentreOnMainWindowWhenShown(this);

  // Esc closes the dialog whichever control has the focus.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);  // owned by the dialog
  connect(escape, &QShortcut::activated, this, &QDialog::reject);

  // The default picker is a modal TZip_NewAdd_Form. session_ is read when the picker opens, so
  // UseSession may come after construction; it is null until then. SetFilePicker replaces this
  // whole lambda.
  pickFiles_ = [this](QWidget* owner) -> std::optional<std::vector<std::string>> {
    TZip_NewAdd_Form picker(owner, session_);
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    if (auto folder = picker.TakeExtractedFolder()) {
      // Entries from inside an archive: a new archive is named after where they came from,
      // not after their private copies, which stay until the dialog ends.
      if (auto name = app::DefaultArchiveName(edtFilename->text().toStdString(),
                                              {app::PickerLine("", picker.NameHint(), true)},
                                              Op_ComboBox1->currentIndex())) {
        edtFilename->setText(QString::fromStdString(*name));
      }
      extractedFolders_.push_back(std::move(folder));
    }
    return picker.FSelectList();
  };
  // Fills the list and the total label before the dialog is first shown.
  RefreshList();
}

TZip_Addcompression_Form::~TZip_Addcompression_Form() {
  // Both password fields are emptied before their parent destroys the widgets.
  PS_Edit1->clear();
  PS_Edit2->clear();
}

void TZip_Addcompression_Form::CreateControls() {
  lblFiles = NewLabel(this, "lblFiles", "압축할 파일추가");

  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(4);
  ListView1->setHeaderLabels({QStringLiteral("파일명"), QStringLiteral("형식"), QStringLiteral("파일크기"),
                              QStringLiteral("경로")});
  ListView1->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  for (int column = 0; column < 4; ++column) ListView1->header()->resizeSection(column, kColumnWidths[column]);
  ListView1->header()->setStretchLastSection(true);
  ListView1->setRootIsDecorated(false);
  ListView1->setItemsExpandable(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Sorting stays off, so the rows keep the model's order; deletion scans in that order and takes
  // the first selected row.
  ListView1->setSortingEnabled(false);
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { ListView1DblClick(item); });

  lblTotalSize = NewLabel(this, "lblTotalSize", "전체크기:");
  lblTotalSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  KeepUntranslated(lblTotalSize);  // composed by the dialog
  btnAdd = NewDialogButton(this, "btnAdd", "추가");
  btnDelete = NewDialogButton(this, "btnDelete", "삭제");
  connect(btnAdd, &QPushButton::clicked, this, &TZip_Addcompression_Form::btnAddClick);
  connect(btnDelete, &QPushButton::clicked, this, &TZip_Addcompression_Form::btnDeleteClick);

  lblSettings = NewLabel(this, "lblSettings", "생성할 압축파일 설정");
  QLabel* lblFilename = NewLabel(this, "lblFilename", "파일명");
  edtFilename = new QLineEdit(this);
  edtFilename->setObjectName(QStringLiteral("edtFilename"));
  btnBrowse = NewDialogButton(this, "btnBrowse", "...");
  KeepUntranslated(btnBrowse);
  btnBrowse->setFixedWidth(32);
  connect(btnBrowse, &QPushButton::clicked, this, &TZip_Addcompression_Form::btnBrowseClick);
  // Only textEdited, which fires for the person's edits and not for setText, clears the flag. The
  // dialog's own setText calls leave the name following the list.
  connect(edtFilename, &QLineEdit::textEdited, this, [this] { nameFollowsList_ = false; });

  QLabel* lblFormat = NewLabel(this, "lblFormat", "압축 형식");
  Op_ComboBox1 = NewComboBox(this, "Op_ComboBox1");
  for (const std::string_view format : app::kArchiveFormats) Op_ComboBox1->addItem(FromUtf8(format));
  Op_ComboBox1->setCurrentIndex(0);

  QLabel* lblLevel = NewLabel(this, "lblLevel", "압축 레벨");
  Op_ComboBox2 = NewComboBox(this, "Op_ComboBox2");

  QLabel* lblPassword = NewLabel(this, "lblPassword", "암호 입력");
  PS_Edit1 = new QLineEdit(this);
  PS_Edit1->setObjectName(QStringLiteral("PS_Edit1"));
  PS_Edit1->setEchoMode(QLineEdit::Password);
  QLabel* lblConfirm = NewLabel(this, "lblConfirm", "암호 확인");
  PS_Edit2 = new QLineEdit(this);
  PS_Edit2->setObjectName(QStringLiteral("PS_Edit2"));
  PS_Edit2->setEchoMode(QLineEdit::Password);
  cbPassword = new QCheckBox(QStringLiteral("패스워드 보여주기"), this);
  cbPassword->setObjectName(QStringLiteral("cbPassword"));
  connect(cbPassword, &QCheckBox::toggled, this, &TZip_Addcompression_Form::cbPasswordClick);

  QLabel* lblSplit = NewLabel(this, "lblSplit", "분할 압축");
  cb_SplitSize = NewComboBox(this, "cb_SplitSize");
  // NoInsert keeps a typed size from becoming a new list item, so the preset indexes stay fixed.
  cb_SplitSize->setInsertPolicy(QComboBox::NoInsert);
  cb_VolumeType = NewComboBox(this, "cb_VolumeType");
  for (const app::TVolumeUnit& unit : app::kVolumeUnits) cb_VolumeType->addItem(FromUtf8(unit.Caption));
  cb_VolumeType->setCurrentIndex(app::kDefaultVolumeUnitIndex);
  // The unit matters only for a typed size, so it starts disabled; cb_SplitSizeChange enables it.
  cb_VolumeType->setEnabled(false);

  // Items and defaults are set before the change handlers are connected below, so none of these
  // calls runs a handler.
  FillTranslatedItems(Op_ComboBox2, cb_SplitSize);
  Op_ComboBox2->setCurrentIndex(app::kDefaultLevelIndex);
  cb_SplitSize->setCurrentIndex(0);
  connect(Op_ComboBox1, &QComboBox::currentIndexChanged, this, &TZip_Addcompression_Form::Op_ComboBox1Change);
  // The unit list shares the format handler, so changing the unit also reapplies NameForFormat and
  // the enabled states.
  connect(cb_VolumeType, &QComboBox::currentIndexChanged, this, &TZip_Addcompression_Form::Op_ComboBox1Change);
  connect(cb_SplitSize, &QComboBox::currentIndexChanged, this, &TZip_Addcompression_Form::cb_SplitSizeChange);

  btnOK = NewDialogButton(this, "btnOK", "확인");
  btnOK->setDefault(true);
  btnCancel = NewDialogButton(this, "btnCancel", "취소");
  connect(btnOK, &QPushButton::clicked, this, &TZip_Addcompression_Form::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The list with its buttons and total.
  auto* listButtons = new QHBoxLayout;
  listButtons->addWidget(lblTotalSize, 1);
  listButtons->addWidget(btnAdd);
  listButtons->addWidget(btnDelete);

  // The archive's settings, two columns of label and field.
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(edtFilename, 1);
  nameRow->addWidget(btnBrowse);
  auto* splitRow = new QHBoxLayout;
  splitRow->addWidget(cb_SplitSize, 1);
  splitRow->addWidget(cb_VolumeType);
  auto* settings = new QGridLayout;
  settings->addWidget(lblFilename, 0, 0);
  settings->addLayout(nameRow, 0, 1, 1, 3);
  settings->addWidget(lblFormat, 1, 0);
  settings->addWidget(Op_ComboBox1, 1, 1);
  settings->addWidget(lblLevel, 1, 2);
  settings->addWidget(Op_ComboBox2, 1, 3);
  settings->addWidget(lblPassword, 2, 0);
  settings->addWidget(PS_Edit1, 2, 1);
  settings->addWidget(lblConfirm, 2, 2);
  settings->addWidget(PS_Edit2, 2, 3);
  settings->addWidget(cbPassword, 3, 1, 1, 3);
  settings->addWidget(lblSplit, 4, 0);
  settings->addLayout(splitRow, 4, 1, 1, 3);
  settings->setColumnStretch(1, 1);
  settings->setColumnStretch(3, 1);

  auto* dialogButtons = RightAlignedRow({btnOK, btnCancel});

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblFiles);
  layout->addWidget(ListView1, 1);
  layout->addLayout(listButtons);
  layout->addSpacing(6);
  layout->addWidget(lblSettings);
  layout->addLayout(settings);
  layout->addSpacing(6);
  layout->addLayout(dialogButtons);
}

// --- The add list ---

void TZip_Addcompression_Form::AddItemList(const std::vector<std::string>& SelectList) {
  // An empty selection changes nothing, not even the proposed name.
  if (SelectList.empty()) return;
  // DefaultArchiveName gets the current field text, the lines and the format index. It returns
  // nothing when the field should stay as it is.
  if (auto name = app::DefaultArchiveName(edtFilename->text().toStdString(), SelectList, Op_ComboBox1->currentIndex())) {
    edtFilename->setText(QString::fromStdString(*name));
  }
  FList.AddItems(SelectList);
}

void TZip_Addcompression_Form::RefreshList() {
  // The model refreshes first; then the widget is cleared and refilled completely. This keeps the
  // row index stored in each item matching the current Rows().
  FList.Refresh();
  ListView1->clear();
  const QMimeDatabase mimeDatabase;
  // The folder type text is looked up once per refresh, as the MIME database's description of
  // inode/directory.
  const QString folderType = mimeDatabase.mimeTypeForName(QStringLiteral("inode/directory")).comment();
  const std::vector<app::TAddListRow>& rows = FList.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const app::TAddListRow& row = rows[i];
    auto* item = new QTreeWidgetItem(ListView1);  // owned by the list
    item->setData(0, kDataRole, static_cast<int>(i));
    item->setText(0, QString::fromStdString(row.Caption));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    // A Parent row gets only a folder icon and its caption: no type, size or path.
    if (row.Parent) {
      item->setIcon(0, icons_->Folder());
      continue;
    }
    const QString path = QString::fromStdString(row.Path);
    if (row.Folder) {
      item->setIcon(0, icons_->Folder());
      item->setText(1, folderType);
    } else {
      const QString fileName = QString::fromStdString(row.Caption);
      item->setIcon(0, icons_->ForFileName(fileName));
      // MatchExtension judges by the name alone, without opening the file, so a row whose file is
      // missing still gets a type when the extension is known.
      item->setText(1, mimeDatabase.mimeTypeForFile(path, QMimeDatabase::MatchExtension).comment());
      item->setText(2, QString::fromStdString(row.SizeText));
    }
    item->setText(3, path);
  }
  lblTotalSize->setText(QString::fromStdString(FList.TotalText()));
}

void TZip_Addcompression_Form::AddDroppedPaths(const std::vector<std::string>& paths) {
  // PrefillLines turns plain paths into add-list lines, and AddItemList may also propose the name
  // from them. Unlike AddItemList alone, this rebuilds the rows at once.
  AddItemList(app::PrefillLines(paths));
  RefreshList();
}

void TZip_Addcompression_Form::ListView1DblClick(QTreeWidgetItem* item) {
  if (!item) return;
  // The stored index goes to the model, which decides what opening that row does; the rebuild then
  // shows the result.
  FList.OpenRow(static_cast<std::size_t>(item->data(0, kDataRole).toInt()));
  RefreshList();
}

void TZip_Addcompression_Form::btnDeleteClick() {
  // The first selected row in list order; one row per click.
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListView1->topLevelItem(i);
    if (!item->isSelected()) continue;
    FList.DeleteRow(static_cast<std::size_t>(item->data(0, kDataRole).toInt()));
    // The name is re-proposed only when a row was actually deleted. With nothing selected, the
    // loop ends without touching it, though the list is still rebuilt.
    FollowListWithName();
    break;
  }
  RefreshList();
}

void TZip_Addcompression_Form::FollowListWithName() {
  if (!nameFollowsList_) return;
  if (FList.Empty()) {
    edtFilename->clear();
    return;
  }
  // Only the first remaining line counts, and it is passed with an empty current name so a fresh
  // proposal is made. For example, deleting the first of a.txt and b.txt leaves a name built from
  // b.txt.
  const std::vector<std::string> first{FList.FListFiles().front()};
  if (auto name = app::DefaultArchiveName({}, first, Op_ComboBox1->currentIndex())) {
    edtFilename->setText(QString::fromStdString(*name));
  }
}

void TZip_Addcompression_Form::btnAddClick() {
  // With an empty picker function, the click does nothing, not even a rebuild.
  if (!pickFiles_) return;
  // A cancelled pick adds nothing, but the list is rebuilt either way.
  if (const auto chosen = pickFiles_(this)) AddItemList(*chosen);
  RefreshList();
}

void TZip_Addcompression_Form::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Rebuilding on every show brings in lines added with AddItemList while the dialog was hidden.
  RefreshList();
}

void TZip_Addcompression_Form::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag carrying URLs is accepted here; whether they are local files is checked only on drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TZip_Addcompression_Form::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // URLs that are not local files are skipped without a message.
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  // The drop is accepted even when no local path came with it.
  event->acceptProposedAction();
  if (!paths.empty()) AddDroppedPaths(paths);
}

// --- The archive's settings ---

std::string TZip_Addcompression_Form::FileName() const { return edtFilename->text().toStdString(); }

int TZip_Addcompression_Form::GetCompressionLevel() const {
  return app::CompressionLevelValue(Op_ComboBox2->currentIndex());
}

std::string TZip_Addcompression_Form::GetPassword() const { return PS_Edit1->text().toStdString(); }

int64_t TZip_Addcompression_Form::GetVolumeSize() const {
  // While a size is typed, the item is the one whose text the field shows, if any.
  const int item = cb_SplitSize->isEditable() ? cb_SplitSize->findText(cb_SplitSize->currentText(), Qt::MatchExactly)
                                              : cb_SplitSize->currentIndex();
  // VolumeSizeFor gets the item index (-1 when typed text matches no preset), the raw text and the
  // unit index, and works out the size from them.
  return app::VolumeSizeFor(item, cb_SplitSize->currentText().toStdString(), cb_VolumeType->currentIndex());
}

void TZip_Addcompression_Form::UseAddForm(const std::string& archiveName) {
  {
    // The archive's own format, shown as it is; choosing it must not rename the archive.
    const QSignalBlocker quiet(Op_ComboBox1);
    const QString caption = QString::fromStdString(app::ArchiveFormatCaption(archiveName));
    // A format caption missing from the list is appended, so the archive's format is always shown.
    int index = Op_ComboBox1->findText(caption, Qt::MatchExactly);
    if (index < 0) {
      Op_ComboBox1->addItem(caption);
      index = Op_ComboBox1->count() - 1;
    }
    Op_ComboBox1->setCurrentIndex(index);
  }
  // The name is set directly and the flag cleared, so deleting rows later never replaces it.
  edtFilename->setText(QString::fromStdString(archiveName));
  nameFollowsList_ = false;
  // The passwords are cleared as well as disabled, so nothing typed earlier reaches GetPassword.
  // The split-size controls are left enabled.
  PS_Edit1->clear();
  PS_Edit2->clear();
  for (QWidget* control : {static_cast<QWidget*>(edtFilename), static_cast<QWidget*>(btnBrowse),
                           static_cast<QWidget*>(Op_ComboBox1), static_cast<QWidget*>(Op_ComboBox2),
                           static_cast<QWidget*>(PS_Edit1), static_cast<QWidget*>(PS_Edit2),
                           static_cast<QWidget*>(cbPassword)}) {
    control->setEnabled(false);
  }
}

void TZip_Addcompression_Form::Op_ComboBox1Change() {
  const int format = Op_ComboBox1->currentIndex();
  // The name is rewritten for the new format even when the person typed it; nameFollowsList_ is
  // not consulted.
  edtFilename->setText(QString::fromStdString(app::NameForFormat(edtFilename->text().toStdString(), format)));
  const bool levelAndVolumes = app::FormatTakesLevelAndVolumes(format);
  if (!levelAndVolumes) {
    // The level and size are reset before both lists are disabled, so the getters then report the
    // defaults. Setting item 0 also runs cb_SplitSizeChange, which leaves typed mode unless item 0
    // is itself the typed-size item.
    Op_ComboBox2->setCurrentIndex(app::kDefaultLevelIndex);
    cb_SplitSize->setCurrentIndex(0);
  }
  Op_ComboBox2->setEnabled(levelAndVolumes);
  cb_SplitSize->setEnabled(levelAndVolumes);
  // A format that cannot encrypt takes no password: the fields are disabled but keep what was
  // typed, so that going back to ZIP or 7Z finds it again, and OK refuses while any of it is
  // there (an archive is never written without the password asked for).
  const bool password = app::FormatTakesPassword(format);
  for (QWidget* control : {static_cast<QWidget*>(PS_Edit1), static_cast<QWidget*>(PS_Edit2),
                           static_cast<QWidget*>(cbPassword)}) {
    control->setEnabled(password);
  }
}

void TZip_Addcompression_Form::cb_SplitSizeChange(int index) {
  const bool typed = index == app::kTypedVolumeSizeIndex;
  // Nothing to do when the mode already matches; moving between two preset items, for example,
  // keeps the list read-only.
  if (typed == cb_SplitSize->isEditable()) return;
  cb_SplitSize->setEditable(typed);
  // The unit list is usable only for a typed size; leaving typed mode disables it but keeps its
  // choice.
  cb_VolumeType->setEnabled(typed);
  if (typed) {
    // The typed size is what the person types: no completion from the preset sizes ("1"
    // would become "10MB").
    cb_SplitSize->setCompleter(nullptr);
    // The filter sees each key before the line edit does, so eventFilter can drop rejected
    // characters.
    cb_SplitSize->lineEdit()->installEventFilter(this);
    // Selecting the whole field and focusing it makes the first keystroke replace the preset text
    // shown.
    cb_SplitSize->lineEdit()->selectAll();
    cb_SplitSize->lineEdit()->setFocus();
  }
}

bool TZip_Addcompression_Form::eventFilter(QObject* watched, QEvent* event) {
  // The typed volume size takes digits, Backspace, Ctrl+C and Ctrl+V; other characters are
  // dropped, keys without a character (arrows, Delete) work as usual.
  if (event->type() == QEvent::KeyPress && cb_SplitSize->isEditable() && watched == cb_SplitSize->lineEdit()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning false lets a key through to the line edit; returning true swallows it.
    if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_C || key->key() == Qt::Key_V)) return false;
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Escape) return false;
    const QString text = key->text();
    if (text.isEmpty()) return false;
    // Only the first code point of the key's text is judged, and the key is swallowed when
    // AcceptVolumeSizeCharacter rejects it.
    return !app::AcceptVolumeSizeCharacter(text.toUcs4().value(0));
  }
  return QDialog::eventFilter(watched, event);
}

void TZip_Addcompression_Form::cbPasswordClick(bool show) {
  const QLineEdit::EchoMode mode = show ? QLineEdit::Normal : QLineEdit::Password;
  PS_Edit1->setEchoMode(mode);
  PS_Edit2->setEchoMode(mode);
}

void TZip_Addcompression_Form::btnBrowseClick() {
  QFileDialog dialog(this, TrText("압축하기"));
  // In save mode with a default suffix, a name chosen without an extension gets ".zip", whichever
  // filter is selected.
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("zip"));
  dialog.setNameFilters({QStringLiteral("*.zip"), QStringLiteral("*.7z"), QStringLiteral("*.bz2"),
                         QStringLiteral("*.tar"), QStringLiteral("*.gzip"), QStringLiteral("*.xz"),
                         QStringLiteral("*.wim")});
  // A name already in the field is preselected in the dialog.
  if (!edtFilename->text().isEmpty()) dialog.selectFile(edtFilename->text());
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    // The chosen path replaces the field as given; the format list is not changed to match its
    // extension.
    edtFilename->setText(dialog.selectedFiles().constFirst());
    nameFollowsList_ = false;
  }
}

void TZip_Addcompression_Form::btnOKClick() {
  // The form check gets whether the list is empty, the format index and both password fields. Any
  // message it returns is shown translated, and the dialog stays open.
  if (const auto message = app::CheckNewArchiveForm(FList.Empty(), Op_ComboBox1->currentIndex(),
                                                    PS_Edit1->text().toStdString(), PS_Edit2->text().toStdString())) {
    AppMessageBox(this, TrText(*message), QMessageBox::NoIcon, QMessageBox::Ok);
    return;
  }
  // A name typed with another extension decides the format too.
  if (const auto message = app::CheckPasswordForName(FileName(), PS_Edit1->text().toStdString())) {
    AppMessageBox(this, TrText(*message), QMessageBox::NoIcon, QMessageBox::Ok);
    return;
  }
  accept();
}

void TZip_Addcompression_Form::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The null test covers a language change delivered before CreateControls has made the lists.
  if (event->type() == QEvent::LanguageChange && Op_ComboBox2) {
    // Items are updated in place, so the chosen level, the size and any typed text survive. The
    // total is recomposed because lblTotalSize is kept out of translation.
    FillTranslatedItems(Op_ComboBox2, cb_SplitSize);
    lblTotalSize->setText(QString::fromStdString(FList.TotalText()));
  }
}

}  // namespace velmor::forms
