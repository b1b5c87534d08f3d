#pragma once
// Telling the person something while the program shows no window (a command handed over by
// the file manager's menu): a notification through the desktop's notification service,
// org.freedesktop.Notifications on the session bus.
#include <QDBusConnection>
#include <QString>
#include <string>

namespace velmor::forms {

// Asks the notification service on bus to show summary and body, under the program's name
// and icon. The body is plain text (the characters the service could read as markup are
// escaped). True when the service accepted it; false when the bus is not connected, no
// service owns the name, or it did not answer within a few seconds.
bool SendDesktopNotification(const QDBusConnection& bus, const QString& summary, const QString& body);

// Tells the person summary and body: a desktop notification on the session bus, or, when no
// service takes it, a message box. The text also goes to standard error, for logs.
void TellWithoutWindow(const std::string& summary, const std::string& body);

}  // namespace velmor::forms
