#pragma once
// What the program's setup and uninstall switches do, without any window. Each step runs even
// when an earlier one could not do everything; the result lists what could not be done.
#include <string>
#include <vector>

#include "integration/desktop_integration.h"

namespace velmor::integration {

// Setup: the file manager's menu handler is registered, the earlier scheme's associations are
// released (with the desktop's notice), then every archive type is taken over.
std::vector<std::string> RunSetup(DesktopIntegrationSetup setup, bool nativeX64);

// Uninstall: the menu handler and the updater's start at log-on are removed, then every
// archive type is given back to its previous owner.
std::vector<std::string> RunUninstall(DesktopIntegrationSetup setup, bool nativeX64);

}  // namespace velmor::integration
