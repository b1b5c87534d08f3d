#pragma once
// The program's setup switches. "SETUPINIT" makes Velmor the user's archive program and
// "UNINSTALL_RUN" undoes it; "--setup" and "--uninstall" are the same switches under the
// names the launcher and the README use. A switch counts as a whole argument in any mix of
// upper and lower case. Neither needs a display: they run before any window exists.
#include <iosfwd>
#include <string>
#include <vector>

namespace velmor::entry {

enum class SetupSwitch { None, Setup, Uninstall };

SetupSwitch FindSetupSwitch(const std::vector<std::string>& arguments);

// Runs the switch's steps for the current user and says on `errors` what could not be done.
// Returns the process's exit status: 0 when everything was done, 1 otherwise.
int RunSetupSwitch(SetupSwitch which, std::ostream& errors);

}  // namespace velmor::entry
