#pragma once
// The file manager's menu handler as recorded in the registry store: the shell extension's
// class identifier under the "*" (all files) and "Directory" handler keys. What the file
// manager itself loads comes with the shell extension; this is the record it will read.
#include <string_view>

#include "integration/desktop_integration.h"

namespace velmor::integration {

// The shell extension's class identifier, the same in this record and in the extension.
inline constexpr std::string_view kShellExtensionClassId = "{5B3C8E21-7A4F-4D69-9C0E-3F1A2B6D8E47}";
inline constexpr std::string_view kAllFilesHandlerKey = "Software\\Classes\\*\\shellex\\ContextMenuHandlers\\Velmor";
inline constexpr std::string_view kFolderHandlerKey = "Software\\Classes\\Directory\\shellex\\ContextMenuHandlers\\Velmor";
inline constexpr std::string_view kUpdaterName = "Velmor_Update.exe";

// Register: the "*" key, and only when that worked and the machine is not natively x64, the
// "Directory" key. Unregister: both keys (the "Directory" one only when not x64), then the
// updater's start at log-on. nativeX64: the machine's architecture (common::IsNativeX64()).
void RegisterContextMenuHandler(DesktopIntegration& target, bool registerHandler, bool nativeX64);

}  // namespace velmor::integration
