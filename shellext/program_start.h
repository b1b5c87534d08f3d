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

// The command line for Velmor with one argument; administrator: through pkexec, given the
// display and the folder that holds the hand-off list file (pkexec clears the environment).
std::vector<std::string> VelmorCommandLine(const std::string& argument, bool administrator,
                                           const std::filesystem::path& configFolder);

}  // namespace velmor::shell
