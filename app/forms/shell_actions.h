#pragma once
// What the desktop does for the program: showing a file in the file manager and opening a
// file with its program.
#include <functional>
#include <string>

namespace velmor::forms {

// Opens the file manager at path's folder with path selected, through the freedesktop
// org.freedesktop.FileManager1.ShowItems call; when no file manager answers it, the folder is
// opened with the desktop's default program instead. Failures are swallowed.
void ShowItemInFileManager(const std::string& path);

// Opens a file with the program the desktop associates with its type (xdg-open). False when
// the desktop could not start one.
bool OpenWithShell(const std::string& path);

// How a window shows a file in its folder; windows take one so that the program passes
// ShowItemInFileManager and tests can watch what would be shown.
using TShowInFolder = std::function<void(const std::string& path)>;

}  // namespace velmor::forms
