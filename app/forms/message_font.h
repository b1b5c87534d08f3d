#pragma once
// The font every window uses: the system's general (message) font, with a Korean font of the
// system behind it so that Hangul renders even where the desktop's font has no Korean glyphs.
#include <QFont>

namespace velmor::forms {

// The Korean font looked for among the system's fonts (Debian package fonts-nanum).
inline constexpr const char* kKoreanFontFamily = "NanumGothic";

// The system's message font, with kKoreanFontFamily as the next family when it is installed.
QFont MessageFont();

// Puts kKoreanFontFamily behind the application font's family when it is installed, so that
// every widget (menus and dialogs included) falls back to it for Korean text.
void ApplyKoreanFontFallback();

}  // namespace velmor::forms
