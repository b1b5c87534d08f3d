// A command handed over by the file manager's menu that could not do everything tells the
// person through the desktop's notification service (a message box when none answers) and ends
// with status 1: the notification itself, and the program run as a process on a session bus
// of the test's own.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <filesystem>

#include "app/forms/desktop_notification.h"
#include "app/session/hand_off.h"
#include "app/settings/settings_store.h"
#include "gui/private_session_bus.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor;
using namespace velmor::test;

TEST(DesktopNotification, GoesToTheServiceAsPlainTextUnderTheProgramsName) {
  TPrivateSessionBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  TFakeNotificationService service(bus.Address());
  ASSERT_TRUE(service.Registered());
  const QString address = QString::fromStdString(bus.Address());
  QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("notification-client"));
  ASSERT_TRUE(client.isConnected());

  EXPECT_TRUE(forms::SendDesktopNotification(client, QStringLiteral("압축 풀기를 마치지 못했습니다."),
                                             QStringLiteral("a & <b>.zip: 파일이 없습니다.")));
  const std::vector<TReceivedNotification> received = service.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].appName, QStringLiteral("Velmor"));
  EXPECT_EQ(received[0].appIcon, QStringLiteral("velmor"));
  EXPECT_EQ(received[0].replacesId, 0u);
  EXPECT_EQ(received[0].summary, QStringLiteral("압축 풀기를 마치지 못했습니다."));
  // A service may read markup in a body; a file name is shown as it is.
  EXPECT_EQ(received[0].body, QStringLiteral("a &amp; &lt;b&gt;.zip: 파일이 없습니다."));
  EXPECT_EQ(received[0].hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("velmor"));
  EXPECT_EQ(received[0].hints.value(QStringLiteral("urgency")).toInt(), 1);
  EXPECT_EQ(received[0].expireTimeout, -1);
  QDBusConnection::disconnectFromBus(QStringLiteral("notification-client"));

  // No service on the bus, and no bus at all: false, so that the caller says it otherwise.
  TPrivateSessionBus empty;
  ASSERT_FALSE(empty.Address().empty());
  QDBusConnection quiet = QDBusConnection::connectToBus(QString::fromStdString(empty.Address()), QStringLiteral("quiet"));
  ASSERT_TRUE(quiet.isConnected());
  EXPECT_FALSE(forms::SendDesktopNotification(quiet, QStringLiteral("s"), QStringLiteral("b")));
  QDBusConnection::disconnectFromBus(QStringLiteral("quiet"));
  const auto nowhere = MakeTempDir("nobus") / "socket";
  QDBusConnection none =
      QDBusConnection::connectToBus(QStringLiteral("unix:path=") + QString::fromStdString(nowhere.string()),
                                    QStringLiteral("none"));
  EXPECT_FALSE(forms::SendDesktopNotification(none, QStringLiteral("s"), QStringLiteral("b")));
  QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

namespace {

class HandOffNotice : public testing::Test {
 protected:
  void SetUp() override { UseLanguage("ko-KR"); }
  void TearDown() override { std::filesystem::remove(app::HandOffListPath()); }

  static void UseLanguage(const char* code) {
    settings::SettingsStore store;
    store.SetLanguage(code);
    store.Save();
  }
  static void WriteList(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    std::filesystem::create_directories(app::HandOffListPath().parent_path());
    WriteFile(app::HandOffListPath(), text);
  }
  // Runs "Velmor CTM_<n>" on the session bus at busAddress; message boxes close themselves and
  // say their text on standard error. Returns the exit status.
  static int RunVelmor(const std::string& code, const std::string& busAddress, std::string* output) {
    return RunCommand("env QT_QPA_PLATFORM=offscreen VELMOR_TEST_AUTOCLOSE_MESSAGES=1 DBUS_SESSION_BUS_ADDRESS=" +
                          ShellQuote(busAddress) + " timeout 60 " + ShellQuote(BinPath("Velmor").string()) + " " + code,
                      output);
  }

  std::filesystem::path dir = MakeTempDir("handoff");
};

}  // namespace

TEST_F(HandOffNotice, ExtractHereOfANonArchiveIsToldByNotificationAndEndsWithStatusOne) {
  TPrivateSessionBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  TFakeNotificationService service(bus.Address());
  ASSERT_TRUE(service.Registered());

  WriteFile(dir / "notes.txt", "plain text\n");
  WriteFile(dir / "good.zip", BuildZip({{"g.txt", "good"}}));
  const std::string out = (dir / "out").string() + "/";

  const struct {
    const char* language;
    std::string archive;
    int status;
    std::string summary, body;  // empty: no notification
  } cases[] = {
      {"ko-KR", (dir / "notes.txt").string(), 1, "압축 풀기를 마치지 못했습니다.",
       "notes.txt: 압축 파일이 아니거나 손상된 파일입니다."},
      {"ko-KR", (dir / "missing.zip").string(), 1, "압축 풀기를 마치지 못했습니다.", "missing.zip: 파일이 없습니다."},
      {"en-US", (dir / "missing.zip").string(), 1, "The extraction did not complete.", "missing.zip: No such file."},
      {"ko-KR", (dir / "good.zip").string(), 0, "", ""},
  };
  size_t told = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive + " " + c.language);
    UseLanguage(c.language);
    WriteList({c.archive, out});
    std::string output;
    EXPECT_EQ(RunVelmor("CTM_3", bus.Address(), &output), c.status) << output;
    const std::vector<TReceivedNotification> received = service.Received();
    if (c.body.empty()) {
      EXPECT_EQ(received.size(), told);
      continue;
    }
    ASSERT_EQ(received.size(), ++told);
    EXPECT_EQ(received.back().summary.toStdString(), c.summary);
    EXPECT_EQ(received.back().body.toStdString(), c.body);
    EXPECT_EQ(output.find(c.summary + "\n\n"), std::string::npos) << "no message box besides:\n" << output;
  }
  EXPECT_EQ(ReadFile(dir / "out/g.txt"), "good");
}

TEST_F(HandOffNotice, WithoutANotificationServiceAMessageBoxTellsIt) {
  TPrivateSessionBus bus;  // nothing owns the notification service's name on it
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  WriteFile(dir / "notes.txt", "plain text\n");
  const auto nowhere = "unix:path=" + (MakeTempDir("nobus") / "socket").string();
  for (const std::string& address : {bus.Address(), nowhere}) {
    SCOPED_TRACE(address);
    WriteList({(dir / "notes.txt").string(), (dir / "out").string() + "/"});
    std::string output;
    EXPECT_EQ(RunVelmor("CTM_3", address, &output), 1) << output;
    // The box's text, as it says it when it closes itself.
    EXPECT_NE(output.find("압축 풀기를 마치지 못했습니다.\n\nnotes.txt: 압축 파일이 아니거나 손상된 파일입니다."),
              std::string::npos)
        << output;
  }
}
