/*
 * Finds a setup switch among the arguments and runs it. FindSetupSwitch only classifies the
 * arguments. RunSetupSwitch hands the chosen direction to the desktop-integration steps and turns
 * their list of problems into an exit status.
 */
#include "app/entry/setup_switches.h"

#include <algorithm>
#include <ostream>

#include "common/os_version.h"
#include "common/text_utf.h"
#include "integration/setup_steps.h"

namespace velmor::entry {

SetupSwitch FindSetupSwitch(const std::vector<std::string>& arguments) {
  std::vector<std::string> upper;
  for (const std::string& a : arguments) upper.push_back(common::AsciiUpper(a));
  const auto has = [&upper](const char* s) { return std::find(upper.begin(), upper.end(), s) != upper.end(); };
  // Setup is tested first, so arguments that hold both kinds of switch run setup only.
  if (has("SETUPINIT") || has("--SETUP")) return SetupSwitch::Setup;
  if (has("UNINSTALL_RUN") || has("--UNINSTALL")) return SetupSwitch::Uninstall;
  return SetupSwitch::None;
}

int RunSetupSwitch(SetupSwitch which, std::ostream& errors) {
  if (which == SetupSwitch::None) return 0;
  const bool x64 = common::IsNativeX64();
  const std::vector<std::string> problems =
      which == SetupSwitch::Setup ? integration::RunSetup(integration::DefaultDesktopIntegrationSetup(), x64)
                                  : integration::RunUninstall(integration::DefaultDesktopIntegrationSetup(), x64);
  // Each problem goes on its own line with the program's prefix; the number of problems does not
  // matter, only whether there are any.
  for (const std::string& p : problems) errors << "Velmor: " << p << '\n';
  return problems.empty() ? 0 : 1;
}

}  // namespace velmor::entry
