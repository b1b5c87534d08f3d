#include "app/update/install_update.h"

#include "app/update/installer_file.h"
#include "common/run_program.h"

namespace velmor::update {

std::vector<std::string> InstallCommand(const std::filesystem::path& package) {
  return {"pkexec", "apt-get", "install", "-y", std::filesystem::absolute(package).string()};
}

TInstallOutcome InstallPackage(const std::filesystem::path& package, const std::string& sha256,
                               const std::function<int(const std::vector<std::string>&)>& run) {
  // The file waited in the temporary folder since it was checked; check it again right before
  // it is handed to the package manager.
  if (!InstallerMatches(package, sha256)) return TInstallOutcome::FileChanged;
  const auto command = InstallCommand(package);
  const int status = run ? run(command) : common::RunProgram(command);
  switch (status) {
    case 0: return TInstallOutcome::Installed;
    case 126:
    case 127: return TInstallOutcome::Declined;
    case -1: return TInstallOutcome::NotStarted;
    default: return TInstallOutcome::Failed;
  }
}

}  // namespace velmor::update
