/*
 * Runs the setup and uninstall sequences on one DesktopIntegration. Each step records its problems
 * on it, Finish commits and notifies the desktop, and the collected problems are returned. An
 * exception from any step ends the sequence and becomes a single message.
 */
#include "integration/setup_steps.h"

#include "common/shell_api.h"
#include "integration/context_menu_handler.h"
#include "integration/file_types.h"
#include "integration/old_associations.h"

namespace velmor::integration {
namespace {

void Finish(DesktopIntegration& target) {
  target.Commit();
  if (!common::NotifyAssociationsChanged()) {
    target.AddProblem("the desktop's list of applications could not be refreshed (update-desktop-database failed or is missing)");
  }
}

}  // namespace

std::vector<std::string> RunSetup(DesktopIntegrationSetup setup, bool nativeX64) {
  try {
    DesktopIntegration target(std::move(setup));
    RegisterContextMenuHandler(target, true, nativeX64);
    // With this non-empty list, ReleaseOldAssociations commits and notifies on its own, so setup
    // commits and notifies twice.
    ReleaseOldAssociations(target, kSetupReleaseExtensions);
    RegisterAllFileTypes(target, true);
    Finish(target);
    return target.Problems();
  } catch (const std::exception& e) {
    return {std::string("setup stopped: ") + e.what()};
  }
}

std::vector<std::string> RunUninstall(DesktopIntegrationSetup setup, bool nativeX64) {
  try {
    DesktopIntegration target(std::move(setup));
    RegisterContextMenuHandler(target, false, nativeX64);
    RegisterAllFileTypes(target, false);
    Finish(target);
    return target.Problems();
  } catch (const std::exception& e) {
    return {std::string("uninstall stopped: ") + e.what()};
  }
}

}  // namespace velmor::integration
