// The menu the library composes for a selection, driven through its exports as the file
// manager drives it: the layout, the captions and the preview's file names.
#include <gtest/gtest.h>

#include <functional>

#include "shell_test_support.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

namespace velmor::test {
namespace {

using namespace velmor::shell;

// Builds a zip called name inside folder; entries ending in "/" are folders with no data, and
// files get "data of " followed by their name.
std::string MakeZip(const std::filesystem::path& folder, const std::string& name, const std::vector<std::string>& entries) {
  std::vector<ZipEntrySpec> specs;
  for (const std::string& e : entries) specs.push_back({e, e.back() == '/' ? "" : "data of " + e});
  const auto path = folder / name;
  WriteFile(path, BuildZip(specs));
  return path.string();
}

// The rows the preview entry paints: its title, then one per file name.
std::vector<std::string> PreviewRows(MenuObject& object) {
  // Only the first owner-drawn item is measured and drawn, on a 400 by 400 canvas; the rows are
  // the texts the draw wrote, in order, and a menu with no owner-drawn item yields no rows.
  for (const RecordedItem& item : object.recorded.Items()) {
    if (item.kind != MenuItemKind::OwnerDraw) continue;
    PictureCanvas canvas(400, 400);
    MeasureItem measure{item.id, 10, 10, &canvas};
    EXPECT_EQ(object.menu->HandleMenuMsg(WM_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&measure)), S_OK);
    DrawItem draw{&object.recorded, item.id, 0, &canvas,
                  Rect{0, 0, static_cast<int>(measure.itemWidth), static_cast<int>(measure.itemHeight)}};
    EXPECT_EQ(object.menu->HandleMenuMsg2(WM_DRAWITEM, 0, reinterpret_cast<intptr_t>(&draw), nullptr), S_OK);
    std::vector<std::string> rows;
    for (const auto& t : canvas.texts) rows.push_back(t.text);
    return rows;
  }
  return {};
}

// One selection case: select builds the paths inside a fresh folder, layout is the expected
// rendering of the recorded menu, previewNames lists the preview rows after its title, and
// formattedOffset picks the caption that carries a name built from the selection.
struct LayoutCase {
  const char* name;
  std::function<std::vector<std::string>(const std::filesystem::path&)> select;
  const char* layout;
  std::vector<std::string> previewNames;
  uint32_t formattedOffset;  // 5 or 6: the caption checked below
  const char* formattedCaption;
};

class MenuLayout : public ::testing::TestWithParam<LayoutCase> {
 protected:
  // Each case starts with a recording Velmor installed, so the commands are enabled, and with
  // English captions.
  void SetUp() override {
    InstallRecordingVelmor();
    SetMenuLanguage("en-US");
  }
};

TEST_P(MenuLayout, ComposesTheEntriesForTheSelection) {
  const LayoutCase& c = GetParam();
  const auto folder = MakeTempDir(c.name);
  MenuObject object(c.select(folder));
  ASSERT_EQ(object.initResult, S_OK);
  ASSERT_EQ(object.Query(), MakeSuccessCount(11));
  EXPECT_EQ(Layout(object.recorded), c.layout);
  const std::vector<std::string> rows = PreviewRows(object);
  if (c.previewNames.empty()) {
    EXPECT_TRUE(rows.empty());
  } else {
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "Preview a compressed file");
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end()), c.previewNames);
  }
  // Offset 6 holds the extract-to caption for archives, and offset 5 holds the compress caption
  // for everything else.
  EXPECT_EQ(CaptionOf(object.recorded, 100 + c.formattedOffset), c.formattedCaption);
  for (const RecordedItem& item : object.recorded.Items()) {
    if (item.kind != MenuItemKind::String) continue;
    EXPECT_TRUE(item.enabled) << item.text;
    // Ids 109 and 110, offsets 9 and 10, are the administrator entries and carry the administrator
    // bitmap; every other string entry carries the normal one.
    const bool admin = item.id == 109 || item.id == 110;
    EXPECT_EQ(item.checked, admin ? MenuBitmap::Admin : MenuBitmap::Normal) << item.text;
  }
}

std::vector<std::string> HundredFiles() {
  std::vector<std::string> names;
  // to_string(1000 + i).substr(1) pads to three digits: i = 7 gives "1007", then "007", so the
  // names run from dir/f000.txt to dir/f099.txt and sort in numeric order.
  for (int i = 0; i < 100; ++i) names.push_back("dir/f" + std::to_string(1000 + i).substr(1) + ".txt");
  return names;
}

// Layout for a single archive with names to preview; the cases without a preview drop its trailing
// "P -".
const char* kArchiveLayout = "- 7 2 3 6 8 10 - P -";

// The preview shows names without their folders, skips folder entries, and lists at most six of a
// hundred files. A volume set selected by its first part keeps x.7z as the folder name, and two
// archives get a generic caption. A document that is a zip inside, a mix of archive and folder, a
// folder, and a name without a dot all get the compress layout, and README yields ".zip".
INSTANTIATE_TEST_SUITE_P(
    Selections, MenuLayout,
    ::testing::Values(
        LayoutCase{"OneArchive",
                   [](const auto& d) { return std::vector<std::string>{MakeZip(d, "x.zip", {"a.txt", "docs/b.txt", "c.png"})}; },
                   kArchiveLayout, {"a.txt", "b.txt", "c.png"}, 6, "Extract to \"x/\""},
        LayoutCase{"HundredFiles", [](const auto& d) { return std::vector<std::string>{MakeZip(d, "many.zip", HundredFiles())}; },
                   kArchiveLayout, {"f000.txt", "f001.txt", "f002.txt", "f003.txt", "f004.txt", "f005.txt"}, 6,
                   "Extract to \"many/\""},
        LayoutCase{"FoldersFirst",
                   [](const auto& d) {
                     return std::vector<std::string>{MakeZip(d, "f.zip", {"a/", "a/b/", "a/b/one.txt", "two.txt"})};
                   },
                   kArchiveLayout, {"one.txt", "two.txt"}, 6, "Extract to \"f/\""},
        LayoutCase{"OnlyFolders", [](const auto& d) { return std::vector<std::string>{MakeZip(d, "o.zip", {"a/", "a/b/"})}; },
                   "- 7 2 3 6 8 10 -", {}, 6, "Extract to \"o/\""},
        LayoutCase{"VolumeSet",
                   [](const auto& d) {
                     std::string big;
                     // Writes some 800 numbers, enough text that the stored 7z splits into several
                     // 2k volumes; -mx0 stores the files without compression.
                     for (int i = 0; i < 800; ++i) big += std::to_string(i * 7919 % 10007) + " ";
                     WriteFile(d / "in" / "p.txt", big);
                     WriteFile(d / "in" / "q.txt", big + big);
                     // Needs the 7z command line tool on the path; its output is discarded and its
                     // exit status is not checked.
                     RunCommand("cd " + ShellQuote((d / "in").string()) + " && 7z a -bd -mx0 -v2k ../x.7z p.txt q.txt >/dev/null");
                     return std::vector<std::string>{(d / "x.7z.001").string()};
                   },
                   kArchiveLayout, {"p.txt", "q.txt"}, 6, "Extract to \"x.7z/\""},
        LayoutCase{"TwoArchives",
                   [](const auto& d) {
                     return std::vector<std::string>{MakeZip(d, "p.zip", {"a"}), MakeZip(d, "q.zip", {"b"})};
                   },
                   "- 7 2 3 6 8 10 -", {}, 6, "Extract in a separate folder"},
        LayoutCase{"ArchiveAndFolder",
                   [](const auto& d) {
                     std::filesystem::create_directories(d / "bundle" / "photos");
                     return std::vector<std::string>{MakeZip(d / "bundle", "p.zip", {"a"}), (d / "bundle" / "photos").string()};
                   },
                   "- 4 5 9 -", {}, 5, "Compress with \"bundle.zip\""},
        LayoutCase{"Document",
                   [](const auto& d) {
                     // The document is a zip inside, but its extension is not an archive one, so
                     // the menu offers compression.
                     WriteFile(d / "report.docx", BuildZip({{"word/document.xml", "<w/>"}}));
                     return std::vector<std::string>{(d / "report.docx").string()};
                   },
                   "- 4 5 9 -", {}, 5, "Compress with \"report.zip\""},
        LayoutCase{"OneFolder",
                   [](const auto& d) {
                     std::filesystem::create_directories(d / "photos");
                     return std::vector<std::string>{(d / "photos").string()};
                   },
                   "- 4 5 9 -", {}, 5, "Compress with \"photos.zip\""},
        LayoutCase{"NameWithoutDot",
                   [](const auto& d) {
                     WriteFile(d / "README", "text");
                     return std::vector<std::string>{(d / "README").string()};
                   },
                   "- 4 5 9 -", {}, 5, "Compress with \".zip\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuCaptions, SeveralPathsProposeTheirFolderName) {
  SetMenuLanguage("en-US");
  // The extra "work" level puts the files in a folder named work, the name the caption proposes.
  const auto folder = MakeTempDir("work") / "work";
  WriteFile(folder / "a.txt", "a");
  WriteFile(folder / "b.txt", "b");
  MenuObject object({(folder / "a.txt").string(), (folder / "b.txt").string()});
  ASSERT_EQ(object.Query(), MakeSuccessCount(11));
  EXPECT_EQ(CaptionOf(object.recorded, 105), "Compress with \"work.zip\"");
}

TEST(MenuCaptions, FollowTheLanguageOfVelmorsSettings) {
  const auto folder = MakeTempDir();
  WriteFile(folder / "x.zip", BuildZip({{"a", "a"}}));
  const struct {
    const char* language;
    const char* open;
    const char* extractTo;
  } cases[] = {
      {"ko-KR", "Velmor으로 열기", "\"x/\"에 풀기"},
      {"en-US", "Open with Velmor", "Extract to \"x/\""},
      {"en_US", "Open with Velmor", "Extract to \"x/\""},
      {"fr-FR", "Open with Velmor", "Extract to \"x/\""},  // no catalogue: English
      {"", "Open with Velmor", "Extract to \"x/\""},       // the system's language (none in tests)
  };
  // The language is set before each object is built and queried; en_US with an underscore is read
  // like en-US.
  for (const auto& c : cases) {
    SetMenuLanguage(c.language);
    MenuObject object({(folder / "x.zip").string()});
    ASSERT_EQ(object.Query(), MakeSuccessCount(11)) << c.language;
    EXPECT_EQ(CaptionOf(object.recorded, 107), c.open) << c.language;
    EXPECT_EQ(CaptionOf(object.recorded, 106), c.extractTo) << c.language;
  }
}

TEST(MenuComposition, InsertsTheBlockAtTheMenuIndexAndCommandsAtTheTop) {
  SetMenuLanguage("en-US");
  const auto folder = MakeTempDir();
  const std::string zip = MakeZip(folder, "x.zip", {"a.txt"});
  MenuObject object({zip});
  // The recording menu starts with three host entries, each shown as "(host)", and Query inserts
  // at index 2 among them.
  object.recorded = RecordingMenu(3);  // three entries of the file manager's own
  ASSERT_EQ(object.Query(CMF_EXPLORE, 2), MakeSuccessCount(11));
  // Commands go to the very top; separators and the preview at index 2, pushing earlier ones
  // down, so the last separator lands two entries from the top, between commands.
  std::vector<std::string> shape;
  for (const auto& item : object.recorded.Items()) {
    // Each entry becomes H for a host entry, - for a separator, P for the preview, and otherwise
    // its offset from 100.
    shape.push_back(item.text == "(host)" ? "H" : item.kind == MenuItemKind::Separator ? "-" : item.kind == MenuItemKind::OwnerDraw ? "P" : std::to_string(item.id - 100));
  }
  EXPECT_EQ(shape, (std::vector<std::string>{"7", "2", "-", "3", "6", "8", "10", "H", "H", "-", "P", "-", "H"}));
}

TEST(MenuComposition, GreysTheCommandsOutWhenVelmorIsNotInstalled) {
  SetMenuLanguage("en-US");
  // With Velmor removed, the menu is still composed with the same success count, but each of the
  // six command entries is disabled.
  RemoveVelmor();
  const auto folder = MakeTempDir();
  MenuObject object({MakeZip(folder, "x.zip", {"a.txt"})});
  ASSERT_EQ(object.Query(), MakeSuccessCount(11));
  int commands = 0;
  for (const auto& item : object.recorded.Items()) {
    if (item.kind != MenuItemKind::String) continue;
    ++commands;
    EXPECT_FALSE(item.enabled) << item.text;
  }
  EXPECT_EQ(commands, 6);
}

TEST(MenuComposition, OffersNothingForAPathTheListFileCannotCarry) {
  SetMenuLanguage("en-US");
  const auto record = InstallRecordingVelmor();
  const auto folder = MakeTempDir();
  const std::string good = MakeZip(folder, "good.zip", {"a"});
  // Names with a line feed or a carriage return cannot be written as single lines of the list
  // file; the invalid name and a relative path are refused as well.
  const std::string newline = MakeZip(folder, "two\nlines.zip", {"a"});
  const std::string carriage = MakeZip(folder, "cr\r.zip", {"a"});
  const std::string invalid = MakeZip(folder, "bad\xFF\xFE.zip", {"a"});
  // The fourth selection mixes a good path with a bad one, so one bad path refuses the whole
  // selection.
  for (const std::vector<std::string>& selection : {std::vector<std::string>{newline}, {carriage}, {invalid},
                                                    {good, newline}, {"relative/x.zip"}}) {
    std::filesystem::remove(ListFile());
    MenuObject object(selection);
    ASSERT_EQ(object.initResult, S_OK);
    // Initialization still succeeds; the refusal comes at query time, with E_FAIL and nothing
    // added.
    EXPECT_EQ(object.Query(), E_FAIL);
    EXPECT_TRUE(object.recorded.Items().empty());
    EXPECT_EQ(object.Invoke(3), S_OK);  // the command is swallowed, not carried out
    EXPECT_FALSE(std::filesystem::exists(ListFile()));
  }
  EXPECT_FALSE(std::filesystem::exists(record));
}

}  // namespace
}  // namespace velmor::test
