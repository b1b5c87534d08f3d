#pragma once
// A D-Bus session bus of the test's own (dbus-daemon with a configuration that starts no
// services, so nothing of the machine answers on it), and a stand-in for the desktop's
// notification service on it.
#include <QString>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QThread;

namespace velmor::test {

class TPrivateSessionBus {
 public:
  // Starts dbus-daemon; Address() is empty when it could not.
  TPrivateSessionBus();
  // Stops it.
  ~TPrivateSessionBus();
  TPrivateSessionBus(const TPrivateSessionBus&) = delete;
  TPrivateSessionBus& operator=(const TPrivateSessionBus&) = delete;
  const std::string& Address() const { return address_; }

 private:
  std::string address_;
  long pid_ = 0;
};

// One Notify call as the service received it.
struct TReceivedNotification {
  QString appName;
  uint replacesId = 0;
  QString appIcon;
  QString summary;
  QString body;
  QVariantMap hints;
  int expireTimeout = 0;
};

// Owns org.freedesktop.Notifications on a bus and records each Notify call. It answers from a
// thread of its own, so a caller on the test's thread may block waiting for the reply.
class TFakeNotificationService {
 public:
  explicit TFakeNotificationService(const std::string& address);
  ~TFakeNotificationService();
  TFakeNotificationService(const TFakeNotificationService&) = delete;
  TFakeNotificationService& operator=(const TFakeNotificationService&) = delete;
  // The service's name and object are registered on the bus.
  bool Registered() const { return registered_; }
  std::vector<TReceivedNotification> Received() const;

  struct TStore {
    mutable std::mutex mutex;
    std::vector<TReceivedNotification> received;
  };

 private:
  TStore store_;
  std::unique_ptr<QThread> thread_;
  bool registered_ = false;
};

}  // namespace velmor::test
