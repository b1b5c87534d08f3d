#include "app/forms/desktop_notification.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <iostream>

#include "app/forms/app_message_box.h"
#include "app/forms/desktop_identity.h"

namespace velmor::forms {

namespace {

constexpr int kNotificationReplyMs = 5000;

// The services may read "<b>", "&amp;" and the like in a body; a file name must stay as it is.
QString PlainBody(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar c : text) {
    if (c == u'&') {
      escaped += QStringLiteral("&amp;");
    } else if (c == u'<') {
      escaped += QStringLiteral("&lt;");
    } else if (c == u'>') {
      escaped += QStringLiteral("&gt;");
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

bool SendDesktopNotification(const QDBusConnection& bus, const QString& summary, const QString& body) {
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  const QString name = QString::fromLatin1(kDesktopEntryName);
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), name);
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));  // normal
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
  call << QString::fromLatin1(kApplicationTitle) << 0u << name << summary << PlainBody(body) << QStringList()
       << hints << -1;
  // Waited for, so that the notification is out before a handed-over command ends the process.
  const QDBusMessage reply = bus.call(call, QDBus::Block, kNotificationReplyMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

void TellWithoutWindow(const std::string& summary, const std::string& body) {
  std::cerr << kApplicationTitle << ": " << summary << '\n' << body << '\n';
  const QString title = QString::fromStdString(summary);
  const QString text = QString::fromStdString(body);
  if (SendDesktopNotification(QDBusConnection::sessionBus(), title, text)) return;
  // No notification service: a message box (the program always has a display).
  AppMessageBox(nullptr, title + QStringLiteral("\n\n") + text, QMessageBox::Warning, QMessageBox::Ok);
}

}  // namespace velmor::forms
