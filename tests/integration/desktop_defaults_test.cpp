// The desktop's side of taking a type over: the user's mimeapps.list names velmor.desktop,
// the real xdg-mime and xdg-open agree, and giving back restores exactly what was there.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "common/platform_folders.h"
#include "integration/default_application.h"
#include "integration/desktop_sandbox.h"
#include "integration/file_types.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

namespace velmor::integration {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

class DesktopDefaults : public test::DesktopSandbox {
 protected:
  void Toggle(const char* extension, bool takeOver) {
    DesktopIntegration t(Setup());
    RegisterFileType(t, FileTypeIdentifier(extension), "", "", takeOver);
    ASSERT_TRUE(t.Commit());
    problems_ = t.Problems();
  }
  std::filesystem::path GetAssociatedProgramOf(const char* extension) {
    DesktopIntegration t(Setup());
    return GetAssociatedProgram(t, extension);
  }
  std::vector<std::string> problems_;
};

TEST_F(DesktopDefaults, TakingZipOverMakesVelmorTheDesktopsChoiceAndGivingBackRestoresTheFile) {
  const std::string original =
      "# chosen by hand\r\n[Added Associations]\r\napplication/zip=other-archiver.desktop;\r\n\r\n"
      "[Default Applications]\r\napplication/zip=other-archiver.desktop;\r\ntext/plain=vim.desktop\r\n";
  WriteFile(MimeApps(), original);
  ASSERT_EQ(XdgDefault("application/zip"), "other-archiver.desktop");

  Toggle(".ZIP", true);
  EXPECT_EQ(XdgDefault("application/zip"), "velmor.desktop");
  EXPECT_EQ(GetAssociatedProgramOf(".zip"), Applications() / "velmor.desktop");
  const std::string taken = ReadFile(MimeApps());
  EXPECT_NE(taken.find("# chosen by hand\r\n[Added Associations]\r\napplication/zip=other-archiver.desktop;\r\n"), std::string::npos);
  EXPECT_NE(taken.find("text/plain=vim.desktop\r\n"), std::string::npos);

  // xdg-open hands a ZIP file to Velmor's entry.
  const fs::path zip = test::MakeTempDir() / "x.zip";
  WriteFile(zip, test::BuildZip({{"a.txt", "hello"}}));
  std::string out;
  // xdg-open asks the desktop only when there is a display; none is opened here.
  EXPECT_EQ(test::RunCommand("env DISPLAY=:velmor-test xdg-open " + test::ShellQuote(zip.string()), &out), 0) << out;
  for (int i = 0; i < 400 && !fs::exists(OpenedRecord()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(OpenedRecord()));
  EXPECT_EQ(ReadFile(OpenedRecord()), zip.string() + "\n");

  Toggle(".ZIP", true);  // a second take-over keeps the first owner
  Toggle(".ZIP", false);
  EXPECT_EQ(ReadFile(MimeApps()), original);
  EXPECT_EQ(XdgDefault("application/zip"), "other-archiver.desktop");
}

TEST_F(DesktopDefaults, GivingBackRemovesTheLineWhenThereWasNone) {
  const std::string before = XdgDefault("application/x-7z-compressed");
  Toggle(".7Z", true);
  EXPECT_EQ(XdgDefault("application/x-7z-compressed"), "velmor.desktop");
  EXPECT_TRUE(problems_.empty());
  Toggle(".7Z", false);
  EXPECT_EQ(ReadFile(MimeApps()).find("application/x-7z-compressed"), std::string::npos);
  EXPECT_EQ(XdgDefault("application/x-7z-compressed"), before);

  // Without a recorded owner, giving back leaves the user's line alone.
  WriteFile(MimeApps(), "[Default Applications]\napplication/x-7z-compressed=velmor.desktop;\n");
  Toggle(".7Z", false);
  EXPECT_EQ(ReadFile(MimeApps()), "[Default Applications]\napplication/x-7z-compressed=velmor.desktop;\n");
}

TEST_F(DesktopDefaults, ATypeSharedByTwoExtensionsStaysVelmorsUntilBothAreGivenBack) {
  WriteFile(MimeApps(), "[Default Applications]\napplication/x-bzip-compressed-tar=other-archiver.desktop;\n");
  Toggle(".TBZ", true);
  Toggle(".TBZ2", true);
  Toggle(".TBZ", false);
  EXPECT_EQ(XdgDefault("application/x-bzip-compressed-tar"), "velmor.desktop");
  Toggle(".TBZ2", false);
  EXPECT_EQ(XdgDefault("application/x-bzip-compressed-tar"), "other-archiver.desktop");
}

TEST_F(DesktopDefaults, AChoiceTheUserMadeSinceIsNotUndone) {
  Toggle(".ZIP", true);
  WriteFile(MimeApps(), "[Default Applications]\napplication/zip=other-archiver.desktop;\n");
  Toggle(".ZIP", false);
  EXPECT_EQ(ReadFile(MimeApps()), "[Default Applications]\napplication/zip=other-archiver.desktop;\n");
}

TEST_F(DesktopDefaults, TheDefaultApplicationIsFoundAsXdgMimeFindsIt) {
  // A desktop-specific list wins for that desktop, and the application folders' lists count
  // after the configuration folders'.
  WriteFile(MimeApps(), "[Default Applications]\napplication/zip=other-archiver.desktop;\n");
  WriteFile(common::AppDataDir() / "xfce-mimeapps.list", "[Default Applications]\napplication/zip=velmor.desktop\n");
  WriteFile(Applications() / "mimeapps.list", "[Default Applications]\napplication/x-tar=velmor.desktop;\n");
  for (const char* desktop : {"", "XFCE"}) {
    setenv("XDG_CURRENT_DESKTOP", desktop, 1);
    for (const char* type : {"application/zip", "application/x-tar", "application/x-rar"}) {
      EXPECT_EQ(DefaultApplicationFor(type), XdgDefault(type)) << desktop << " " << type;
    }
  }
  unsetenv("XDG_CURRENT_DESKTOP");

  // An entry that is not installed is passed over for the next one of the same line, as the
  // freedesktop rules (and GLib) say; xdg-mime 1.1 looks only at the first, so it is not asked.
  WriteFile(MimeApps(), "[Default Applications]\napplication/zip=missing.desktop;other-archiver.desktop;\n");
  EXPECT_EQ(DefaultApplicationFor("application/zip"), "other-archiver.desktop");
}

TEST_F(DesktopDefaults, HostileMimeAppsFilesLoseNothingAndSayWhy) {
  const fs::path real = test::MakeTempDir() / "dotfiles" / "mimeapps.list";
  const std::string mine = "[Default Applications]\r\ntext/plain=vim.desktop\r\n";
  WriteFile(real, mine);

  // A link: written through, still a link, the user's line kept.
  fs::create_symlink(real, MimeApps());
  Toggle(".ZIP", true);
  EXPECT_TRUE(fs::is_symlink(MimeApps()));
  EXPECT_EQ(XdgDefault("application/zip"), "velmor.desktop");
  Toggle(".ZIP", false);
  EXPECT_EQ(ReadFile(real), mine);

  // A link to nothing, or a folder in its place: the registry part is still done, the file
  // is left, and the reason names it.
  for (const bool folder : {false, true}) {
    fs::remove_all(MimeApps());
    if (folder) fs::create_directories(MimeApps()); else fs::create_symlink(real.parent_path() / "gone", MimeApps());
    Toggle(".ZIP", true);
    ASSERT_FALSE(problems_.empty());
    EXPECT_NE(problems_[0].find(MimeApps().string()), std::string::npos) << problems_[0];
    EXPECT_TRUE(common::RegistryStore().KeyExists(common::RegistryRoot::CurrentUser, "Software\\Classes\\Velmor.ZIP"));
    EXPECT_EQ(fs::is_symlink(MimeApps()), !folder);
    Toggle(".ZIP", false);
  }
}

}  // namespace
}  // namespace velmor::integration
