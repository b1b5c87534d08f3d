#include "app/forms/qt_catalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace velmor::forms {

namespace {

// The one installed catalogue; replaced, never stacked, on each language change.
std::unique_ptr<QTranslator>& InstalledCatalogue() {
  static std::unique_ptr<QTranslator> installed;
  return installed;
}

}  // namespace

QString QtCatalogueFolder() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString UseQtCatalogue(const std::string& languageCode) {
  std::unique_ptr<QTranslator>& installed = InstalledCatalogue();
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  QString code = QString::fromStdString(languageCode);
  code.replace(u'-', u'_');
  const QLocale locale(code);
  // Qt's texts are English already; an unknown code gives the C locale.
  if (code.isEmpty() || locale.language() == QLocale::English || locale.language() == QLocale::C) return {};
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QtCatalogueFolder())) return {};
  QCoreApplication::installTranslator(translator.get());
  installed = std::move(translator);
  return installed->filePath();
}

}  // namespace velmor::forms
