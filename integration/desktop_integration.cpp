#include "integration/desktop_integration.h"

#include <algorithm>

#include "common/desktop_entry.h"
#include "common/platform_folders.h"
#include "common/user_file.h"
#include "integration/default_application.h"

namespace velmor::integration {
namespace {

using common::RegistryRoot;

// The backup value: "" when the user had no line for the type, "=" + the old value otherwise.
constexpr char kHadLine = '=';

std::string OwnValue() { return std::string(kOwnDesktopId) + ";"; }

}  // namespace

DesktopIntegrationSetup DefaultDesktopIntegrationSetup() {
  return {common::ProgramPath(), common::DefaultRegistryFiles(), common::AppDataDir() / "mimeapps.list"};
}

DesktopIntegration::DesktopIntegration(DesktopIntegrationSetup setup)
    : setup_(std::move(setup)), registry_(setup_.registryFiles) {
  const common::UserFileRead read = common::ReadUserFile(setup_.mimeAppsFile);
  if (read.ok) {
    mimeApps_ = MimeAppsList(read.bytes);
  } else {
    mimeAppsReadable_ = false;
  }
  if (!read.ok) AddProblem(read.problem + "; no default application was changed");
}

bool DesktopIntegration::MimeAppsUsable() {
  if (!ownEntryChecked_) {
    ownEntryChecked_ = true;
    if (common::FindDesktopFile(kOwnDesktopId).empty()) {
      AddProblem(std::string(kOwnDesktopId) +
                 " is not installed, so the desktop will not open archives with Velmor until it is");
    }
  }
  return mimeAppsReadable_;
}

std::optional<std::string> DesktopIntegration::UserDefault(const std::string& mimeType) const {
  return mimeApps_.Get(kDefaultApplications, mimeType);
}

void DesktopIntegration::TakeOverDefault(const std::string& mimeType) {
  if (mimeType.empty() || !MimeAppsUsable()) return;
  const std::optional<std::string> current = UserDefault(mimeType);
  const bool ours = current && FirstDesktopId(*current) == kOwnDesktopId;
  // Only a value naming another program (or none at all) becomes the backup, and only the
  // first: taking over twice keeps the first owner.
  if (!ours && !registry_.ReadValue(RegistryRoot::CurrentUser, kDesktopDefaultsKey, mimeType)) {
    if (!registry_.WriteValue(RegistryRoot::CurrentUser, kDesktopDefaultsKey, mimeType,
                              current ? kHadLine + *current : std::string())) {
      AddProblem("the previous default application for " + mimeType + " could not be recorded; it was not changed");
      return;
    }
  }
  if (!ours) {
    mimeApps_.Set(kDefaultApplications, mimeType, OwnValue());
    mimeAppsDirty_ = true;
  }
}

void DesktopIntegration::GiveBackDefault(const std::string& mimeType) {
  if (mimeType.empty() || !MimeAppsUsable()) return;
  const std::optional<std::string> backup = registry_.ReadValue(RegistryRoot::CurrentUser, kDesktopDefaultsKey, mimeType);
  if (!backup) return;  // nothing recorded: nothing to give back
  const std::optional<std::string> current = UserDefault(mimeType);
  // A default the user has chosen since is theirs; only Velmor's own line is replaced.
  if (current && FirstDesktopId(*current) == kOwnDesktopId) {
    if (backup->empty()) {
      mimeApps_.Remove(kDefaultApplications, mimeType);
    } else {
      mimeApps_.Set(kDefaultApplications, mimeType, backup->substr(1));
    }
    mimeAppsDirty_ = true;
  }
  registry_.DeleteValue(RegistryRoot::CurrentUser, kDesktopDefaultsKey, mimeType);
}

bool DesktopIntegration::Commit() {
  // The registry first: a recorded backup whose line was never changed is harmless (giving
  // back finds the line is not Velmor's and leaves it), but a changed line without its
  // backup would lose the previous owner. So mimeapps.list changes only after the backups
  // are safely written.
  if (!registry_.Commit()) {
    if (mimeAppsDirty_) AddProblem(setup_.mimeAppsFile.string() + " was not changed, because the previous defaults could not be recorded");
    return false;
  }
  if (mimeAppsDirty_) {
    std::string problem;
    if (!common::WriteUserFile(setup_.mimeAppsFile, mimeApps_.Bytes(), &problem)) {
      AddProblem(problem + "; the default applications were not changed");
      return false;
    }
    mimeAppsDirty_ = false;
  }
  return true;
}

void DesktopIntegration::AddProblem(std::string sentence) {
  if (std::find(problems_.begin(), problems_.end(), sentence) == problems_.end()) problems_.push_back(std::move(sentence));
}

std::vector<std::string> DesktopIntegration::Problems() const {
  std::vector<std::string> all = registry_.Problems();
  for (const auto& p : problems_) {
    if (std::find(all.begin(), all.end(), p) == all.end()) all.push_back(p);
  }
  return all;
}

}  // namespace velmor::integration
