// The update notice window over the update check, against the tests' own HTTP server. The
// offered version is 9.9.9.9, newer than any running version.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/forms/Zip_VerCheck_Unit.h"
#include "app/forms/form_translation.h"
#include "app/forms/gui_hand_off_windows.h"
#include "app/session/hand_off.h"
#include "app/update/installer_file.h"
#include "app/update/reminder_date.h"
#include "app/session/zip_dm_unit.h"
#include "gui/gui_fixtures.h"
#include "gui/modal_script.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

// Lets events run until done() holds, at most a minute (a bound against a hang, not a measure).
bool WaitFor(const std::function<bool()>& done) {
  // The deadline is fixed once; events are pumped 20 ms at a time with a 5 ms pause, so work done
  // on other threads can progress.
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!done() && std::chrono::steady_clock::now() < until) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(5ms);
  }
  // Checked once more, so a condition that becomes true right at the deadline still counts.
  return done();
}

// Hashes through a file with the program's own FileSha256, so the SHA256 line the server offers
// has exactly the form the check compares against.
std::string Sha256Of(const std::string& bytes) {
  const auto file = MakeTempDir("sha") / "f";
  WriteFile(file, bytes);
  return update::FileSha256(file);
}

class UpdateNotice : public testing::Test {
 protected:
  // Each test gets a fresh session with the stored reminder cleared and the installer folder
  // removed, so no earlier download or week choice carries over.
  void SetUp() override {
    ASSERT_TRUE(server.Running());
    session = std::make_unique<app::Tzip_dm>(ui);
    session->Settings().SetUpdate("");
    std::filesystem::remove_all(update::InstallerFolder());
    server.Route("/velmor_9.0.0_amd64.deb", Answer(installer).Rangeable());
    server.Route("/notice.html", Answer("<html><body><p>Velmor 9 notice</p></body></html>"));
    // InstallURL and HompageURL point back at this server, and SHA256 is that of the installer
    // body routed above, so the download passes its check.
    server.Route("/update/velmor/",
                 Answer("FileVersion=9.9.9.9\nUpdateRatio=100\nInstallURL=" +
                                      server.Url("/velmor_9.0.0_amd64.deb") + "\nHompageURL=" +
                                      server.Url("/notice.html") + "\nSaveAsName=velmor_9.0.0_amd64.deb\nSHA256=" +
                                      Sha256Of(installer) + "\n"));
    config.updateUrl = server.Url("/update/velmor/");
    config.mainHost = "https://www.kestrune.invalid";
  }
  void TearDown() override { session.reset(); }

  // 5007 bytes: 5000 'd' characters followed by "package".
  const std::string installer = std::string(5000, 'd') + "package";
  HttpTestServer server;
  DecliningUI ui;
  std::unique_ptr<app::Tzip_dm> session;
  update::TDeploymentConfig config;
};

TEST_F(UpdateNotice, CheckedDownloadShowsTheNoticeWithBothVersionsAndTheInstallButton) {
  // The form starts hidden and is shown only once the check and download finish, which is why the
  // test waits for visibility.
  forms::TfrmVersionCheck form(*session, config);
  EXPECT_FALSE(form.isVisible()) << "made hidden";
  EXPECT_EQ(form.windowTitle(), " Velmor Update");
  EXPECT_EQ(form.size(), QSize(500, 400));
  ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
  EXPECT_TRUE(form.btnUpdate->isVisible());
  EXPECT_EQ(form.lbNewVersion->text(), "9.9.9.9");
  EXPECT_EQ(form.lbCurrentVersion->text().toStdString(), update::RunningFileVersion());
  EXPECT_EQ(form.cbAskWeek->text(), forms::TrText("일주일 동안 표시하지 않음"));
  EXPECT_EQ(form.btnUpdate->text(), forms::TrText("업데이트 설치"));
  EXPECT_EQ(form.lbHompage->text(), "https://www.kestrune.invalid");
  ASSERT_NE(form.FWeb, nullptr);
  EXPECT_TRUE(form.FWeb->toPlainText().contains("Velmor 9 notice"));
  // The download is saved under SaveAsName inside the installer folder.
  EXPECT_EQ(form.SetupFile.toStdString(), (update::InstallerFolder() / "velmor_9.0.0_amd64.deb").string());
  EXPECT_EQ(ReadFile(form.SetupFile.toStdString()), installer);

  // The update request carried the running version.
  const auto asked = server.RequestsFor("/update/velmor/");
  ASSERT_EQ(asked.size(), 1u);
  // The only request to the update path carries the running version as the version query
  // parameter.
  EXPECT_EQ(asked[0].target, "/update/velmor/?version=" + update::RunningFileVersion());

  // Closing only hides it.
  form.btnClose->click();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(UpdateNotice, WeekBoxStoresAnIsoDateAndKeepsTheNoticeAway) {
  {
    forms::TfrmVersionCheck form(*session, config);
    ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
    form.cbAskWeek->click();
    // Each click toggles the box, and the stored value pairs the tick state with today's date;
    // after the three clicks the box ends ticked.
    EXPECT_EQ(session->Settings().Update(), update::ReminderValue(true, update::Today()));
    form.cbAskWeek->click();
    EXPECT_EQ(session->Settings().Update(), update::ReminderValue(false, update::Today()));
    form.cbAskWeek->click();
  }
  // The next start: the box is ticked from the start, and the finished download shows nothing.
  forms::TfrmVersionCheck again(*session, config);
  EXPECT_TRUE(again.cbAskWeek->isChecked());
  // A shown install button marks the finished download; processEvents then lets any pending show
  // run before asserting the window stayed hidden.
  ASSERT_TRUE(WaitFor([&] { return !again.btnUpdate->isHidden(); }));
  QApplication::processEvents();
  EXPECT_FALSE(again.isVisible());

  // A date stored in an old short form that has passed lets it show again.
  session->Settings().SetUpdate("6/11/2015");
  forms::TfrmVersionCheck old(*session, config);
  EXPECT_FALSE(old.cbAskWeek->isChecked());
  EXPECT_TRUE(WaitFor([&] { return old.isVisible(); }));
}

TEST_F(UpdateNotice, DuringAHandedOverCommandTheNoticeWaitsForTheCommandToEnd) {
  forms::TfrmVersionCheck form(*session, config);
  // While a handed-over command runs, the finished check is only marked ready and not shown.
  session->SetCTM_Bool(true);
  ASSERT_TRUE(WaitFor([&] { return !form.btnUpdate->isHidden(); }));
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(session->ReadyUpdate());

  // A command without an action ends at once; then the notice is shown modally.
  std::filesystem::create_directories(app::HandOffListPath().parent_path());
  // One list line, "x", with no action, so the command ends at once.
  WriteFile(app::HandOffListPath(), "x\r\n");
  bool shownModally = false;
  TModalScript script;
  // The script answers the modal notice by clicking Close, so RunHandOffCommand returns instead of
  // blocking in the modal loop.
  script.Then("frmVersionCheck", [&](QWidget* dialog) {
    shownModally = dialog->isModal();
    Child<QPushButton>(dialog, "btnClose")->click();
  });
  forms::TGuiHandOffWindows windows(&form);
  EXPECT_TRUE(app::RunHandOffCommand(*session, {"CTM_9"}, windows));
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(shownModally);
  EXPECT_TRUE(script.Unexpected.empty());
}

TEST_F(UpdateNotice, InstallButtonRunsPkexecAptAndSaysWhatHappened) {
  std::vector<std::vector<std::string>> ran;
  int status = 126;
  // The injected runner records the command line and returns status, first 126, the case where the
  // password prompt is declined.
  forms::TfrmVersionCheck form(*session, config, nullptr, [&](const std::vector<std::string>& argv) {
    ran.push_back(argv);
    return status;
  });
  ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));

  // The password prompt declined: back in Velmor, nothing changed, and the window says so.
  form.btnUpdate->click();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], (std::vector<std::string>{"pkexec", "apt-get", "install", "-y", form.SetupFile.toStdString()}));
  EXPECT_EQ(form.lbStatus->text(), forms::TrText("업데이트를 설치하지 않았습니다. 바뀐 것은 없습니다."));
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.btnUpdate->isEnabled());

  // A package swapped after the check is never installed.
  WriteFile(form.SetupFile.toStdString(), "something else");
  form.btnUpdate->click();
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_EQ(form.lbStatus->text(), forms::TrText("내려받은 설치 파일이 확인한 파일과 달라 설치하지 않았습니다."));

  WriteFile(form.SetupFile.toStdString(), installer);
  // With the original bytes back and status 0, the install goes ahead: ran grows to two and the
  // window closes.
  status = 0;
  form.btnUpdate->setVisible(true);
  form.btnUpdate->click();
  EXPECT_EQ(ran.size(), 2u);
  EXPECT_EQ(form.lbStatus->text(), forms::TrText("업데이트를 설치했습니다. Velmor를 다시 시작하십시오."));
  EXPECT_FALSE(form.isVisible());
}

TEST_F(UpdateNotice, WithoutAnUpdateAddressNothingIsAsked) {
  // An empty deployment config has no update address, so the check is finished in the constructor
  // and the server sees no request.
  forms::TfrmVersionCheck form(*session, update::TDeploymentConfig{});
  EXPECT_TRUE(form.CheckFinished());
  QApplication::processEvents();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace velmor::test
