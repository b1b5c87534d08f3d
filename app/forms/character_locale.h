#pragma once
// The process's character locale while Qt runs.
//
// Creating the Qt application object sets the process locale from the environment. Under a
// UTF-8 locale 7z.so decodes ZIP names stored without the UTF-8 flag itself and hands every
// byte it cannot decode as U+EF00 + byte, where the engine expects each byte as the code point
// of the same value (as 7z.so gives them under the classic "C" character locale, the one every
// program without Qt runs in). So once Qt is up, the program puts LC_CTYPE back to "C"; Qt 6
// reads and writes text as UTF-8 on Unix whatever LC_CTYPE says, and the other categories
// (numbers, messages) stay as the environment chose them.
namespace velmor::forms {

// Call right after the QApplication is created, before any archive is read.
void UseClassicCharacterLocale();

}  // namespace velmor::forms
