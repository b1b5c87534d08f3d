// The setup switches on the real program, in the sandbox, without a display: SETUPINIT makes
// Velmor the user's archive program and UNINSTALL_RUN gives everything back.
#include <gtest/gtest.h>

#include "app/entry/setup_switches.h"
#include "common/platform_folders.h"
#include "common/registry_store.h"
#include "common/shell_api.h"
#include "integration/context_menu_handler.h"
#include "integration/desktop_sandbox.h"
#include "support/test_support.h"

namespace velmor::entry {
namespace {

namespace fs = std::filesystem;
using common::RegistryRoot;
using test::ReadFile;
using test::WriteFile;

TEST(SetupSwitches, AreWholeArgumentsInAnyCase) {
  const struct {
    std::vector<std::string> args;
    SetupSwitch expected;
  } cases[] = {
      {{"setupinit"}, SetupSwitch::Setup},
      {{"a.zip", "SetupInit"}, SetupSwitch::Setup},
      {{"--setup"}, SetupSwitch::Setup},
      {{"UNINSTALL_RUN"}, SetupSwitch::Uninstall},
      {{"--Uninstall"}, SetupSwitch::Uninstall},
      {{"SETUPINIT2"}, SetupSwitch::None},
      {{"/SETUPINIT"}, SetupSwitch::None},
      {{"CTM_2"}, SetupSwitch::None},
      {{}, SetupSwitch::None},
  };
  // A switch counts in any argument position and is compared case-insensitively, but only as the
  // whole argument, so a suffix or a leading slash gives None, as does an empty list.
  for (const auto& c : cases) EXPECT_EQ(FindSetupSwitch(c.args), c.expected) << (c.args.empty() ? "" : c.args[0]);
}

class SetupProgram : public test::DesktopSandbox {
 protected:
  // Runs the built program without any display (not even the offscreen one); returns its exit status.
  int Run(const std::string& argument, std::string* errors) {
    // The three variables are removed so the program has no display to reach, timeout ends it
    // after 60 seconds if it hangs, stderr goes to ErrorsFile and stdout is discarded; the
    // parentheses run it all in a subshell.
    const std::string command = "(timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + test::ShellQuote(test::BinPath("Velmor").string()) +
                                " " + argument + " 2>" + test::ShellQuote(ErrorsFile().string()) + " >/dev/null)";
    const int status = test::RunCommand(command);
    *errors = ReadFile(ErrorsFile());
    return status;
  }
  fs::path ErrorsFile() const { return test::SandboxDir() / "errors.txt"; }
};

TEST_F(SetupProgram, SetupTakesTheArchiveTypesAndUninstallGivesThemBack) {
  const std::string original = "# mine\n[Default Applications]\napplication/zip=other-archiver.desktop;\ntext/plain=vim.desktop\n";
  // The user's list already names another program for zip, so undoing setup must bring that line
  // back.
  WriteFile(MimeApps(), original);
  // The test writes this autostart entry itself, and uninstall is expected to delete it.
  const fs::path autostart = common::RunAtLogonFile("Velmor_Update.exe");
  WriteFile(autostart, "[Desktop Entry]\nName=Velmor update\nExec=Velmor_Update.exe\n");
  std::string errors;

  EXPECT_EQ(Run("setupinit", &errors), 0) << errors;
  EXPECT_EQ(errors, "");
  EXPECT_EQ(XdgDefault("application/zip"), "velmor.desktop");
  EXPECT_EQ(XdgDefault("application/x-7z-compressed"), "velmor.desktop");
  EXPECT_EQ(XdgDefault("application/vnd.debian.binary-package"), "velmor.desktop");
  EXPECT_TRUE(fs::exists(Applications() / "mimeinfo.cache"));  // the desktop was told
  {
    // Setup also writes per-user class keys through RegistryStore: the all-files handler, the .ZIP
    // extension's class, and an open command that quotes both the program path and %1.
    common::RegistryStore reg;
    EXPECT_EQ(reg.ReadValue(RegistryRoot::CurrentUser, integration::kAllFilesHandlerKey, ""),
              integration::kShellExtensionClassId);
    EXPECT_EQ(reg.ReadValue(RegistryRoot::CurrentUser, "Software\\Classes\\.ZIP", ""), "Velmor.ZIP");
    EXPECT_EQ(reg.ReadValue(RegistryRoot::CurrentUser, "Software\\Classes\\Velmor.ZIP\\Shell\\Open\\Command", ""),
              "\"" + test::BinPath("Velmor").string() + "\" \"%1\"");
  }

  EXPECT_EQ(Run("UNINSTALL_RUN", &errors), 0) << errors;
  // Uninstall must give the list back byte for byte, including the other program's zip default and
  // the comment.
  EXPECT_EQ(ReadFile(MimeApps()), original);
  EXPECT_FALSE(fs::exists(autostart));
  common::RegistryStore reg;
  EXPECT_FALSE(reg.KeyExists(RegistryRoot::CurrentUser, integration::kAllFilesHandlerKey));
  EXPECT_FALSE(reg.KeyExists(RegistryRoot::CurrentUser, "Software\\Classes\\Velmor.ZIP"));
}

TEST_F(SetupProgram, WhatCannotBeDoneIsSaidAndTheRestIsStillDone) {
  // With a folder in place of the list and velmor.desktop removed, setup must report both problems
  // and exit with 1, leave the folder as it is, and still write the registry classes.
  fs::create_directories(MimeApps());  // a folder where mimeapps.list should be
  fs::remove(Applications() / "velmor.desktop");
  std::string errors;
  EXPECT_EQ(Run("--setup", &errors), 1);
  EXPECT_NE(errors.find("Velmor: " + MimeApps().string()), std::string::npos) << errors;
  EXPECT_NE(errors.find("velmor.desktop is not installed"), std::string::npos) << errors;
  EXPECT_TRUE(fs::is_directory(MimeApps()));
  EXPECT_TRUE(common::RegistryStore().KeyExists(RegistryRoot::CurrentUser, "Software\\Classes\\Velmor.ZIP"));
}

}  // namespace
}  // namespace velmor::entry
