/*
 * ShowItemInFileManager sends the session bus's FileManager1 ShowItems call and, only when that
 * gets no reply, opens the file's folder through QDesktopServices. OpenWithShell hands the file
 * itself to QDesktopServices.
 */
#include "app/forms/shell_actions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace velmor::forms {

namespace {

// The caller's thread blocks for up to five seconds waiting for the file manager.
constexpr int kFileManagerReplyMs = 5000;

bool AskFileManagerToShow(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes a list of file URIs and a startup id, sent empty here.
  call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
  // Waited for, so that the request is out before a hand-off command ends the process.
  const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerReplyMs);
  // An error reply, no running bus or a timeout returns false, which leads to the folder fallback.
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

void ShowItemInFileManager(const std::string& path) {
  if (path.empty()) return;
  const QString file = QString::fromStdString(path);
  if (AskFileManagerToShow(file)) return;
  // absolutePath gives the folder holding the file, so the fallback opens the folder and selects
  // nothing.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

bool OpenWithShell(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace velmor::forms
