/*
 * Prepares each test's desktop by clearing the variables that name a desktop, so the generic
 * freedesktop rules apply. It points the system configuration and data folders into the sandbox,
 * wipes the user's configuration and data folders, and installs two desktop entries for the user.
 * velmor.desktop runs a small shell script that writes the arguments it got to OpenedRecord(),
 * while other-archiver.desktop runs true. XdgDefault asks the real xdg-mime and trims the trailing
 * newlines and spaces from its answer.
 */
#include "integration/desktop_sandbox.h"

#include <cstdlib>

#include <sys/stat.h>

#include "common/platform_folders.h"
#include "support/test_support.h"

namespace velmor::test {

namespace fs = std::filesystem;

void DesktopSandbox::SetUp() {
  unsetenv("XDG_CURRENT_DESKTOP");
  unsetenv("DESKTOP_SESSION");
  unsetenv("KDE_FULL_SESSION");
  unsetenv("GNOME_DESKTOP_SESSION_ID");
  setenv("XDG_CONFIG_DIRS", (SandboxDir() / "config-dirs").c_str(), 1);
  // The system's data folder is the sandbox's (test_main): the machine's MIME database and
  // nothing else, so that no application installed on the machine is found.
  setenv("XDG_DATA_DIRS", (SandboxDir() / "system-data").c_str(), 1);
  std::error_code ec;
  // Errors are ignored, since the folders need not exist yet.
  fs::remove_all(common::AppDataDir(), ec);
  fs::remove_all(common::DataHomeDir(), ec);
  fs::create_directories(common::AppDataDir());
  program_ = common::ProgramFilesDir() / "Kestrune" / "Velmor" / "Velmor";

  const fs::path recorder = SandboxDir() / "bin" / "velmor-recorder";
  // The record appears whole (written aside, then renamed), so a test can wait for it.
  const std::string record = ShellQuote(OpenedRecord().string());
  // printf puts each argument on its own line, so opening one file records its path followed by a
  // newline.
  WriteFile(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + record + ".part && mv " + record + ".part " + record + "\n");
  // Made executable so xdg-open can start it through the entry's Exec line.
  chmod(recorder.c_str(), 0755);
  WriteFile(Applications() / "velmor.desktop",
            "[Desktop Entry]\nType=Application\nName=Velmor\nIcon=velmor\nExec=" + recorder.string() +
                " %f\nMimeType=application/zip;application/x-7z-compressed;\n");
  WriteFile(Applications() / "other-archiver.desktop",
            "[Desktop Entry]\nType=Application\nName=Other Archiver\nIcon=other\nExec=true %U\n");
}

integration::DesktopIntegrationSetup DesktopSandbox::Setup() const {
  return {program_, common::DefaultRegistryFiles(), MimeApps()};
}

fs::path DesktopSandbox::MimeApps() const { return common::AppDataDir() / "mimeapps.list"; }
fs::path DesktopSandbox::Applications() const { return common::DataHomeDir() / "applications"; }
fs::path DesktopSandbox::OpenedRecord() const { return SandboxDir() / "opened.txt"; }

std::string DesktopSandbox::XdgDefault(const std::string& mimeType) {
  std::string out;
  RunCommand("xdg-mime query default " + ShellQuote(mimeType), &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace velmor::test
