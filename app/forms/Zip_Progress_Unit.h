#pragma once
// The progress window of one archive operation: the name of the entry being processed, a bar
// that prints its percentage, Pause/Continue and Stop.
//
// The engine reports progress on the thread that runs it: the window thread while extracting,
// a worker while writing. OnProgress only stores the scaled values in atomics and posts an
// event that carries no data; the window thread reads the latest values when the event
// arrives, at most a few dozen times a second. Pause holds the engine's thread inside
// OnProgress; on the window thread it keeps events flowing meanwhile, on a worker it only
// sleeps and never touches a widget.
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>
#include <atomic>
#include <cstdint>
#include <string>

#include "app/session/session_ui.h"

class QLabel;
class QPushButton;
class QTimer;

namespace velmor::forms {

// A smooth bar that paints "N%" centred over itself after painting the bar.
class TPercentProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit TPercentProgressBar(QWidget* parent = nullptr);
  // The text painted over the bar: (position - minimum) * 100 / (maximum - minimum) and "%".
  QString PercentText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TZip_Progress_Form : public QDialog, public app::TProgressUI {
  Q_OBJECT

 public:
  // The event posted by OnProgress ("WM_USER + 153"); it carries no data.
  static constexpr QEvent::Type kProgressEvent = static_cast<QEvent::Type>(QEvent::User + 153);

  explicit TZip_Progress_Form(QWidget* parent = nullptr);
  ~TZip_Progress_Form() override;

  // --- TProgressUI ---
  void SetCaption(const std::string& caption) override;
  void Show() override;
  void SetArchive(engine::TJclCompressionArchive* archive) override;
  // Any thread. Stores the scaled values, posts kProgressEvent (one at a time), lets the
  // window thread's events run when called there, and holds the caller while paused.
  void OnProgress(int64_t value, int64_t maxValue) override;
  void ShowName(const std::string& name) override;
  bool Cancelled() const override { return CancelCurrentOperation.load(); }
  void ShowFinished() override;

  bool Paused() const { return FPause.load(); }
  // The right shift that scales the engine's byte counts into the bar's 24 bits.
  int Shift() const { return FShift.load(); }

  // Stop was pressed or the window was closed.
  std::atomic<bool> CancelCurrentOperation{false};

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The close box: stops like Button2.
  void reject() override;

 private:
  void WMProgress();
  void ApplyProgress();
  void tmFileNameTimer();
  void Button1Click();
  void Button2Click();

  QLabel* Label1 = nullptr;
  TPercentProgressBar* ProgressBar1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QTimer* tmFileName = nullptr;
  QTimer* refreshTimer_ = nullptr;  // applies values that arrived too soon after the last paint
  QElapsedTimer sinceLastApply_;

  int FCurrentItemIndex = -1;
  std::atomic<bool> FPause{false};
  std::atomic<engine::TJclCompressionArchive*> Archive{nullptr};
  // Written by the engine's thread, read by the window thread.
  std::atomic<int> FShift{0};
  std::atomic<int64_t> lastMax_{0};
  std::atomic<int64_t> scaledMax_{0};
  std::atomic<int64_t> scaledPosition_{0};
  std::atomic<bool> eventPending_{false};
  bool finished_ = false;
};

}  // namespace velmor::forms
