// The program's windows carry the installed desktop entry's name and the theme's "velmor" icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>

#include "app/forms/desktop_identity.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

TEST(DesktopIdentity, DesktopEntryNameAndTheThemesIconWhenInstalled) {
  const QStringList searchPaths = QIcon::themeSearchPaths();
  const QString themeName = QIcon::themeName();
  const QIcon previousIcon = QApplication::windowIcon();

  // An icon theme without Velmor's icon (the build folder): Qt's own icon stays.
  const auto icons = MakeTempDir("icons");
  WriteFile(icons / "hicolor" / "index.theme",
            "[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
  QIcon::setThemeSearchPaths({QString::fromStdString(icons.string())});
  QIcon::setThemeName(QStringLiteral("hicolor"));
  forms::UseDesktopIdentity();
  EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "velmor");
  EXPECT_NE(QApplication::windowIcon().name().toStdString(), "velmor");

  // Installed: the window icon is the theme's "velmor".
  std::filesystem::create_directories(icons / "hicolor" / "48x48" / "apps");
  QImage picture(48, 48, QImage::Format_ARGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(QString::fromStdString((icons / "hicolor" / "48x48" / "apps" / "velmor.png").string())));
  QIcon::setThemeSearchPaths({QString::fromStdString(icons.string())});  // forgets what was looked up
  forms::UseDesktopIdentity();
  EXPECT_EQ(QApplication::windowIcon().name().toStdString(), "velmor");
  EXPECT_FALSE(QApplication::windowIcon().pixmap(48, 48).isNull());

  QApplication::setWindowIcon(previousIcon);
  QIcon::setThemeName(themeName);
  QIcon::setThemeSearchPaths(searchPaths);
}
