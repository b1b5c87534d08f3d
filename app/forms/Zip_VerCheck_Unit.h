#pragma once
// The update notice window: made hidden at every start of the window program, it starts the
// update check at once (when the deployment names an update address). A checked installer
// makes it show itself with the notice page, both versions and the install button, unless the
// person asked not to be reminded this week or a handed-over command is running (the command
// shows it when done).
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/update/VersionUpdate.h"
#include "app/update/deployment_config.h"
#include "app/update/install_update.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QFrame;

namespace velmor::app {
class Tzip_dm;
}

namespace velmor::forms {

class TfrmVersionCheck : public QDialog {
  Q_OBJECT
 public:
  // Runs the installer command and answers its exit status; RunProgram by default.
  using TRunner = std::function<int(const std::vector<std::string>&)>;

  TfrmVersionCheck(app::Tzip_dm& session, const update::TDeploymentConfig& config, QWidget* mainWindow = nullptr,
                   TRunner runner = {});
  // Stops a check in progress and waits for its thread.
  ~TfrmVersionCheck() override;

  // Shows the window modally (after a handed-over command).
  void ShowModalNotice();
  // True once the check has ended (whatever it found).
  bool CheckFinished() const;

  QFrame* Panel1 = nullptr;
  QTextBrowser* FWeb = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lbNewVersion = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* lbCurrentVersion = nullptr;
  QLabel* lbHompage = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* lbStatus = nullptr;
  QCheckBox* cbAskWeek = nullptr;
  QPushButton* btnUpdate = nullptr;
  QPushButton* btnClose = nullptr;

  QString SetupFile;
  QString HompageURL = QStringLiteral("about:blank");
  QString DownloadURL;

 protected:
  void showEvent(QShowEvent* event) override;
  // A click on the home page label opens it in the desktop's browser.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AlertNewVersion(const update::TUpdateOffer& offer);
  void DownloadComplete(const QString& file);
  void UpdateAbort(const update::TUpdateOffer& offer);
  void cbAskWeekClick(bool checked);
  void btnUpdateClick();
  void ShowOutcome(update::TInstallOutcome outcome);

  app::Tzip_dm& session_;
  TRunner runner_;
  QString noticeHtml_;
  std::string sha256_;
  std::unique_ptr<update::TVersionUpdateThread> Updater;
};

}  // namespace velmor::forms
