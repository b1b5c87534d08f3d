/*
 * Always sets the desktop file name, but sets the window icon only when the theme has it.
 */
#include "app/forms/desktop_identity.h"

#include <QApplication>
#include <QIcon>

namespace velmor::forms {

void UseDesktopIdentity() {
  const QString name = QString::fromLatin1(kDesktopEntryName);
  QGuiApplication::setDesktopFileName(name);
  const QIcon icon = QIcon::fromTheme(name);
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

}  // namespace velmor::forms
