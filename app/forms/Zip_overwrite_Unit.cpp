/*
 * Builds and runs the modal question shown when an extracted entry would land on an existing file.
 * The constructor lays out a folder link, two framed boxes made by FileBox (existing file and
 * entry), three radio choices in a button group, and an apply-to-all check box. OverWriteShow has
 * FillFor put the paths, icon, sizes and times into those widgets, then runs exec. The answer
 * lives in FSelButton_Num: showEvent resets it to 0 on each showing, a radio click stores the
 * button's group id, and the cancel paths store 3.
 */
#include "app/forms/Zip_overwrite_Unit.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeZone>
#include <algorithm>
#include <filesystem>

#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/file_icons.h"
#include "app/forms/form_translation.h"
#include "app/forms/message_font.h"
#include "app/forms/overwrite_size_text.h"
#include "app/dialog_logic/unique_name.h"

namespace velmor::forms {

namespace {

constexpr int kHeadingPixelSize = 16;
constexpr int kIconSide = 30;
// FileTime counts 100-nanosecond ticks, so 10,000,000 ticks make one second.
constexpr uint64_t kFileTimeTicksPerSecond = 10000000;

// The date and the time each use the locale's short form, joined by one space.
QString LocaleDateTimeText(const QDate& date, const QTime& time) {
  const QLocale locale;
  return locale.toString(date, QLocale::ShortFormat) + u' ' + locale.toString(time, QLocale::ShortFormat);
}

QString ModifiedText(const QString& dateTime) { return dateTime + u' ' + TrText("수정됨"); }

// Passed to OverwriteSizeText as the separator, so sizes follow the user's number format.
QString DecimalSeparator() { return QLocale().decimalPoint(); }

QString SizeText(uint64_t bytes) {
  return QString::fromStdString(OverwriteSizeText(bytes, DecimalSeparator().toStdString()));
}

void MakeBold(QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  widget->setFont(font);
}

// A framed box: the type's icon beside a size line and a time line.
QFrame* FileBox(QWidget* parent, const char* name, QLabel*& icon, QLabel*& size, QLabel*& date, const char* iconName,
                const char* sizeName, const char* dateName) {
  // The label pointers are written through the reference parameters, so the caller's members end
  // up pointing at labels owned by this box.
  auto* box = new QFrame(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  icon = new QLabel(box);
  icon->setObjectName(QString::fromLatin1(iconName));
  icon->setFixedSize(kIconSide, kIconSide);
  size = new QLabel(box);
  size->setObjectName(QString::fromLatin1(sizeName));
  date = new QLabel(box);
  date->setObjectName(QString::fromLatin1(dateName));
  // The size and time labels are marked before TranslateComponent runs at the end of the
  // constructor.
  for (QLabel* data : {size, date}) KeepUntranslated(data);
  auto* texts = new QVBoxLayout;
  texts->addWidget(size);
  texts->addWidget(date);
  auto* layout = new QHBoxLayout(box);
  layout->addWidget(icon, 0, Qt::AlignTop);
  layout->addLayout(texts, 1);
  return box;
}

}  // namespace

QString StoredFileTimeText(engine::FileTime time) {
  // 0 stands for no stored time, and the empty result leaves the entry's time label unset in
  // FillFor.
  if (time == 0) return {};
  // Built once, in UTC, so addSecs adds plain seconds with no daylight-saving shifts.
  static const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), QTimeZone::utc());
  // Integer division drops the sub-second ticks. For example, 116444736000000000 ticks give
  // 11644473600 seconds, which is 1970-01-01 00:00.
  const QDateTime stored = epoch.addSecs(static_cast<qint64>(time / kFileTimeTicksPerSecond));
  // Large tick counts land far beyond year 9999, and those are treated as out of range.
  if (!stored.isValid() || stored.date().year() > 9999) return {};
  // The calendar fields as stored: no conversion to the local zone.
  return LocaleDateTimeText(stored.date(), stored.time());
}

TZip_OverWrite_Form::TZip_OverWrite_Form(TShowInFolder showInFolder, QWidget* parent)
    : QDialog(parent), showInFolder_(std::move(showInFolder)) {
  setObjectName(QStringLiteral("Zip_OverWrite_Form"));
  setWindowTitle(QStringLiteral("중복 파일 확인"));
  // The frame offers a title and a close box only, with no minimise or maximise buttons, and it
  // stays on top of other windows.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

  // Captions are written in Korean here, and TranslateComponent(this) runs only once every widget
  // exists.
  lblTitle = new QLabel(QStringLiteral("이미 동일한 파일이 있습니다."), this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  LinkExplorer = new QLabel(this);
  LinkExplorer->setObjectName(QStringLiteral("LinkExplorer"));
  // Rich text lets the name show as an anchor. The "#" target is never followed, because
  // linkActivated only calls showInFolder_.
  LinkExplorer->setTextFormat(Qt::RichText);
  LinkExplorer->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  lblPath = new QLabel(this);
  lblPath->setObjectName(QStringLiteral("lblPath"));
  // Plain text, so a path holding "<" or "&" is shown as it is and never read as markup.
  lblPath->setTextFormat(Qt::PlainText);
  for (QLabel* data : {LinkExplorer, lblPath}) KeepUntranslated(data);

  auto* lblExisting = new QLabel(QStringLiteral("기존 파일을"), this);
  lblExisting->setObjectName(QStringLiteral("lblExisting"));
  QFrame* existingBox =
      FileBox(this, "pnlExisting", imgIcon1, Size_Label1, LastDate_label1, "imgIcon1", "Size_Label1", "LastDate_label1");
  auto* lblReplace = new QLabel(QStringLiteral("압축 풀 파일로 바꾸시겠습니까?"), this);
  lblReplace->setObjectName(QStringLiteral("lblReplace"));
  QFrame* entryBox =
      FileBox(this, "pnlEntry", imgIcon2, size_Label2, LastDate_label2, "imgIcon2", "size_Label2", "LastDate_label2");

  RadioButton1 = new QRadioButton(QStringLiteral("예  ( 대상 폴더에 있는 파일을 이동하는 파일로 덮어씁니다.)"), this);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton2 =
      new QRadioButton(QStringLiteral("아니요  ( 파일이 변경되지 않습니다. 대상 폴더의 파일을 그대로 둡니다.)"), this);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  RadioButton3 = new QRadioButton(QStringLiteral("자동으로 이름 변경  ( 파일의 이름을 자동변경하여 저장합니다.)"), this);
  RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
  // Ids 0, 1 and 2 match SelButton_Num's codes (overwrite, keep, new name), and the lambda copies
  // the clicked id into FSelButton_Num.
  auto* choices = new QButtonGroup(this);
  choices->addButton(RadioButton1, 0);
  choices->addButton(RadioButton2, 1);
  choices->addButton(RadioButton3, 2);
  connect(choices, &QButtonGroup::idClicked, this, [this](int id) { FSelButton_Num = id; });

  CheckBox1 = new QCheckBox(QStringLiteral("모든 파일 적용"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  // Checked by default, so unless it is unticked the answer covers every further clash.
  CheckBox1->setChecked(true);
  btnOK = NewDialogButton(this, "btnOK", "확인");
  // NewDialogButton turns autoDefault off, so Enter goes to OK whichever button has focus.
  btnOK->setDefault(true);
  btnCancel = NewDialogButton(this, "btnCancel", "취소");
  // OK accepts with whatever FSelButton_Num holds, which is 0 when no radio button was clicked
  // during this showing.
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &TZip_OverWrite_Form::btnCancelClick);
  // FFileName is read at click time, so the link opens the folder of the file FillFor last set. An
  // empty showInFolder_ makes the link do nothing.
  connect(LinkExplorer, &QLabel::linkActivated, this, [this] {
    if (showInFolder_) showInFolder_(FFileName);
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBox1);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addWidget(LinkExplorer);
  layout->addWidget(lblPath);
  layout->addSpacing(6);
  layout->addWidget(lblExisting);
  layout->addWidget(existingBox);
  layout->addWidget(lblReplace);
  layout->addWidget(entryBox);
  layout->addSpacing(6);
  layout->addWidget(RadioButton1);
  layout->addWidget(RadioButton2);
  layout->addWidget(RadioButton3);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  // The dialog takes its layout's size hint, so it grows when FillFor sets a longer path, name or
  // proposal.
  layout->setSizeConstraint(QLayout::SetFixedSize);  // fixed size, not resizable

  TranslateComponent(this);
  QFont heading = MessageFont();
  heading.setPixelSize(kHeadingPixelSize);
  heading.setBold(true);
  lblTitle->setFont(heading);
  for (QWidget* bold : std::initializer_list<QWidget*>{LinkExplorer, lblExisting, lblReplace, RadioButton1,
                                                       RadioButton2, RadioButton3}) {
    MakeBold(bold);
  }
  // Installs a show-time filter, so the dialog is recentred each time exec shows it.
  CentreOnMainWindowWhenShown(this);
}

void TZip_OverWrite_Form::FillFor(const std::string& AoriFileName, const std::string& AFileName, uint64_t AFilesize,
                                  engine::FileTime ALastDate) {
  // For "/data/a/b.txt", the link shows "b.txt" and lblPath shows "/data/a".
  const std::filesystem::path existing(AoriFileName);
  const QString name = QString::fromStdString(existing.filename().string());
  FFileName = AoriFileName;
  lblPath->setText(QString::fromStdString(existing.parent_path().string()));
  // The name is escaped because the label reads rich text. The tooltip takes it raw.
  LinkExplorer->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(name.toHtmlEscaped()));
  LinkExplorer->setToolTip(name);

  // Only the file-name part of the proposed path goes into the third choice's caption.
  const std::string proposal = std::filesystem::path(app::ProposedNewName(AoriFileName)).filename().string();
  RadioButton3->setText(TrText("자동으로 이름 변경") + QStringLiteral("  ( \"") + QString::fromStdString(proposal) +
                        u'"' + TrText("(으)로 변경") + u')');

  // One icon, chosen from AFileName's type, serves both boxes.
  TFileIcons icons;
  const QIcon icon = icons.ForFileName(QString::fromStdString(AFileName));
  QPixmap picture = icon.pixmap(QSize(kIconSide, kIconSide));
  // The pixmap may come back at another size than asked, so it is forced to exactly 30×30. A null
  // pixmap is set as it is.
  if (!picture.isNull() && picture.size() != QSize(kIconSide, kIconSide)) {
    picture = picture.scaled(kIconSide, kIconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  imgIcon1->setPixmap(picture);
  imgIcon2->setPixmap(picture);

  const QFileInfo info(QString::fromStdString(AoriFileName));
  // The max keeps a negative size from wrapping into a huge value in the unsigned cast.
  Size_Label1->setText(SizeText(static_cast<uint64_t>(std::max<qint64>(info.size(), 0))));
  const QDateTime modified = info.lastModified();  // local time
  // Unlike the entry's stored time, this is the file system's time shown in local time.
  if (modified.isValid()) LastDate_label1->setText(ModifiedText(LocaleDateTimeText(modified.date(), modified.time())));

  size_Label2->setText(SizeText(AFilesize));
  if (const QString stored = StoredFileTimeText(ALastDate); !stored.isEmpty()) {
    LastDate_label2->setText(ModifiedText(stored));
  }
}

void TZip_OverWrite_Form::OverWriteShow(const std::string& AoriFileName, const std::string& AFileName,
                                        uint64_t AFilesize, engine::FileTime ALastDate) {
  // The dialog is filled before exec, so the centring filter measures the filled size.
  FillFor(AoriFileName, AFileName, AFilesize, ALastDate);
  exec();
  // The labels stop holding the pixmaps until the next FillFor.
  imgIcon1->clear();
  imgIcon2->clear();
}

bool TZip_OverWrite_Form::ApplyToAll() const { return CheckBox1->isChecked(); }

void TZip_OverWrite_Form::showEvent(QShowEvent* event) {
  // Each showing starts from "overwrite" with RadioButton1 checked, so a choice from an earlier
  // clash never carries over.
  FSelButton_Num = 0;
  RadioButton1->setChecked(true);
  QDialog::showEvent(event);
}

void TZip_OverWrite_Form::btnCancelClick() {
  // 3 means stop, and it is set before reject so that the caller reads it after exec returns.
  FSelButton_Num = 3;
  reject();
}

void TZip_OverWrite_Form::closeEvent(QCloseEvent* event) {
  // The close box answers with the current choice, as "확인" does.
  event->accept();
  // accept ends exec as Accepted and leaves FSelButton_Num as the radio buttons set it.
  accept();
}

void TZip_OverWrite_Form::keyPressEvent(QKeyEvent* event) {
  // Escape is "취소": nothing is overwritten while the person has not chosen.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    btnCancelClick();
    return;
  }
  // Every other key, Enter included, keeps QDialog's handling.
  QDialog::keyPressEvent(event);
}

}  // namespace velmor::forms
