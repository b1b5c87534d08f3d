// The main window's commands: command groups, open, close, help, exit, language, code page,
// view styles, the folder pane, and the work done when the window is first shown.
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "app/forms/folder_list_model.h"
#include "app/forms/form_translation.h"
#include "app/forms/help_page.h"
#include "app/forms/open_dialog_filter.h"
#include "app/forms/qt_catalogue.h"
#include "app/forms/zip_main_Unit.h"
#include "app/session/hand_off.h"
#include "app/session/zip_dm_unit.h"
#include "common/platform_folders.h"
#include "common/text_utf.h"
#include "engine/format_registry.h"

namespace velmor::forms {

namespace {

struct TCodePageChoice {
  const char* Code;     // as the settings store it
  const char* Caption;  // Korean message id
};

// The code pages offered for ZIP names stored without the UTF-8 flag.
constexpr TCodePageChoice kCodePageChoices[] = {
    {"auto", "자동(&A)"},
    {"CP949", "한국어 (CP949)"},
    {"CP932", "일본어 (CP932)"},
    {"GBK", "중국어 간체 (GBK)"},
    {"Big5", "중국어 번체 (BIG5)"},
    {"CP866", "키릴 문자 (CP866)"},
    {"CP437", "영어 DOS (CP437)"},
    {"UTF-8", "유니코드 (UTF-8)"},
};

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return common::AsciiUpper(a) == common::AsciiUpper(b);
}

}  // namespace

// --- Command groups ---

void Tzip_main_Form::EnableBtn(bool ABool) {
  FOpen = ABool;
  for (QAction* action : {mnuClose, mnuSendMail, mnuExtract, tbtnExtract}) action->setEnabled(ABool);
  UpdateFeatureCommands();
}

void Tzip_main_Form::SetOpenFileBtn(bool Abool) {
  FCanEdit = Abool;
  for (QAction* action : {mnuAdd, mnuCopy, mnuPaste, tbtnFileAdd}) action->setEnabled(Abool);
  UpdateFeatureCommands();
}

// --- First show ---

bool Tzip_main_Form::NamesAnArchiveToOpen(const std::string& argument) const {
  if (argument.empty()) return false;
  // "CTM_<n>" that did not run as a hand-off (no list file, a code of 1) is no file name.
  if (app::HandOffCode(argument) != -1) return false;
  // A language chosen on the command line ("Velmor en_US x.zip" and the like).
  std::string code = argument;
  std::replace(code.begin(), code.end(), '_', '-');
  std::vector<std::string> languages = session_.GetListOfLanguages();
  languages.push_back("ko-KR");
  std::error_code ignored;
  const bool isLanguage = std::any_of(languages.begin(), languages.end(),
                                      [&](const std::string& language) { return SameIgnoringAsciiCase(language, code); });
  return !isLanguage || std::filesystem::exists(argument, ignored);
}

void Tzip_main_Form::FirstShow() {
  EnableBtn(false);
  SetOpenFileBtn(false);
  // The shell's hand-off list and files left loose in the working folders (by earlier
  // versions). What sessions extract lies in folders of their own: an ended one's go, a
  // running one's stay.
  std::error_code ignored;
  for (const auto& folder : {app::NestedArchiveFolder(), app::NestedArchiveFolder() / "img"}) {
    for (std::filesystem::directory_iterator it(folder, ignored), end; !ignored && it != end; it.increment(ignored)) {
      if (it->is_regular_file(ignored)) std::filesystem::remove(it->path(), ignored);
    }
    ignored.clear();
  }
  app::RemoveStaleWorkFolders();
  if (!arguments_.empty() && NamesAnArchiveToOpen(arguments_.front())) LoadArchive(arguments_.front());
  SetListViewStyle(lvsDetails);
  FitFolderPaneTitle();
  ClearPreview();
}

// --- Open, close, help, exit ---

void Tzip_main_Form::BuildOpenDialogFilter() {
  std::vector<std::string> lists;
  const auto& registry = engine::TJclCompressionArchiveFormats::Instance();
  for (size_t i = 0; i < registry.GetDecompressFormatCount(); ++i) {
    lists.push_back(registry.GetDecompressFormat(i).ArchiveExtensions());
  }
  openDialogFilter_ = OpenDialogFilter(_T("모든 압축파일"), ArchiveMasks(lists), _T("모든 파일"));
}

void Tzip_main_Form::OpenArchiveCommand() {
  const QString chosen = QFileDialog::getOpenFileName(this, TrText("압축열기"), QString(),
                                                      QString::fromStdString(openDialogFilter_));
  if (!chosen.isEmpty()) LoadArchive(chosen.toStdString());
}

void Tzip_main_Form::CloseArchiveCommand() {
  // The list lets go of the entries before the session frees them.
  ClearArchiveView();
  session_.CloseArchive();
  FTree = browser::TFolderTree();
  EnableBtn(false);
  SetOpenFileBtn(false);
  SetPreviewVisible(false);
}

void Tzip_main_Form::HelpCommand() {
  // The page in the interface language, opened in the desktop's browser; none installed: nothing.
  const std::filesystem::path help = HelpPagePath(common::ProgramPath(), session_.Language());
  if (!help.empty()) QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(help.string())));
}

void Tzip_main_Form::ExitWithoutQuestion() {
  closeWithoutQuestion_ = true;
  close();
  QCoreApplication::quit();
}

// --- Language ---

void Tzip_main_Form::BuildLanguageMenu() {
  FLangList = session_.GetListOfLanguages();
  FLangList.push_back("ko-KR");
  std::stable_sort(FLangList.begin(), FLangList.end(), [](const std::string& a, const std::string& b) {
    return common::AsciiUpper(a) < common::AsciiUpper(b);
  });

  languageGroup_ = new QActionGroup(this);
  mnuLangAuto->setCheckable(true);
  mnuLangAuto->setChecked(true);
  languageGroup_->addAction(mnuLangAuto);
  mnuLanguage->addAction(mnuLangAuto);
  connect(mnuLangAuto, &QAction::triggered, this, [this] {
    ApplyLanguage("");
    mnuLangAuto->setChecked(true);
  });

  const std::string current = session_.Language();
  for (std::size_t i = 0; i < FLangList.size(); ++i) {
    auto* item = new QAction(QString::fromStdString(app::Tzip_dm::ISO2Language(FLangList[i])), mnuLanguage);
    item->setObjectName(QStringLiteral("mnuLang_%1").arg(QString::fromStdString(FLangList[i])));
    item->setData(static_cast<int>(i));
    item->setCheckable(true);
    KeepUntranslated(item);  // language names are shown in English in every language
    languageGroup_->addAction(item);
    mnuLanguage->addAction(item);
    if (SameIgnoringAsciiCase(FLangList[i], current)) item->setChecked(true);
    connect(item, &QAction::triggered, this, [this, item] {
      ApplyLanguage(FLangList[static_cast<std::size_t>(item->data().toInt())]);
      item->setChecked(true);
    });
  }
}

void Tzip_main_Form::ApplyLanguage(const std::string& code) {
  UseQtCatalogue(session_.SetLanguage(code));
  RetranslateOpenForms();
}

// --- Code page ---

void Tzip_main_Form::BuildCodePageMenu() {
  codePageGroup_ = new QActionGroup(this);
  const std::string current = session_.CodePage();
  for (const TCodePageChoice& choice : kCodePageChoices) {
    auto* item = new QAction(QString::fromUtf8(choice.Caption), mnuCodePage);
    item->setObjectName(QStringLiteral("mnuCodePage_%1").arg(QString::fromLatin1(choice.Code)));
    item->setCheckable(true);
    item->setChecked(SameIgnoringAsciiCase(choice.Code, current));
    SetSourceText(item, "text", choice.Caption);
    codePageGroup_->addAction(item);
    mnuCodePage->addAction(item);
    const std::string code = choice.Code;
    connect(item, &QAction::triggered, this, [this, code] { ChooseCodePage(code); });
  }
}

void Tzip_main_Form::ChooseCodePage(const std::string& codePage) {
  if (!session_.SetCodePage(codePage)) return;
  for (QAction* item : codePageGroup_->actions()) {
    if (item->objectName() == QStringLiteral("mnuCodePage_%1").arg(QString::fromStdString(codePage))) {
      item->setChecked(true);
    }
  }
  // Names are decoded when the archive is read, so the shown archive is read again.
  if (FOpen) ReloadKeepingFolder();
}

// --- View ---

void Tzip_main_Form::SetListViewStyle(int style) {
  FListView_Index = style;
  const bool hadFocus = listStack_->currentWidget() && listStack_->currentWidget()->hasFocus();
  switch (style) {
    case lvsIcons:
      zip_ListViewIcons->setViewMode(QListView::IconMode);
      zip_ListViewIcons->setIconSize(QSize(32, 32));
      zip_ListViewIcons->setGridSize(QSize(96, 72));
      zip_ListViewIcons->setWordWrap(true);
      zip_ListViewIcons->setFlow(QListView::LeftToRight);
      zip_ListViewIcons->setWrapping(true);
      listStack_->setCurrentWidget(zip_ListViewIcons);
      mnuViewIcons->setChecked(true);
      break;
    case lvsList:
      zip_ListViewIcons->setViewMode(QListView::ListMode);
      zip_ListViewIcons->setIconSize(QSize(16, 16));
      zip_ListViewIcons->setGridSize(QSize());
      zip_ListViewIcons->setWordWrap(false);
      zip_ListViewIcons->setFlow(QListView::TopToBottom);
      zip_ListViewIcons->setWrapping(true);
      listStack_->setCurrentWidget(zip_ListViewIcons);
      mnuViewList->setChecked(true);
      break;
    default:
      FListView_Index = lvsDetails;
      listStack_->setCurrentWidget(zip_ListView);
      mnuViewDetails->setChecked(true);
      break;
  }
  if (hadFocus) listStack_->currentWidget()->setFocus();
}

void Tzip_main_Form::NextViewStyle() { SetListViewStyle(NextListViewStyle(FListView_Index)); }

void Tzip_main_Form::ToggleFolderPane() {
  if (left_Panel->isVisible()) {
    left_Panel->hide();
    return;
  }
  left_Panel->show();
  const QList<int> sizes = Splitter2->sizes();
  if (sizes.value(0) <= 0) {
    const int total = sizes.value(0) + sizes.value(1);
    Splitter2->setSizes({FLeftPanelWidth, std::max(0, total - FLeftPanelWidth)});
  }
}

}  // namespace velmor::forms
