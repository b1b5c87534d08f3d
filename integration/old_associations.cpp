/*
 * Walks a "|"-separated extension list. For each extension whose classes-root key OpenKey accepts,
 * it puts back the default value saved under the backup value name, then deletes the
 * type-identifier key. For a non-empty list it then commits the store and asks the desktop to
 * refresh, recording a problem when that fails.
 */
#include "integration/old_associations.h"

#include "common/shell_api.h"
#include "integration/file_types.h"

namespace velmor::integration {

void ReleaseOldAssociations(DesktopIntegration& target, std::string_view extensions) {
  using common::RegistryRoot;
  common::RegistryStore& reg = target.Registry();
  std::string_view rest = extensions;
  while (!rest.empty()) {
    const size_t bar = rest.find('|');
    const std::string ext(rest.substr(0, bar));
    // The last piece has no bar, so rest becomes empty and the loop ends.
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    if (ext.empty() || !reg.OpenKey(RegistryRoot::ClassesRoot, ext)) continue;
    const std::string backupName = BackupValueName(FileTypeIdentifier(ext));
    if (const auto backup = reg.ReadValue(RegistryRoot::ClassesRoot, ext, backupName)) {
      reg.WriteValue(RegistryRoot::ClassesRoot, ext, "", *backup);
    }
    reg.DeleteKey(RegistryRoot::ClassesRoot, FileTypeIdentifier(ext));
  }
  // The commit and notice run for any non-empty list, even when no extension had a key.
  if (extensions.empty()) return;
  target.Commit();
  if (!common::NotifyAssociationsChanged()) {
    target.AddProblem("the desktop's list of applications could not be refreshed (update-desktop-database failed or is missing)");
  }
}

}  // namespace velmor::integration
