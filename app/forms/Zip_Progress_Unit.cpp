/*
 * Shows the progress of an archive operation in a fixed-width dialog and lets the user pause or
 * stop it. OnProgress runs on the engine's thread: it scales the counts into atomics and posts one
 * data-less event. On the window thread, event and WMProgress then apply the latest values through
 * ApplyProgress at most once every 25 ms, and a single-shot timer catches reports that come too
 * soon. A 10 ms timer polls the archive's current item index to update the name line. Pause and
 * Stop only set atomic flags, which OnProgress and the archive read.
 */
#include "app/forms/Zip_Progress_Unit.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "app/browser/cell_text.h"
#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/form_translation.h"
#include "app/forms/message_font.h"
#include "app/dialog_logic/progress_math.h"
#include "engine/compression_archive.h"

namespace velmor::forms {

namespace {

constexpr int kNameTimerMs = 10;
// At most about 40 updates of the bar a second, however often the engine reports.
constexpr int kMinimumRepaintGapMs = 25;
constexpr auto kPauseSleep = std::chrono::milliseconds(5);
constexpr unsigned long kFinishedPauseMs = 500;
constexpr int kFormWidth = 420;
constexpr int kNameLineCharacters = 60;

}  // namespace

// --- The bar ---

TPercentProgressBar::TPercentProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);  // the style's own text would stand beside or under ours
  // The range is 0..1 rather than 0..0, because an empty range would show the bar as a busy
  // indicator.
  setRange(0, 1);
  setValue(0);
}

QString TPercentProgressBar::PercentText() const {
  return QString::number(app::ProgressPercent(value(), minimum(), maximum())) + u'%';
}

void TPercentProgressBar::paintEvent(QPaintEvent* event) {
  // The base bar is painted first, so the percentage, drawn with a transparent background, lands
  // on top of it.
  QProgressBar::paintEvent(event);
  QPainter painter(this);
  painter.setFont(MessageFont());
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, PercentText());
}

// --- The window ---

TZip_Progress_Form::TZip_Progress_Form(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Zip_Progress_Form"));
  setWindowTitle(QStringLiteral("작업중"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  KeepUntranslated(Label1);  // entry names are data
  ProgressBar1 = new TPercentProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  Button1 = NewDialogButton(this, "Button1", "일시중지");
  Button2 = NewDialogButton(this, "Button2", "중지");

  auto* buttons = RightAlignedRow({Button1, Button2});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  layout->addLayout(buttons);

  tmFileName = new QTimer(this);
  tmFileName->setObjectName(QStringLiteral("tmFileName"));
  tmFileName->setInterval(kNameTimerMs);
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setSingleShot(true);

  connect(Button1, &QPushButton::clicked, this, &TZip_Progress_Form::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TZip_Progress_Form::Button2Click);
  connect(tmFileName, &QTimer::timeout, this, &TZip_Progress_Form::tmFileNameTimer);
  connect(refreshTimer_, &QTimer::timeout, this, &TZip_Progress_Form::ApplyProgress);

  TranslateComponent(this);
  // The name line holds up to 60 characters, wide (Hangul) ones included, within the screen.
  const int nameWidth = QFontMetrics(font()).horizontalAdvance(QString(kNameLineCharacters, QChar(0xAC00)));
  const QMargins margins = layout->contentsMargins();
  int width = std::max(kFormWidth, nameWidth + margins.left() + margins.right());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    width = std::min(width, screen->availableGeometry().width() * 9 / 10);
  }
  setFixedSize(width, sizeHint().height());
  CentreOnScreenWhenShown(this);
}

TZip_Progress_Form::~TZip_Progress_Form() = default;

void TZip_Progress_Form::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void TZip_Progress_Form::Show() { show(); }

void TZip_Progress_Form::SetArchive(engine::TJclCompressionArchive* archive) {
  Archive.store(archive);
  // With no archive there is nothing to poll; WMProgress starts the timer again once an archive is
  // set.
  if (!archive) tmFileName->stop();
}

void TZip_Progress_Form::OnProgress(int64_t value, int64_t maxValue) {
  if (maxValue != lastMax_.load()) {
    const int shift = app::ProgressShift(maxValue);
    FShift.store(shift);
    scaledMax_.store(maxValue >> shift);
    lastMax_.store(maxValue);
  }
  // The position is scaled by the current shift; for example, a shift of 8 turns 1,000,000 into
  // 3906.
  scaledPosition_.store(value >> FShift.load());
  // One event at a time: the handler reads whatever values are latest when it runs.
  if (!eventPending_.exchange(true)) QCoreApplication::postEvent(this, new QEvent(kProgressEvent));

  const bool onWindowThread = QThread::currentThread() == thread();
  // While the engine works on the window thread, nothing else would run there, so pending events
  // are handled here, including the event just posted and any button clicks.
  if (onWindowThread) QCoreApplication::processEvents();
  // While paused, the caller is held here in 5 ms naps; Stop clears the flag, so a paused
  // operation can still be cancelled.
  while (FPause.load()) {
    if (onWindowThread) QCoreApplication::processEvents();
    std::this_thread::sleep_for(kPauseSleep);
  }
}

bool TZip_Progress_Form::event(QEvent* event) {
  if (event->type() == kProgressEvent) {
    // The flag is cleared before handling, so a report that arrives during WMProgress posts a
    // fresh event instead of being dropped.
    eventPending_.store(false);
    WMProgress();
    return true;
  }
  return QDialog::event(event);
}

void TZip_Progress_Form::WMProgress() {
  if (Archive.load() && !tmFileName->isActive()) tmFileName->start();
  if (refreshTimer_->isActive()) return;  // the values are applied when it fires
  // If nothing has been applied yet, a full gap is assumed. For example, 10 ms after the last
  // apply the timer is started for 15 ms, and further reports within that time only wait for it.
  const qint64 since = sinceLastApply_.isValid() ? sinceLastApply_.elapsed() : kMinimumRepaintGapMs;
  if (since >= kMinimumRepaintGapMs) {
    ApplyProgress();
  } else {
    refreshTimer_->start(static_cast<int>(kMinimumRepaintGapMs - since));
  }
}

void TZip_Progress_Form::ApplyProgress() {
  if (finished_) return;  // the full bar stays
  sinceLastApply_.restart();
  const int64_t maximum = scaledMax_.load();
  // The position is held to 0..maximum so that a value past the total cannot overfill the bar.
  const int64_t position = std::clamp<int64_t>(scaledPosition_.load(), 0, std::max<int64_t>(maximum, 0));
  if (maximum <= 0) {
    // An empty range would turn the bar into a busy indicator.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    return;
  }
  // The maximum is set before the value, because QProgressBar ignores a value outside its current
  // range.
  ProgressBar1->setMaximum(static_cast<int>(maximum));
  ProgressBar1->setValue(static_cast<int>(position));
}

void TZip_Progress_Form::tmFileNameTimer() {
  engine::TJclCompressionArchive* archive = Archive.load();
  if (!archive) return;
  const int index = archive->CurrentItemIndex.load();
  // If the index is unchanged there is nothing to redraw. An out-of-range index is still
  // remembered, so it is not checked again until it changes.
  if (index == FCurrentItemIndex) return;
  FCurrentItemIndex = index;
  if (index >= 0 && static_cast<size_t>(index) < archive->ItemCount()) {
    Label1->setText(
        QString::fromStdString(browser::VisibleName(app::NameLineText(archive->Items(static_cast<size_t>(index)).PackedName.str()))));
  }
}

void TZip_Progress_Form::ShowName(const std::string& name) {
  Label1->setText(QString::fromStdString(browser::VisibleName(name)));
}

void TZip_Progress_Form::ShowFinished() {
  // From here on ApplyProgress returns at once, so a late report or a pending refresh cannot pull
  // the full bar back.
  finished_ = true;
  refreshTimer_->stop();
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(100);
  ProgressBar1->repaint();
  // The full bar is repainted and pending events run before the 500 ms pause, which blocks the
  // calling thread while the finished bar stays in view.
  QCoreApplication::processEvents();
  QThread::msleep(kFinishedPauseMs);
}

void TZip_Progress_Form::Button1Click() {
  // This toggles pause; while the flag is set, the engine's thread waits inside OnProgress.
  const bool paused = !FPause.load();
  FPause.store(paused);
  SetSourceText(Button1, "text", paused ? "계속" : "일시중지");
}

void TZip_Progress_Form::Button2Click() {
  // Pause is cleared first, so an engine held in OnProgress leaves its loop and reaches the cancel
  // flags.
  if (FPause.exchange(false)) SetSourceText(Button1, "text", "일시중지");
  CancelCurrentOperation.store(true);
  // The archive gets its own cancel flag, in addition to the window's flag that Cancelled reports.
  if (engine::TJclCompressionArchive* archive = Archive.load()) archive->CancelCurrentOperation = true;
}

void TZip_Progress_Form::reject() {
  Button2Click();
  QDialog::reject();
}

void TZip_Progress_Form::keyPressEvent(QKeyEvent* event) {
  // Escape does not stop the operation; only Stop and the close box do.
  if (event->key() == Qt::Key_Escape) {
    // Accepting the key keeps it from QDialog's handler, which would reject the dialog and so
    // cancel the operation.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace velmor::forms
