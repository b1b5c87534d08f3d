#pragma once
// Runs another program directly (no shell, so no argument is ever re-read as shell syntax)
// and waits for it. Its output goes nowhere; its standard input is /dev/null.
#include <string>
#include <vector>

namespace velmor::common {

// The program's exit status; -1 when it could not be started (not installed) or was killed.
// argv[0] is looked for on PATH.
int RunProgram(const std::vector<std::string>& argv) noexcept;

}  // namespace velmor::common
