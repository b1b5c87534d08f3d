#pragma once
// Starts Velmor for a menu command without waiting for it: the program runs on by itself (it
// is not a child the file manager has to reap), with no descriptor of the file manager's.
#include <filesystem>
#include <string>
#include <vector>

namespace velmor::shell {

// Velmor's fixed path: <program-files folder>/Kestrune/Velmor/Velmor.
std::filesystem::path VelmorProgram();

// Runs argv detached. False when nothing could be started (the child that starts it reports
// back whether exec worked).
bool StartDetached(const std::vector<std::string>& argv) noexcept;

// The command line for Velmor with its argument. As administrator, Velmor is started as the
// user with "--as-administrator" after it: that run hands the command on to a run as root
// through pkexec, waits for it, removes what it made for it and says what kept it from running
// (no pkexec, no authentication agent), none of which the menu could do once it has started
// something detached.
std::vector<std::string> VelmorCommandLine(const std::string& argument, bool administrator);

}  // namespace velmor::shell
