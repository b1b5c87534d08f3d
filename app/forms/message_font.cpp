/*
 * Both font helpers pass their font through one fallback step that appends kKoreanFontFamily to
 * its family list when the system has that font; MessageFont starts from the system's general
 * font, ApplyKoreanFontFallback from the application font.
 */
#include "app/forms/message_font.h"

#include <QApplication>
#include <QFontDatabase>

namespace velmor::forms {

namespace {

QFont WithKoreanFallback(QFont font) {
  // The static caches the lookup for the whole process, so a font installed while the program runs
  // is not seen.
  static const bool installed = QFontDatabase::families().contains(QString::fromLatin1(kKoreanFontFamily));
  if (!installed) return font;
  QStringList families = font.families();
  // The single family is put first so the desktop's own font stays ahead of the fallback.
  if (families.isEmpty()) families << font.family();
  if (!families.contains(QString::fromLatin1(kKoreanFontFamily))) families << QString::fromLatin1(kKoreanFontFamily);
  font.setFamilies(families);
  return font;
}

}  // namespace

QFont MessageFont() { return WithKoreanFallback(QFontDatabase::systemFont(QFontDatabase::GeneralFont)); }

void ApplyKoreanFontFallback() { QApplication::setFont(WithKoreanFallback(QApplication::font())); }

}  // namespace velmor::forms
