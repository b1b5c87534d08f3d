#pragma once
// A command of the file manager's menu that is to run as administrator ("CTM_<n>
// --as-administrator"). The menu starts this program as the user; this run hands the command
// on to a second run as root through pkexec and waits for it, so that it can clean up after it
// and say why it could not run. pkexec gives the second run root's environment, so the list
// file (and a copy of the settings, for the language) go into a private folder of their own
// below the user's working folder, named as that run's application-data folder; the folder is
// removed when the second run ends, whatever its outcome.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmor::app {

// The second argument that asks for the administrator's run.
inline constexpr const char* kAsAdministrator = "--as-administrator";

enum class TElevatedOutcome {
  Ran,            // pkexec ran the command (the second run shows its own results)
  Declined,       // the password dialog was dismissed (pkexec 126): nothing to say
  NotAuthorised,  // no authentication agent, or the rights were refused (pkexec 127)
  NoPkexec,       // pkexec is not installed (or could not be started)
  NoListFile,     // the list file is missing or cannot be read
  NoFolder,       // the private folder for the second run could not be made
};

// pkexec's command line: /usr/bin/env with the display, the language and configFolder as
// XDG_CONFIG_HOME, then this program with its hand-off argument.
std::vector<std::string> ElevatedCommandLine(const std::string& argument, const std::filesystem::path& configFolder);

// Copies the list file (and the settings) into a new private folder, runs the command line
// through run (by default common::RunProgram: the exit status, -1 when it cannot start) and
// waits, then removes the folder.
TElevatedOutcome RunElevatedHandOff(const std::string& argument,
                                    const std::function<int(const std::vector<std::string>&)>& run = {});

// What the person is told about an outcome; empty when nothing needs saying.
std::string ElevatedOutcomeMessage(TElevatedOutcome outcome);

}  // namespace velmor::app
