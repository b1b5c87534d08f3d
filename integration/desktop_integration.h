#pragma once
// What the association routines work on: the registry store, the user's mimeapps.list (the
// desktop's record of default applications), the MIME database's globs, the program's own
// path, and the list of what could not be done. One object serves one batch of routines;
// Commit() writes the registry and mimeapps.list, each atomically.
//
// Taking a MIME type over makes velmor.desktop its default in $XDG_CONFIG_HOME/mimeapps.list
// and records the line it replaced (or that there was none) in the registry store, under
// HKCU "Software\Kestrune\Velmor\DesktopDefaults"; giving it back puts exactly that back.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/registry_store.h"
#include "integration/mime_globs.h"
#include "integration/mimeapps_list.h"

namespace velmor::integration {

// The program's desktop entry, installed by the package as /usr/share/applications/velmor.desktop.
inline constexpr std::string_view kOwnDesktopId = "velmor.desktop";
inline constexpr std::string_view kDesktopDefaultsKey = "Software\\Kestrune\\Velmor\\DesktopDefaults";

struct DesktopIntegrationSetup {
  std::filesystem::path programPath;   // the Velmor executable
  common::RegistryFiles registryFiles;
  std::filesystem::path mimeAppsFile;  // the user's mimeapps.list
};

// The running program, the registry files and $XDG_CONFIG_HOME/mimeapps.list.
DesktopIntegrationSetup DefaultDesktopIntegrationSetup();

class DesktopIntegration {
 public:
  explicit DesktopIntegration(DesktopIntegrationSetup setup = DefaultDesktopIntegrationSetup());

  common::RegistryStore& Registry() { return registry_; }
  const MimeGlobs& Globs() const { return globs_; }
  const std::filesystem::path& ProgramPath() const { return setup_.programPath; }

  // The desktop's side of taking an extension's MIME type over and giving it back.
  void TakeOverDefault(const std::string& mimeType);
  void GiveBackDefault(const std::string& mimeType);
  // The user's own default line for the type (as mimeapps.list holds it now), if any.
  std::optional<std::string> UserDefault(const std::string& mimeType) const;

  // Writes what changed. False when something could not be written (see Problems()).
  bool Commit();

  void AddProblem(std::string sentence);
  // Everything that could not be done, in order, each sentence once.
  std::vector<std::string> Problems() const;

 private:
  bool MimeAppsUsable();

  DesktopIntegrationSetup setup_;
  common::RegistryStore registry_;
  MimeGlobs globs_;
  MimeAppsList mimeApps_;
  bool mimeAppsReadable_ = true;
  bool mimeAppsDirty_ = false;
  bool ownEntryChecked_ = false;
  std::vector<std::string> problems_;
};

}  // namespace velmor::integration
