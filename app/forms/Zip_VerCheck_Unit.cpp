/*
 * Builds the update notice window with fixed geometry and, when the deployment configures updates,
 * a background thread that checks for a new version and downloads its installer. The thread's
 * callbacks are queued onto this window's thread. There, AlertNewVersion and UpdateAbort record
 * the offer, and DownloadComplete stores the installer and shows the window if the reminder allows
 * it. The notice page is built on the first show from the offer's HTML. btnUpdateClick installs
 * the package on a helper thread while keeping the window responsive, and ShowOutcome reports the
 * result, ending the application after a successful install.
 */
#include "app/forms/Zip_VerCheck_Unit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <thread>

#include "app/forms/dialog_buttons.h"
#include "app/forms/dialog_placement.h"
#include "app/forms/form_translation.h"
#include "app/update/installer_file.h"
#include "app/update/reminder_date.h"
#include "app/session/zip_dm_unit.h"

namespace velmor::forms {
namespace {

constexpr QSize kClientSize(500, 400);

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Opens only web addresses in the desktop's browser; anything else a page links to is ignored.
void OpenWebAddress(const QUrl& url) {
  // Links with any other scheme, such as file links, are dropped.
  if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) QDesktopServices::openUrl(url);
}

}  // namespace

TfrmVersionCheck::TfrmVersionCheck(app::Tzip_dm& session, const update::TDeploymentConfig& config, QWidget* mainWindow,
                                   TRunner runner)
    : QDialog(mainWindow), session_(session), runner_(std::move(runner)) {
  setObjectName(QStringLiteral("frmVersionCheck"));
  setWindowTitle(QStringLiteral(" Velmor Update"));
  // A fixed-size dialog with only a close box, kept above other windows.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setFixedSize(kClientSize);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 8, 480, 273);
  Panel1->setAutoFillBackground(true);
  QPalette white = Panel1->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel1->setPalette(white);

  const auto label = [this](const char* name, const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    // Every label is 18 pixels high at the given position; the window uses absolute geometry
    // rather than a layout.
    l->setGeometry(x, y, w, 18);
    return l;
  };
  Label1 = label("Label1", QStringLiteral("New Version :"), 12, 288, 110);
  lbNewVersion = label("lbNewVersion", QStringLiteral("1.0.0.0"), 124, 288, 120);
  KeepUntranslated(lbNewVersion);
  Label2 = label("Label2", QStringLiteral("Current Version :"), 252, 288, 120);
  lbCurrentVersion = label("lbCurrentVersion", Q(update::RunningFileVersion()), 374, 288, 120);
  KeepUntranslated(lbCurrentVersion);

  lbHompage = label("lbHompage", Q(config.mainHost), 12, 310, 476);
  KeepUntranslated(lbHompage);
  lbHompage->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  lbHompage->setCursor(Qt::PointingHandCursor);
  // An empty host leaves the label hidden, so there is nothing to click.
  lbHompage->setVisible(!config.mainHost.empty());
  lbHompage->installEventFilter(this);

  Label3 = label("Label3", QStringLiteral("Copyright (C) Kestrune. All rights reserved."), 12, 330, 476);
  lbStatus = label("lbStatus", QString(), 12, 350, 476);
  lbStatus->setWordWrap(true);

  cbAskWeek = new QCheckBox(QStringLiteral("일주일 동안 표시하지 않음"), this);
  cbAskWeek->setObjectName(QStringLiteral("cbAskWeek"));
  cbAskWeek->setGeometry(12, 370, 230, 22);
  btnUpdate = NewDialogButton(this, "btnUpdate", "업데이트 설치");
  btnUpdate->setGeometry(290, 368, 110, 26);
  btnUpdate->setVisible(false);
  btnClose = NewDialogButton(this, "btnClose", "닫기");
  btnClose->setGeometry(406, 368, 84, 26);

  connect(cbAskWeek, &QCheckBox::clicked, this, &TfrmVersionCheck::cbAskWeekClick);
  connect(btnUpdate, &QPushButton::clicked, this, &TfrmVersionCheck::btnUpdateClick);
  // Close only hides the window; the window and its check stay alive, and it can be shown again
  // later.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::hide);

  TranslateComponent(this);
  CentreOnMainWindowWhenShown(this);

  // A reminder date still ahead ticks the box, without writing anything.
  if (!update::NoticeAllowed(session_.Settings().Update(), update::Today())) cbAskWeek->setChecked(true);

  // Without an update address no thread is made, so Updater stays null and CheckFinished answers
  // true.
  if (!config.UpdateConfigured()) return;
  update::TUpdateCheckSettings settings;
  settings.currentVersion = update::RunningFileVersion();
  settings.infoUrl = update::UpdateRequestUrl(config, settings.currentVersion);
  settings.downloadFolder = update::InstallerFolder();
  // The handlers run on the checking thread: each passes its values to this window's thread.
  update::TUpdateEvents events;
  events.onAlertNewVersion = [this](const update::TUpdateOffer& offer) {
    // The offer is copied into the queued call, so the call does not depend on the checking
    // thread's own copy.
    QMetaObject::invokeMethod(this, [this, offer] { AlertNewVersion(offer); }, Qt::QueuedConnection);
  };
  events.onDownloadComplete = [this](const std::filesystem::path& file, const std::string&) {
    // The server's "Parameter" is not passed to the installer.
    const QString name = QString::fromStdString(file.string());
    QMetaObject::invokeMethod(this, [this, name] { DownloadComplete(name); }, Qt::QueuedConnection);
  };
  events.onUpdateAbort = [this](update::TUpdateAbort, const update::TUpdateOffer& offer) {
    QMetaObject::invokeMethod(this, [this, offer] { UpdateAbort(offer); }, Qt::QueuedConnection);
  };
  // Settings and handlers are moved into the thread object. The handlers capture this, so the
  // destructor ends the thread before the window goes away.
  Updater = std::make_unique<update::TVersionUpdateThread>(std::move(settings), std::move(events));
}

TfrmVersionCheck::~TfrmVersionCheck() {
  // No handler may be queued for a window that is gone: the thread ends before the window.
  Updater.reset();
}

bool TfrmVersionCheck::CheckFinished() const { return !Updater || Updater->Finished(); }

void TfrmVersionCheck::AlertNewVersion(const update::TUpdateOffer& offer) {
  lbNewVersion->setText(Q(offer.fileVersion));
  HompageURL = Q(offer.homepageUrl);
  DownloadURL = Q(offer.installUrl);
  noticeHtml_ = Q(offer.noticeHtml);
  sha256_ = offer.sha256;
}

void TfrmVersionCheck::UpdateAbort(const update::TUpdateOffer& offer) {
  lbNewVersion->setText(Q(offer.fileVersion));
  HompageURL = Q(offer.homepageUrl);
}

void TfrmVersionCheck::DownloadComplete(const QString& file) {
  SetupFile = file;
  btnUpdate->setVisible(true);
  // The install button becomes visible in every case; only showing the window is deferred or
  // suppressed.
  if (session_.CTM_Bool()) {
    // A handed-over command is running: it shows the notice once it is done.
    session_.SetReadyUpdate(true);
    return;
  }
  // If the week reminder is still ahead, the installer is kept but the window stays hidden.
  if (update::NoticeAllowed(session_.Settings().Update(), update::Today())) show();
}

void TfrmVersionCheck::ShowModalNotice() { exec(); }

void TfrmVersionCheck::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The browser is made once, on the first show, with whatever notice HTML is stored at that
  // moment; later shows leave it unchanged.
  if (FWeb) return;
  // The notice page: its text, fetched by the check, shown without scripts or remote content.
  FWeb = new QTextBrowser(Panel1);
  FWeb->setObjectName(QStringLiteral("FWeb"));
  // The browser extends two pixels past the panel on each side, so its own frame falls outside the
  // panel.
  FWeb->setGeometry(-2, -2, Panel1->width() + 4, Panel1->height() + 4);
  // Links are not followed inside the browser; anchorClicked hands them to OpenWebAddress instead.
  FWeb->setOpenLinks(false);
  connect(FWeb, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { OpenWebAddress(url); });
  FWeb->setHtml(noticeHtml_);
  FWeb->show();
}

bool TfrmVersionCheck::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbHompage && event->type() == QEvent::MouseButtonRelease) {
    OpenWebAddress(QUrl(lbHompage->text()));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmVersionCheck::cbAskWeekClick(bool checked) {
  // The reminder setting is written only when the window is shown.
  if (!isVisible()) return;
  session_.Settings().SetUpdate(update::ReminderValue(checked, update::Today()));
}

void TfrmVersionCheck::btnUpdateClick() {
  // With no downloaded installer, the button just closes the window.
  if (SetupFile.isEmpty()) {
    hide();
    return;
  }
  // pkexec waits for the password and apt for the installation: the window keeps drawing.
  btnUpdate->setEnabled(false);
  // Both buttons are disabled while waiting, since the processEvents call below would otherwise
  // let a second click start another install.
  btnClose->setEnabled(false);
  lbStatus->setText(TrText("업데이트를 설치하는 중입니다..."));
  std::atomic<bool> done{false};
  update::TInstallOutcome outcome = update::TInstallOutcome::Failed;
  // The thread writes outcome and done, which live on this stack frame; the join below ends the
  // thread before they go out of scope.
  std::thread installer([&] {
    outcome = update::InstallPackage(SetupFile.toStdString(), sha256_, runner_);
    done = true;
  });
  while (!done) {
    // The loop handles up to 50 ms of events, then naps for 20 ms, until the installer thread sets
    // done.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
  installer.join();
  btnUpdate->setEnabled(true);
  btnClose->setEnabled(true);
  ShowOutcome(outcome);
}

void TfrmVersionCheck::ShowOutcome(update::TInstallOutcome outcome) {
  using update::TInstallOutcome;
  switch (outcome) {
    case TInstallOutcome::Installed:
      lbStatus->setText(TrText("업데이트를 설치했습니다. Velmor를 다시 시작하십시오."));
      btnUpdate->setVisible(false);
      // The program on disk is the new one now; this one ends.
      hide();
      QApplication::quit();
      break;
    case TInstallOutcome::Declined:
      lbStatus->setText(TrText("업데이트를 설치하지 않았습니다. 바뀐 것은 없습니다."));
      break;
    case TInstallOutcome::NotStarted:
      lbStatus->setText(TrText("pkexec가 없어 업데이트를 설치할 수 없습니다."));
      break;
    case TInstallOutcome::FileChanged:
      lbStatus->setText(TrText("내려받은 설치 파일이 확인한 파일과 달라 설치하지 않았습니다."));
      // A changed file is not offered again, so the install button is hidden.
      btnUpdate->setVisible(false);
      break;
    case TInstallOutcome::Failed:
      lbStatus->setText(TrText("업데이트를 설치하지 못했습니다."));
      break;
  }
}

}  // namespace velmor::forms
