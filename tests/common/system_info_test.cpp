// The system-information table and the small desktop services in their Linux form.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include "common/desktop_entry.h"
#include "common/os_version.h"
#include "common/platform_folders.h"
#include "common/shell_api.h"
#include "support/test_support.h"

namespace velmor::common {
namespace {

namespace fs = std::filesystem;
using test::WriteFile;

TEST(SystemInfo, TableHasNoWindowsVersionAndDescribesThisSystem) {
  const fs::path release = test::MakeTempDir() / "os-release";
  // The file uses CRLF line ends and puts NAME before PRETTY_NAME; the expected Name below shows
  // that PRETTY_NAME wins and that the carriage returns and double quotes are stripped.
  WriteFile(release, "NAME=\"Debian GNU/Linux\"\r\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\r\nID=debian\r\n");
  const TOSTable table = DetectWindowsVersion(release);
  EXPECT_EQ(table.Version, 0u);  // every choice by version code takes its "any other" branch
  EXPECT_EQ(table.Name, "Debian GNU/Linux 12 (bookworm)");
  struct utsname u {};
  ASSERT_EQ(uname(&u), 0);
  EXPECT_EQ(table.Architecture, ArchitectureText(u.machine));
  EXPECT_EQ(IsNativeX64(), std::string(u.machine) == "x86_64");
  // Only the prefix is checked, since the build text after it differs from machine to machine.
  EXPECT_EQ(table.BuildNumber.rfind("BuildNumber : ", 0), 0u);

  // Single quotes are stripped too, and with no PRETTY_NAME the NAME value is taken; an unreadable
  // file yields an empty name rather than an error.
  WriteFile(release, "NAME='Plain'\n");
  EXPECT_EQ(DetectWindowsVersion(release).Name, "Plain");
  EXPECT_EQ(DetectWindowsVersion(release.parent_path() / "missing").Name, "");

  // Machine names other than the three mapped ones give an empty text, as aarch64 shows.
  for (const auto& [machine, text] : std::vector<std::pair<std::string, std::string>>{
           {"x86_64", "64-bit"}, {"i686", "32-bit"}, {"ia64", "Intel Itanium Processor Family (IPF)"}, {"aarch64", ""}}) {
    EXPECT_EQ(ArchitectureText(machine), text) << machine;
  }
}

TEST(SystemInfo, SpecialFoldersEndInASlashAndFollowTheUsersFolders) {
  // A user-dirs.dirs in AppDataDir overrides the desktop folder, and $HOME is expanded to HomeDir,
  // so the result is HomeDir/Schreibtisch plus a trailing slash.
  WriteFile(AppDataDir() / "user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(GetSpecialFolderPath(kFolderDesktop), (HomeDir() / "Schreibtisch").string() + "/");
  EXPECT_EQ(GetSpecialFolderPath(kFolderAppData), AppDataDir().string() + "/");
  // Folders without a Linux counterpart differ: the computer maps to the root, libraries to the
  // home folder, and recent items to an empty string with no slash at all.
  EXPECT_EQ(GetSpecialFolderPath(kFolderComputer), "/");
  EXPECT_EQ(GetSpecialFolderPath(kFolderLibraries), HomeDir().string() + "/");
  EXPECT_EQ(GetSpecialFolderPath(kFolderRecent), "");
  fs::remove(AppDataDir() / "user-dirs.dirs");
  // Once the override file is gone the desktop falls back to HomeDir/Desktop, so the earlier
  // answer was not cached.
  EXPECT_EQ(GetSpecialFolderPath(kFolderDesktop), (HomeDir() / "Desktop").string() + "/");
}

TEST(SystemInfo, RunAtLogonIsTheAutostartEntryAndGoesByName) {
  const fs::path entry = AppDataDir() / "autostart" / "Velmor_Update.desktop";
  const fs::path other = AppDataDir() / "autostart" / "other.desktop";
  WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Velmor update\nExec=/opt/Kestrune/Velmor/Velmor_Update.exe\n");
  WriteFile(other, "[Desktop Entry]\nName=Other\n");
  // The entry is found by the program's file name, and other.desktop is never chosen.
  EXPECT_EQ(RunAtLogonFile("Velmor_Update.exe"), entry);
  // Removal touches only the matching entry; other.desktop must survive it.
  EXPECT_TRUE(RemoveRunAtLogon("Velmor_Update.exe", "/opt/Kestrune/Velmor/Velmor_Update.exe"));
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(RemoveRunAtLogon("Velmor_Update.exe", {}));  // already gone: not an error
}

TEST(SystemInfo, ProgramDescriptionIsTheNameOfItsDesktopEntry) {
  const fs::path apps = DataHomeDir() / "applications";
  // Keys after a second group such as Desktop Action must not count, so "Not this" is ignored;
  // Name[ko] is picked for the ko-KR locale by its language part.
  WriteFile(apps / "ark.desktop", "# comment\n[Desktop Entry]\nType=Application\nName=Ark\nName[ko]=아크\nIcon=ark\nExec=ark %U\n[Desktop Action x]\nName=Not this\n");
  WriteFile(apps / "broken.desktop", "Name=No group\n");
  WriteFile(apps / "noname.desktop", "[Desktop Entry]\nIcon=x\n");
  // FileDescription maps to the entry's Name, while keys with no desktop-entry counterpart, such
  // as CompanyName, come back empty.
  EXPECT_EQ(GetVersionInfoValue(apps / "ark.desktop", "FileDescription"), "Ark");
  EXPECT_EQ(GetVersionInfoValue(apps / "ark.desktop", "CompanyName"), "");
  EXPECT_EQ(ReadDesktopEntry(apps / "ark.desktop", "ko-KR")->name, "아크");
  EXPECT_EQ(ReadDesktopEntry(apps / "ark.desktop", "ko-KR")->icon, "ark");
  // A file with no group header, a group without Name, and a missing file all yield an empty
  // description.
  for (const char* bad : {"broken.desktop", "noname.desktop", "missing.desktop"}) {
    EXPECT_EQ(GetVersionInfoValue(apps / bad, "FileDescription"), "") << bad;
  }
  EXPECT_EQ(GetVersionInfoValue("/bin/sh", "FileDescription"), "");  // no version information
  EXPECT_EQ(FindDesktopFile("ark.desktop"), apps / "ark.desktop");
  // A name that climbs out of the applications folder is not resolved and gives an empty path.
  EXPECT_EQ(FindDesktopFile("../ark.desktop"), fs::path());
}

TEST(SystemInfo, AssociationNoticeRefreshesTheUsersDesktopEntryCache) {
  const fs::path apps = DataHomeDir() / "applications";
  WriteFile(apps / "velmor.desktop", "[Desktop Entry]\nType=Application\nName=Velmor\nExec=true %f\nMimeType=application/zip;application/x-7z-compressed;\n");
  // The notice rebuilds mimeinfo.cache in the user's applications folder, so each MimeType listed
  // by velmor.desktop should map back to it.
  EXPECT_TRUE(NotifyAssociationsChanged());
  const std::string cache = test::ReadFile(apps / "mimeinfo.cache");
  EXPECT_NE(cache.find("application/zip=velmor.desktop;"), std::string::npos) << cache;
}

}  // namespace
}  // namespace velmor::common
