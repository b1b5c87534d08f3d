/*
 * Starts a private dbus-daemon from a written configuration and reads its address and pid from the
 * daemon's output, then serves a fake org.freedesktop.Notifications object on that bus from a
 * thread of its own. TFakeNotificationService's constructor starts TServiceThread and blocks on a
 * semaphore until the thread has tried to connect and register, so Registered() is settled when
 * the constructor returns. Notify calls run on the service thread and append to the shared TStore
 * under its mutex, and Received() copies that list under the same mutex. The destructor stops the
 * thread's event loop and waits, after which the thread unregisters and disconnects.
 */
#include "gui/private_session_bus.h"

#include <QDBusConnection>
#include <QObject>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "support/test_support.h"

namespace velmor::test {

namespace {

// Any client may talk to anyone and own any name; no service is started on demand.
constexpr const char* kBusConfiguration =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:tmpdir=/tmp</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// Reads one line of at most 511 bytes and strips the trailing newline and carriage return; end of
// file or a read error gives an empty string, which the constructor treats as no address or no
// pid.
std::string TrimmedLine(FILE* in) {
  char line[512] = {};
  if (!std::fgets(line, sizeof line, in)) return {};
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

// The object at /org/freedesktop/Notifications: the interface's Notify, recorded.
class TNotificationsObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  explicit TNotificationsObject(TFakeNotificationService::TStore& store) : store_(store) {}

 public slots:
  // Records every call and returns the number of calls so far as the id, so the first call gets 1
  // and the second gets 2; actions are dropped. It runs on the service thread, hence the lock
  // shared with Received().
  Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                           const QString& body, const QStringList& actions, const QVariantMap& hints,
                           int expireTimeout) {
    (void)actions;
    const std::lock_guard lock(store_.mutex);
    store_.received.push_back({appName, replacesId, appIcon, summary, body, hints, expireTimeout});
    return static_cast<uint>(store_.received.size());
  }

 private:
  // The service's store, which outlives this object because the object lives inside run(), and the
  // service's destructor waits for run() to end.
  TFakeNotificationService::TStore& store_;
};

namespace {

class TServiceThread : public QThread {
 public:
  TServiceThread(std::string address, TFakeNotificationService::TStore& store, bool& registered, QSemaphore& ready)
      : address_(std::move(address)), store_(store), registered_(registered), ready_(ready) {}

 protected:
  // The connection and object are made on this thread, so this thread's exec() dispatches their
  // calls and the test's thread may block on a reply.
  void run() override {
    const QString name = QStringLiteral("fake-notifications");
    {
      // A named connection; the same name is used after the inner scope, once this copy and the
      // object are gone, to drop it.
      QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address_), name);
      TNotificationsObject object(store_);
      // Short-circuits, so an unconnected bus is never asked to register; registered_ is set
      // before release(), so the waiting constructor reads the final value.
      registered_ = bus.isConnected() &&
                    bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &object,
                                       QDBusConnection::ExportScriptableSlots) &&
                    bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
      // Released whether or not registration worked, so the constructor never waits forever.
      ready_.release();
      // Only a registered service enters the event loop; otherwise run() ends at once, and quit()
      // in the destructor has nothing to stop.
      if (registered_) exec();
      bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
      bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
    QDBusConnection::disconnectFromBus(name);
  }

 private:
  std::string address_;
  TFakeNotificationService::TStore& store_;
  bool& registered_;
  QSemaphore& ready_;
};

}  // namespace

TPrivateSessionBus::TPrivateSessionBus() {
  // Each bus gets a fresh temporary folder for its configuration file.
  const std::filesystem::path config = MakeTempDir("bus") / "session.conf";
  WriteFile(config, kBusConfiguration);
  // --fork lets the shell return after printing; both --print options name descriptor 1, giving
  // the address line and then the pid line, which is the order they are read below.
  const std::string command = "dbus-daemon --config-file=" + ShellQuote(config.string()) +
                              " --fork --print-address=1 --print-pid=1 2>/dev/null";
  FILE* out = ::popen(command.c_str(), "r");
  // If popen fails, the address stays empty and pid_ stays 0, so the destructor sends no signal.
  if (!out) return;
  address_ = TrimmedLine(out);
  const std::string pid = TrimmedLine(out);
  ::pclose(out);
  // An empty line leaves pid_ at 0.
  if (!pid.empty()) pid_ = std::stol(pid);
  // Without a pid the daemon could not be stopped, so the address is withheld and Address()
  // reports failure.
  if (pid_ <= 0) address_.clear();
}

TPrivateSessionBus::~TPrivateSessionBus() {
  // Sends SIGTERM only when a daemon was started, and does not wait for it to exit.
  if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGTERM);
}

TFakeNotificationService::TFakeNotificationService(const std::string& address) {
  QSemaphore ready;
  // The semaphore lives in this frame; the thread releases it once and never touches it again, so
  // acquire() must come before returning.
  thread_ = std::make_unique<TServiceThread>(address, store_, registered_, ready);
  thread_->start();
  ready.acquire();
}

TFakeNotificationService::~TFakeNotificationService() {
  // quit() ends exec(), and wait() makes sure no Notify can touch store_ once members begin to be
  // destroyed.
  thread_->quit();
  thread_->wait();
}

// Returns a copy taken under the lock, so the caller can read it while calls keep arriving.
std::vector<TReceivedNotification> TFakeNotificationService::Received() const {
  const std::lock_guard lock(store_.mutex);
  return store_.received;
}

}  // namespace velmor::test

#include "private_session_bus.moc"
