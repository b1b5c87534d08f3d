// Choosing an entry: the hand-off list file written and Velmor started with the command's code,
// driven through the library's exports.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/platform_folders.h"
#include "shell_test_support.h"
#include "shellext/program_start.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

namespace velmor::test {
namespace {

using namespace velmor::shell;

// One menu command run end to end: the offset invoked, the files and folders to select, the lines
// the list file must then hold, and the single argument Velmor must receive.
struct CommandCase {
  const char* name;
  uint32_t offset;
  std::vector<std::string> selection;         // relative to the case's folder; "/" ends a folder
  std::vector<std::string> lines;             // expected, "@" stands for the case's folder
  std::string argument;                       // expected, "@" as above
};

// Replaces each "@" with the case's folder, which ends in "/", so "@dl/a.zip" becomes the full
// path of dl/a.zip inside that folder.
std::string Expand(const std::string& text, const std::string& folder) {
  std::string out;
  for (char c : text) {
    if (c == '@') {
      out += folder;
    } else {
      out += c;
    }
  }
  return out;
}

class MenuCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(MenuCommand, WritesTheListFileAndStartsVelmor) {
  const CommandCase& c = GetParam();
  // The folder carries a trailing slash so that selection entries and expected lines can be
  // appended to it directly.
  const std::string folder = MakeTempDir(c.name).string() + "/";
  std::vector<std::string> paths;
  for (const std::string& p : c.selection) {
    const std::string full = folder + p;
    // A trailing "/" makes a folder, and the slash is dropped from the selected path; any other
    // entry becomes a small zip, with its parent folders made first.
    if (p.back() == '/') {
      std::filesystem::create_directories(full);
      paths.push_back(full.substr(0, full.size() - 1));
    } else {
      std::filesystem::create_directories(std::filesystem::path(full).parent_path());
      WriteFile(full, BuildZip({{"a", "a"}}));
      paths.push_back(full);
    }
  }
  // The returned record is the file WaitForRecordedStart reads the started program's arguments
  // from.
  const auto record = InstallRecordingVelmor();
  // Removing the list file first keeps a file left by an earlier case from satisfying the check.
  std::filesystem::remove(ListFile());
  MenuObject object(paths);
  ASSERT_EQ(object.Query(), MakeSuccessCount(11));
  ASSERT_EQ(object.Invoke(c.offset), S_OK);
  const std::vector<std::string> started = WaitForRecordedStart(record);
  // Each command starts Velmor once with exactly one argument: a code for list-based commands, the
  // path itself for open and preview.
  ASSERT_EQ(started.size(), 1u) << "Velmor was not started once with one argument";
  EXPECT_EQ(started[0], Expand(c.argument, folder));
  std::string expected;
  // Each list line ends in a carriage return and a line feed; an empty lines vector expects an
  // empty file.
  for (const std::string& line : c.lines) expected += Expand(line, folder) + "\r\n";
  EXPECT_EQ(ReadFile(ListFile()), expected);
}

// ExtractHere lists the archive and its folder, and with two archives only the first is taken.
// CompressToZip adds a target named after the common folder, w/w.zip, while a selected folder gets
// its own name plus .zip beside it. EachIntoItsFolder pairs every archive with its own folder.
// Open (7) and preview (1) pass the path itself, spaces included, and leave the list empty.
INSTANTIATE_TEST_SUITE_P(
    Offsets, MenuCommand,
    ::testing::Values(
        CommandCase{"ExtractWith", 2, {"dl/a.zip"}, {"@dl/a.zip"}, "CTM_2"},
        CommandCase{"ExtractHere", 3, {"dl/a.zip"}, {"@dl/a.zip", "@dl/"}, "CTM_3"},
        CommandCase{"ExtractHereFirstOnly", 3, {"dl/a.zip", "dl/b.zip"}, {"@dl/a.zip", "@dl/"}, "CTM_3"},
        CommandCase{"CompressWith", 4, {"w/a.txt", "w/b.txt"}, {"@w/a.txt", "@w/b.txt"}, "CTM_4"},
        CommandCase{"CompressToZip", 5, {"w/a.txt", "w/b.txt"}, {"@w/a.txt", "@w/b.txt", "@w/w.zip"}, "CTM_5"},
        CommandCase{"CompressFolderToZip", 5, {"w/photos/"}, {"@w/photos", "@w/photos.zip"}, "CTM_5"},
        CommandCase{"EachIntoItsFolder", 6, {"x/p.zip", "y/q.rar"}, {"@x/p.zip", "@x/", "@y/q.rar", "@y/"}, "CTM_6"},
        CommandCase{"OpenPathWithSpaces", 7, {"my files/a b.zip"}, {}, "@my files/a b.zip"},
        CommandCase{"PreviewOpens", 1, {"dl/a.zip"}, {}, "@dl/a.zip"},
        CommandCase{"SmartExtract", 8, {"dl/a.zip"}, {"@dl/a.zip", "@dl/"}, "CTM_8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuCommands, OffsetsWithoutACommandWriteAnEmptyListAndStartNothing) {
  const auto folder = MakeTempDir();
  WriteFile(folder / "a.zip", BuildZip({{"a", "a"}}));
  const auto record = InstallRecordingVelmor();
  // Offsets 0, 11 and 200 carry no command; the list file is seeded with old text each time to
  // prove it is emptied rather than left alone.
  for (uint32_t offset : {0u, 11u, 200u}) {
    WriteFile(ListFile(), "old\r\n");
    MenuObject object({(folder / "a.zip").string()});
    ASSERT_EQ(object.Query(), MakeSuccessCount(11));
    EXPECT_EQ(object.Invoke(offset), S_OK);
    EXPECT_EQ(ReadFile(ListFile()), "") << offset;
  }
  // No record file means Velmor was never started for any of the three offsets.
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(MenuCommands, AdministratorCommandsStartVelmorAsTheUserToPassThemOnAndLeaveNoFolder) {
  const std::string program = (common::ProgramFilesDir() / "Kestrune/Velmor/Velmor").string();
  // The administrator form only appends --as-administrator to the same program and code.
  EXPECT_EQ(VelmorCommandLine("CTM_2", true), (std::vector<std::string>{program, "CTM_2", "--as-administrator"}));
  EXPECT_EQ(VelmorCommandLine("CTM_3", false), (std::vector<std::string>{program, "CTM_3"}));

  // Through the object, for both administrator entries: the list goes where every command's
  // goes, Velmor starts as the user (the run as root, and its clean-up, are Velmor's), and the
  // menu itself makes no folder for it, here or in the temporary folder.
  const auto folder = MakeTempDir();
  WriteFile(folder / "a.zip", BuildZip({{"a", "a"}}));
  WriteFile(folder / "b.txt", "b");
  const struct {
    uint32_t offset;
    std::vector<std::string> selection;
    const char* code;
  } cases[] = {{10, {(folder / "a.zip").string()}, "CTM_2"},
               {9, {(folder / "b.txt").string(), (folder / "a.zip").string()}, "CTM_4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const auto record = InstallRecordingVelmor();
    MenuObject object(c.selection);
    ASSERT_GT(object.Query(), 0);
    EXPECT_EQ(object.Invoke(c.offset), S_OK);
    EXPECT_EQ(WaitForRecordedStart(record), (std::vector<std::string>{c.code, "--as-administrator"}));
    std::string expected;
    for (const std::string& path : c.selection) expected += path + "\r\n";
    EXPECT_EQ(ReadFile(ListFile()), expected);
  }
  // rfind with a start position of 0 matches only a prefix, so no entry in the temporary folder
  // may begin with velmor-admin-.
  for (const auto& entry : std::filesystem::directory_iterator(common::TempDir())) {
    EXPECT_NE(entry.path().filename().string().rfind("velmor-admin-", 0), 0u) << entry.path();
  }
}

// The Dolphin service menus start velmor-menu-command with the command's name and the paths.
TEST(DolphinLauncher, WritesTheSameListAndStartsVelmorWithTheSameCode) {
  const auto folder = MakeTempDir("dolphin");
  WriteFile(folder / "x" / "p.zip", "p");
  WriteFile(folder / "y" / "q.7z", "q");
  // The two files hold plain text rather than archives; the expected lists show the launcher
  // passes them on regardless.
  const std::string p = (folder / "x" / "p.zip").string(), q = (folder / "y" / "q.7z").string();
  const std::string x = (folder / "x").string() + "/", y = (folder / "y").string() + "/";
  const struct {
    const char* command;
    std::string expectedList;
    const char* code;
  } cases[] = {
      {"extract-here", p + "\r\n" + x + "\r\n", "CTM_3"},
      {"extract-to-folder", p + "\r\n" + x + "\r\n" + q + "\r\n" + y + "\r\n", "CTM_6"},
      {"smart-extract", p + "\r\n" + x + "\r\n", "CTM_8"},
      {"compress-zip", p + "\r\n" + q + "\r\n" + x + "x.zip\r\n", "CTM_5"},
  };
  // Every case passes both paths: extract-here and smart-extract keep only the first with its
  // folder, extract-to-folder pairs each path with its own folder, and compress-zip names the
  // target after the first path's folder, giving x/x.zip.
  const std::string launcher = ShellQuote(BinPath("velmor-menu-command").string());
  for (const auto& c : cases) {
    const auto record = InstallRecordingVelmor();
    EXPECT_EQ(RunCommand(launcher + " " + c.command + " " + ShellQuote(p) + " " + ShellQuote(q)), 0) << c.command;
    EXPECT_EQ(WaitForRecordedStart(record), std::vector<std::string>{c.code}) << c.command;
    EXPECT_EQ(ReadFile(ListFile()), c.expectedList) << c.command;
  }
  // Refused: a name with a line break, a command it does not know, no paths.
  const auto record = InstallRecordingVelmor();
  std::filesystem::remove(ListFile());
  // A path with a line break exits with 1; an unknown command and a missing path list both exit
  // with 64, and none of them writes a list or starts Velmor.
  EXPECT_EQ(RunCommand(launcher + " extract-here " + ShellQuote(folder.string() + "/a\nb.zip") + " 2>/dev/null"), 1);
  EXPECT_EQ(RunCommand(launcher + " delete-all " + ShellQuote(p) + " 2>/dev/null"), 64);
  EXPECT_EQ(RunCommand(launcher + " extract-here 2>/dev/null"), 64);
  EXPECT_FALSE(std::filesystem::exists(ListFile()));
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(MenuCommands, ExtractHereOnARealZipIsCarriedOutByVelmor) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Links the real built Velmor into the program folder the menu starts from, so the extraction
  // actually takes place.
  const auto program = common::ProgramFilesDir() / "Kestrune" / "Velmor" / "Velmor";
  RemoveVelmor();
  std::filesystem::create_directories(program.parent_path());
  std::filesystem::create_symlink(BinPath("Velmor"), program);
  const auto folder = MakeTempDir("downloads");
  WriteFile(folder / "photos.zip", BuildZip({{"photos/", ""}, {"photos/cat.txt", "meow"}, {"readme.txt", "hello"}}));
  std::filesystem::remove(ListFile());
  {
    MenuObject object({(folder / "photos.zip").string()});
    ASSERT_EQ(object.Query(), MakeSuccessCount(11));
    ASSERT_EQ(object.Invoke(3), S_OK);
  }
  // The list holds the archive and then its folder with a trailing slash, the extract-here form.
  EXPECT_EQ(ReadFile(ListFile()), (folder / "photos.zip").string() + "\r\n" + folder.string() + "/\r\n");
  bool extracted = false;
  // Polls every 10 milliseconds for up to 3000 rounds, about 30 seconds, until both the top-level
  // file and the nested one exist; the error code keeps a missing path from throwing.
  for (int i = 0; i < 3000 && !extracted; ++i) {
    std::error_code ec;
    extracted = std::filesystem::exists(folder / "readme.txt", ec) && std::filesystem::exists(folder / "photos" / "cat.txt", ec);
    if (!extracted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(extracted) << "Velmor did not extract the archive beside it";
  // The files are renamed into place only when complete; wait for the last write to settle.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ReadFile(folder / "readme.txt"), "hello");
  EXPECT_EQ(ReadFile(folder / "photos" / "cat.txt"), "meow");
  // Removes the linked program so that it does not affect later tests.
  RemoveVelmor();
}

}  // namespace
}  // namespace velmor::test
