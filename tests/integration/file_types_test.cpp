// Taking file types over and giving them back as recorded in the registry store; the menu
// handler's record; the earlier scheme's release.
#include <gtest/gtest.h>

#include "common/registry_store.h"
#include "common/shell_api.h"
#include "integration/context_menu_handler.h"
#include "integration/desktop_sandbox.h"
#include "integration/file_types.h"
#include "integration/icon_list.h"
#include "integration/old_associations.h"
#include "support/test_support.h"

namespace velmor::integration {
namespace {

namespace fs = std::filesystem;
using common::RegistryRoot;

class FileTypes : public test::DesktopSandbox {
 protected:
  // An empty name reads the key's default value; a missing key or value gives an empty optional,
  // which EXPECT_FALSE checks below.
  static std::optional<std::string> Read(DesktopIntegration& t, const std::string& key, const std::string& name = "") {
    return t.Registry().ReadValue(RegistryRoot::CurrentUser, key, name);
  }
  static constexpr const char* kZip = "Software\\Classes\\.ZIP";
  // The per-user explicit choice for .ZIP, whose Progid value names the chosen class.
  static constexpr const char* kChoice = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.ZIP\\UserChoice";
};

TEST_F(FileTypes, TakingOverKeepsTheFirstOwnerAndGivingBackRestoresIt) {
  DesktopIntegration t(Setup());
  // Seeds both an owner of .ZIP and an explicit choice naming a third program.
  t.Registry().WriteValue(RegistryRoot::CurrentUser, kZip, "", "WinRAR.ZIP");
  t.Registry().WriteValue(RegistryRoot::CurrentUser, kChoice, "Progid", "Other.ZIP");

  // The user's explicit choice names another program: it becomes the backup and goes away.
  RegisterFileType(t, "Velmor.ZIP", "", "\"/icons\",2", true);
  EXPECT_EQ(Read(t, kZip), "Velmor.ZIP");
  EXPECT_EQ(Read(t, kZip, "VelmorBackup"), "Other.ZIP");
  EXPECT_FALSE(t.Registry().KeyExists(RegistryRoot::CurrentUser, kChoice));
  EXPECT_EQ(Read(t, "Software\\Classes\\Velmor.ZIP"), "Velmor ZIP File");
  EXPECT_EQ(Read(t, "Software\\Classes\\Velmor.ZIP\\DefaultIcon"), "\"/icons\",2");
  // An empty command argument gives the quoted program path followed by a quoted %1.
  EXPECT_EQ(Read(t, "Software\\Classes\\Velmor.ZIP\\Shell\\Open\\Command"), "\"" + program_.string() + "\" \"%1\"");

  // Again: the backup still names the first owner, not Velmor.ZIP.
  RegisterFileType(t, "Velmor.ZIP", "custom %1", "", true);
  EXPECT_EQ(Read(t, kZip, "VelmorBackup"), "Other.ZIP");
  EXPECT_EQ(Read(t, "Software\\Classes\\Velmor.ZIP\\Shell\\Open\\Command"), "custom %1");

  // Giving back makes the backup the owner again, deletes the backup value, and removes the whole
  // Velmor.ZIP class key.
  RegisterFileType(t, "Velmor.ZIP", "", "", false);
  EXPECT_EQ(Read(t, kZip), "Other.ZIP");
  EXPECT_FALSE(Read(t, kZip, "VelmorBackup"));
  EXPECT_FALSE(t.Registry().KeyExists(RegistryRoot::CurrentUser, "Software\\Classes\\Velmor.ZIP"));
  // All the changes above went through this integration's registry; Commit must succeed at the
  // end.
  ASSERT_TRUE(t.Commit());
}

TEST_F(FileTypes, GivingBackWithoutABackupChangesNothingElse) {
  DesktopIntegration t(Setup());
  RegisterFileType(t, "Velmor.ZIP", "", "", true);  // nobody owned .ZIP before
  EXPECT_FALSE(Read(t, kZip, "VelmorBackup"));
  EXPECT_FALSE(t.Registry().KeyExists(RegistryRoot::CurrentUser, "Software\\Classes\\Velmor.ZIP\\DefaultIcon"));
  // A choice naming Velmor itself, planted so that giving back can be seen removing it.
  t.Registry().WriteValue(RegistryRoot::CurrentUser, kChoice, "Progid", "Velmor.ZIP");

  RegisterFileType(t, "Velmor.ZIP", "", "", false);
  EXPECT_EQ(Read(t, kZip), "Velmor.ZIP");  // left as it is
  EXPECT_FALSE(t.Registry().KeyExists(RegistryRoot::CurrentUser, "Software\\Classes\\Velmor.ZIP"));
  EXPECT_FALSE(t.Registry().KeyExists(RegistryRoot::CurrentUser, kChoice));  // it named Velmor.ZIP

  RegisterFileType(t, "Velmor", "", "", true);  // no dot: nothing at all
  EXPECT_FALSE(t.Registry().KeyExists(RegistryRoot::CurrentUser, "Software\\Classes\\Velmor"));
}

TEST_F(FileTypes, NamesFormedFromAnExtension) {
  // The identifier is Velmor followed by the extension as given, keeping its dot and case; the
  // description drops "Velmor." and adds " File", and every identifier shares one backup value
  // name.
  EXPECT_EQ(FileTypeIdentifier(".Z"), "Velmor.Z");
  EXPECT_EQ(FileTypeDescription("Velmor.Z"), "Velmor Z File");
  EXPECT_EQ(BackupValueName("Velmor.TAR"), "VelmorBackup");
  // Each of the 37 entries has the form "EXT=number", from .001 to .EGG.
  const std::vector<std::string> fixed = FixedExtensionList();
  ASSERT_EQ(fixed.size(), 37u);
  EXPECT_EQ(fixed.front(), ".001=0");
  EXPECT_EQ(fixed.back(), ".EGG=0");
}

TEST_F(FileTypes, AllTypesUseTheIconLibraryWhenThereIsOne) {
  {
    DesktopIntegration t(Setup());
    RegisterAllFileTypes(t, true);  // no library beside the program: the fixed list, the program's icon
    for (const std::string& line : FixedExtensionList()) {
      // Cut at '=': ".001=0" gives ".001".
      const std::string ext = line.substr(0, line.find('='));
      EXPECT_EQ(Read(t, "Software\\Classes\\" + ext), "Velmor" + ext);
      EXPECT_EQ(Read(t, "Software\\Classes\\Velmor" + ext + "\\DefaultIcon"), "\"" + program_.string() + "\",0");
    }
    // Giving all back removes even the last fixed entry's class.
    RegisterAllFileTypes(t, false);
    EXPECT_FALSE(t.Registry().KeyExists(RegistryRoot::CurrentUser, "Software\\Classes\\Velmor.EGG"));
  }
  const fs::path library = IconLibraryPath(program_.parent_path());
  // Two groups: velmor-7z, listed as 1, gets icon index 0, and velmor-zip gets index 1, whatever
  // the order of the DEFAULTICON lines; the class names take the library's lower-case spelling.
  test::WriteFile(library, "[GROUPICON]\n1=velmor-7z\n2=velmor-zip\n[DEFAULTICON]\n2 ICON \"icons/zip.svg\"\n1 ICON \"icons/7z.svg\"\n");
  DesktopIntegration t(Setup());
  RegisterAllFileTypes(t, true);
  EXPECT_EQ(Read(t, "Software\\Classes\\Velmor.7z\\DefaultIcon"), "\"" + library.string() + "\",0");
  EXPECT_EQ(Read(t, "Software\\Classes\\Velmor.zip\\DefaultIcon"), "\"" + library.string() + "\",1");
  // With a library, only the types it lists are taken over, so .RAR from the fixed list is absent.
  EXPECT_FALSE(t.Registry().KeyExists(RegistryRoot::CurrentUser, "Software\\Classes\\Velmor.RAR"));
  // Removed so that later tests find no library beside the program.
  fs::remove(library);
}

TEST_F(FileTypes, MenuHandlerRecordFollowsTheArchitectureAndRemovalTakesTheUpdatersAutostart) {
  for (const bool x64 : {true, false}) {
    DesktopIntegration t(Setup());
    RegisterContextMenuHandler(t, true, x64);
    EXPECT_EQ(Read(t, std::string(kAllFilesHandlerKey)), kShellExtensionClassId);
    // The folder handler key is written only for the non-x64 record.
    EXPECT_EQ(t.Registry().KeyExists(RegistryRoot::CurrentUser, kFolderHandlerKey), !x64) << x64;

    const fs::path autostart = common::RunAtLogonFile("Velmor_Update.exe");
    // An autostart entry for the updater, planted so that unregistering can be seen deleting it.
    test::WriteFile(autostart, "[Desktop Entry]\nName=Velmor update\nExec=Velmor_Update.exe\n");
    RegisterContextMenuHandler(t, false, x64);
    EXPECT_FALSE(t.Registry().KeyExists(RegistryRoot::CurrentUser, kAllFilesHandlerKey));
    EXPECT_FALSE(t.Registry().KeyExists(RegistryRoot::CurrentUser, kFolderHandlerKey));
    EXPECT_FALSE(fs::exists(autostart));
  }
}

TEST_F(FileTypes, ReleaseOfTheEarlierSchemePutsItsBackupBack) {
  DesktopIntegration t(Setup());
  auto& reg = t.Registry();
  reg.WriteValue(RegistryRoot::ClassesRoot, ".ZIP", "", "Velmor.ZIP");
  reg.WriteValue(RegistryRoot::ClassesRoot, ".ZIP", "VelmorBackup", "WinZip");
  reg.WriteValue(RegistryRoot::ClassesRoot, "Velmor.ZIP", "", "Velmor ZIP File");
  reg.WriteValue(RegistryRoot::ClassesRoot, ".RAR", "", "WinRAR");
  reg.WriteValue(RegistryRoot::ClassesRoot, "Velmor.RAR\\DefaultIcon", "", "x");
  reg.WriteValue(RegistryRoot::CurrentUser, kChoice, "Progid", "Velmor.ZIP");
  // The list is '|'-separated with empty items in it; .ZIP and .RAR had Velmor classes, while .NEW
  // had nothing recorded.
  ReleaseOldAssociations(t, "|.ZIP||.RAR|.NEW");
  EXPECT_EQ(reg.ReadValue(RegistryRoot::ClassesRoot, ".ZIP", ""), "WinZip");
  // .RAR had no backup, and its owner is not a Velmor class, so it stays, while its Velmor.RAR key
  // is still removed.
  EXPECT_EQ(reg.ReadValue(RegistryRoot::ClassesRoot, ".RAR", ""), "WinRAR");
  EXPECT_FALSE(reg.KeyExists(RegistryRoot::ClassesRoot, "Velmor.ZIP"));
  EXPECT_FALSE(reg.KeyExists(RegistryRoot::ClassesRoot, "Velmor.RAR"));
  EXPECT_TRUE(reg.KeyExists(RegistryRoot::ClassesRoot, ".NEW"));      // created on opening
  EXPECT_EQ(Read(t, kChoice, "Progid"), "Velmor.ZIP");                 // per-user choices left alone
  // The release is written before the desktop is told.
  EXPECT_EQ(common::RegistryStore().ReadValue(RegistryRoot::ClassesRoot, ".ZIP", ""), "WinZip");
}

}  // namespace
}  // namespace velmor::integration
