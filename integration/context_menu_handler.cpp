/*
 * Writes or removes the shell extension's class identifier under the current user's handler keys
 * in the registry store. On removal it also drops the updater's start-at-log-on entry and records
 * a problem on the DesktopIntegration when that fails.
 */
#include "integration/context_menu_handler.h"

#include "common/shell_api.h"

namespace velmor::integration {

void RegisterContextMenuHandler(DesktopIntegration& target, bool registerHandler, bool nativeX64) {
  using common::RegistryRoot;
  common::RegistryStore& reg = target.Registry();
  if (registerHandler) {
    // The folder key depends on the result of the all-files write, so a failed first write leaves
    // both keys unwritten.
    if (reg.WriteValue(RegistryRoot::CurrentUser, kAllFilesHandlerKey, "", kShellExtensionClassId) && !nativeX64) {
      reg.WriteValue(RegistryRoot::CurrentUser, kFolderHandlerKey, "", kShellExtensionClassId);
    }
    return;
  }
  reg.DeleteKey(RegistryRoot::CurrentUser, kAllFilesHandlerKey);
  if (!nativeX64) reg.DeleteKey(RegistryRoot::CurrentUser, kFolderHandlerKey);
  // The updater is looked for beside the program, so its path is built from the program's folder.
  const std::filesystem::path updater = target.ProgramPath().parent_path() / std::string(kUpdaterName);
  if (!common::RemoveRunAtLogon(kUpdaterName, updater)) {
    target.AddProblem(common::RunAtLogonFile(kUpdaterName).string() + " could not be removed");
  }
}

}  // namespace velmor::integration
