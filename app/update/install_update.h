#pragma once
// Installing a downloaded Debian package: "pkexec apt-get install -y <file>", run directly
// (no shell). pkexec asks for the administrator's password in the desktop's own dialog.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmor::update {

enum class TInstallOutcome {
  Installed,     // apt-get ended with status 0
  Declined,      // the password prompt was dismissed or refused (pkexec 126, 127)
  Failed,        // apt-get or pkexec failed otherwise
  NotStarted,    // pkexec is not there
  FileChanged,   // the file is gone or no longer matches its checked digest: nothing run
};

// The command for a package file (an absolute path, so apt takes it as a file).
std::vector<std::string> InstallCommand(const std::filesystem::path& package);

// Checks the file against its digest again, then runs the command through run (by default
// common::RunProgram) and reads its exit status.
TInstallOutcome InstallPackage(const std::filesystem::path& package, const std::string& sha256,
                               const std::function<int(const std::vector<std::string>&)>& run = {});

}  // namespace velmor::update
