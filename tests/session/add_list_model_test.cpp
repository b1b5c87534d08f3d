// The new-archive dialog's logic without a window: the add list, browsing and expanding its
// folders, removing rows, the total, and the rules of the name, format, level, volume size
// and password fields.
#include <gtest/gtest.h>

#include "app/dialog_logic/add_list_model.h"
#include "engine/archive_fixtures.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

namespace {

// Collects the visible rows' captions in order, so a whole view can be compared at once.
std::vector<std::string> Captions(const app::TAddListModel& model) {
  std::vector<std::string> captions;
  for (const auto& row : model.Rows()) captions.push_back(row.Caption);
  return captions;
}

// Finds the row with this caption; when no row has it, this records a failure and returns
// Rows().size(), an index past the end, so a following OpenRow or DeleteRow gets no real row.
std::size_t RowOf(const app::TAddListModel& model, const std::string& caption) {
  for (std::size_t i = 0; i < model.Rows().size(); ++i) {
    if (model.Rows()[i].Caption == caption) return i;
  }
  ADD_FAILURE() << "no row " << caption;
  return model.Rows().size();
}

class AddListModel : public testing::Test {
 protected:
  std::filesystem::path dir = MakeTempDir("add");
  std::string docs = (dir / "docs").string();
  app::TAddListModel model;

  // docs2 begins with the same letters as docs, so the tests can show that expansion and deletion
  // go by whole path components; the sizes 5 and 3000 give the 3005 total checked later.
  void SetUp() override {
    MakeTree(dir, {{"docs/a.txt", "12345"},
                   {"docs/sub/b.txt", std::string(3000, 'b')},
                   {"docs2/c.txt", "c"},
                   {"report.txt", "report"}});
  }
};

}  // namespace

TEST(AddListRules, VolumeSizeFromPresetOrTypedNumberAndUnit) {
  // Presets ignore the unit: preset 5 with unit 0 still gives 104857600 = 100 × 1048576. Typed
  // text is multiplied by 1024 to the unit's power, so 7 with unit 1 gives 7168 and 3 with unit 3
  // gives 3 × 1073741824 = 3221225472. Text that is not one whole 32-bit number, such as abc, 1 0
  // or 2147483648, gives 0, while -2 is read and gives -2048.
  const struct {
    int preset;
    const char* typed;
    int unit;
    int64_t bytes;
  } cases[] = {
      {0, "", 2, 0},
      {1, "", 2, 5242880},
      {5, "", 0, 104857600},
      {6, "", 2, 681574400},
      {7, "", 2, 734003200},
      {8, "", 2, 5046586573},
      {app::kTypedVolumeSizeIndex, "3", 3, 3221225472},
      {app::kTypedVolumeSizeIndex, "4", 3, 4294967296},
      {app::kTypedVolumeSizeIndex, "abc", 3, 0},
      {app::kTypedVolumeSizeIndex, "7", 1, 7168},
      {app::kTypedVolumeSizeIndex, "7", 0, 7},
      {-1, "12", 2, 12582912},                  // typed text that matches no item
      {-1, "2147483647", 3, 2147483647LL << 30},  // the largest 32-bit number
      {-1, "2147483648", 3, 0},                 // beyond 32 bits: no number
      {-1, "-2", 1, -2048},
      {-1, "", 2, 0},
      {-1, "1 0", 2, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::VolumeSizeFor(c.preset, c.typed, c.unit), c.bytes) << c.preset << " '" << c.typed << "' " << c.unit;
  }
}

TEST(AddListRules, LevelsFormatsAndTypedCharacters) {
  std::vector<int> levels;
  // Level indexes 0 to 4 map to 0, 3, 5, 7 and 9, and -1 maps to 5.
  for (int i = 0; i < 5; ++i) levels.push_back(app::CompressionLevelValue(i));
  EXPECT_EQ(levels, (std::vector<int>{0, 3, 5, 7, 9}));
  EXPECT_EQ(app::CompressionLevelValue(-1), 5);

  std::vector<std::string> extensions;
  std::vector<bool> levelAndVolumes;
  // Of the six formats, only the first two, zip and 7z, take a level and volume sizes.
  for (int i = 0; i < app::kArchiveFormatCount; ++i) {
    extensions.push_back(app::FormatExtension(i));
    levelAndVolumes.push_back(app::FormatTakesLevelAndVolumes(i));
  }
  EXPECT_EQ(extensions, (std::vector<std::string>{".zip", ".7z", ".tar", ".wim", ".tbz", ".tgz"}));
  EXPECT_EQ(levelAndVolumes, (std::vector<bool>{true, true, false, false, false, false}));

  // Digits and the control codes 8, 3 and 22 are accepted; letters, the minus sign, blank, dot, a
  // non-ASCII letter and the control codes 1, 24 and 13 are refused.
  for (char32_t kept : {U'0', U'9', char32_t{8}, char32_t{3}, char32_t{22}}) {
    EXPECT_TRUE(app::AcceptVolumeSizeCharacter(kept)) << int(kept);
  }
  for (char32_t dropped : {U'a', U'-', U' ', U'.', U'한', char32_t{1}, char32_t{24}, char32_t{13}}) {
    EXPECT_FALSE(app::AcceptVolumeSizeCharacter(dropped)) << int(dropped);
  }
}

TEST(AddListRules, OkNeedsFilesAndMatchingPasswords) {
  // The no-files check comes first; after it, password and confirmation must match exactly, case
  // included, and two empty fields pass.
  EXPECT_EQ(app::CheckNewArchiveForm(true, "a", "b"), "압축할 파일이 선택되지 않았습니다.");
  EXPECT_EQ(app::CheckNewArchiveForm(false, "secret", "Secret"), "암호가 정확하지 않습니다.");
  EXPECT_EQ(app::CheckNewArchiveForm(false, "", ""), std::nullopt) << "no password at all is fine";
  EXPECT_EQ(app::CheckNewArchiveForm(false, "pw", "pw"), std::nullopt);
}

TEST(AddListRules, OkRefusesAPasswordTheChosenFormatCannotKeep) {
  const std::string_view noFiles = "압축할 파일이 선택되지 않았습니다.";
  const std::string_view mismatch = "암호가 정확하지 않습니다.";
  const std::string_view cannot = app::kFormatCannotEncryptMessage;
  const struct {
    bool empty;
    const char* format;
    const char* password;
    const char* confirmation;
    std::optional<std::string_view> expected;
  } cases[] = {
      {false, "ZIP", "pw", "pw", std::nullopt},      {false, "7Z", "pw", "pw", std::nullopt},
      {false, "ZIP", "pw", "px", mismatch},          {false, "TAR", "", "", std::nullopt},
      {false, "TAR", "pw", "pw", cannot},            {false, "WIM", "pw", "pw", cannot},
      {false, "TBZ", "pw", "other", cannot},         {false, "TGZ", "", "pw", cannot},
      {true, "TGZ", "pw", "pw", noFiles},
  };
  for (const auto& c : cases) {
    // The format is looked up by name in kArchiveFormats; an unknown name would leave index at
    // kArchiveFormatCount.
    int index = 0;
    while (index < app::kArchiveFormatCount && app::kArchiveFormats[index] != c.format) ++index;
    SCOPED_TRACE(std::string(c.format) + " " + c.password + "/" + c.confirmation);
    // The cases show the order of checks: no files wins over everything. Next, a format that
    // cannot encrypt refuses any text in either field, even a mismatched pair or an empty password
    // with a filled confirmation. Only after that are the two fields compared.
    EXPECT_EQ(app::CheckNewArchiveForm(c.empty, index, c.password, c.confirmation), c.expected);
  }
  // A password for a name ending in .tar gets the same message as a password with TAR chosen.
  EXPECT_EQ(app::CheckPasswordForName("/w/a.tar", "pw"), cannot) << "one text for the same refusal";
}

TEST_F(AddListModel, NameFieldFollowsTheFirstItemAndTheFormat) {
  const std::string report = (dir / "report.txt").string();
  const struct {
    const char* current;
    std::string firstLine;
    int format;
    std::optional<std::string> expected;
  } cases[] = {
      {"", "report.txt|" + report + "|1|1", 0, (dir / "report.ZIP").string()},
      {"  ", report, 1, (dir / "report.7Z").string()},  // a plain path, blanks only in the field
      {".zip", report, 0, (dir / "report.ZIP").string()},
      {"mine.zip", report, 0, std::nullopt},
      {"", app::PrefillLine(docs), 5, docs + ".TGZ"},
      {"", "x|/nowhere/file|1|1", 2, "/nowhere/file.TAR"},
  };
  for (const auto& c : cases) {
    // An empty, blank or bare-extension name is replaced by the first item's path with the
    // format's extension in upper case. A file's own extension is replaced (report.txt becomes
    // report.ZIP) and a folder gets the extension appended (docs becomes docs.TGZ). A real name
    // gives nullopt. The first line may be a four-field line or a plain path, and the path need
    // not exist.
    EXPECT_EQ(app::DefaultArchiveName(c.current, {c.firstLine}, c.format), c.expected) << c.current << c.firstLine;
  }
  EXPECT_EQ(app::DefaultArchiveName("", {}, 0), std::nullopt);

  // A folder whose name carries a dot gets the extension appended.
  std::filesystem::create_directories(dir / "v1.2");
  EXPECT_EQ(app::DefaultArchiveName("", {app::PrefillLine((dir / "v1.2").string())}, 0), (dir / "v1.2.ZIP").string());

  // NameForFormat swaps an existing extension for the lower-case one and adds one to an empty
  // name. A dot in a folder component is not taken for an extension.
  EXPECT_EQ(app::NameForFormat((dir / "report.ZIP").string(), 1), (dir / "report.7z").string());
  EXPECT_EQ(app::NameForFormat("a.zip", 5), "a.tgz");
  EXPECT_EQ(app::NameForFormat("", 0), ".zip");
  EXPECT_EQ(app::NameForFormat("/d.x/name", 3), "/d.x/name.wim");
}

TEST(AddListRules, PrefillLineNamesTheItemAfterItsLastComponent) {
  // The caption is the last component, found even past a trailing slash; the path is kept as given
  // and both flags are 1.
  EXPECT_EQ(app::PrefillLine("/w/a.txt"), "a.txt|/w/a.txt|1|1");
  EXPECT_EQ(app::PrefillLine("/w/docs/"), "docs|/w/docs/|1|1");
  EXPECT_EQ(app::PrefillLines({"/x", "/y/z"}), (std::vector<std::string>{"x|/x|1|1", "z|/y/z|1|1"}));
}

TEST(AddListRules, FilePickerLines) {
  // Two files chosen in /data with the full path: both carry the prefix "data/".
  const std::string prefix = app::PickerPathPrefix("/data/a.txt");
  EXPECT_EQ(prefix, "data/");
  EXPECT_EQ(app::PickerLine(prefix, "/data/a.txt", true), "data/a.txt|/data/a.txt|1|1");
  EXPECT_EQ(app::PickerLine(prefix, "/data/b.txt", true), "data/b.txt|/data/b.txt|1|1");
  EXPECT_EQ(app::PickerPathPrefix("/data/docs/a.txt"), "data/docs/");
  EXPECT_EQ(app::PickerPathPrefix("/a.txt"), "");
  // With false the caption is just the name and the third field is 0 instead of 1.
  EXPECT_EQ(app::PickerLine("", "/data/sub", false), "sub|/data/sub|0|1");
  // Each kept name is quoted and the quoted names run together with no separator; the empty name
  // and Link.LNK are left out.
  EXPECT_EQ(app::PickerNamesText({"a.txt", "", "Link.LNK", "b c"}), "\"a.txt\"\"b c\"");
}

TEST_F(AddListModel, OpeningAFolderExpandsItAndDeletingAFolderRowRemovesEverythingBelow) {
  model.AddItems({app::PrefillLine(docs), app::PrefillLine((dir / "docs2").string())});
  model.Refresh();
  EXPECT_EQ(model.FListFiles(), (std::vector<std::string>{"docs|" + docs + "|1|1", "docs2|" + docs + "2|1|1"}));
  EXPECT_EQ(Captions(model), (std::vector<std::string>{"docs", "docs2"}));
  EXPECT_TRUE(model.Rows()[0].Folder);
  EXPECT_EQ(model.TotalSize(), 0) << "an unopened folder's contents are not counted";

  // Opening docs turns its own line to 0|0 and lists its children right after it: a.txt as a file
  // with 0|0 and sub as an unopened folder with 1|1. docs2 keeps its line but is not shown, and
  // the first row becomes the way up.
  ASSERT_TRUE(model.OpenRow(RowOf(model, "docs")));
  EXPECT_EQ(model.FBaseDir(), "docs");
  EXPECT_EQ(model.FListFiles(),
            (std::vector<std::string>{"docs|" + docs + "|0|0", "docs/a.txt|" + docs + "/a.txt|0|0",
                                      "docs/sub|" + docs + "/sub|1|1", "docs2|" + docs + "2|1|1"}));
  EXPECT_EQ(Captions(model), (std::vector<std::string>{"..", "a.txt", "sub"})) << "docs2 is no part of docs";
  EXPECT_EQ(model.Rows()[1].SizeText, "5");
  EXPECT_EQ(model.Rows()[1].Path, docs + "/a.txt");
  EXPECT_FALSE(model.OpenRow(1)) << "a file is not entered";

  ASSERT_TRUE(model.OpenRow(RowOf(model, "sub")));
  EXPECT_EQ(model.FBaseDir(), "docs/sub");
  EXPECT_EQ(Captions(model), (std::vector<std::string>{"..", "b.txt"}));
  EXPECT_EQ(model.Rows()[1].SizeText, "3,000");
  EXPECT_EQ(model.TotalSize(), 3005) << "every path on disk counts, at every level";
  // 3005 bytes shows as 2KB, so the KB figure is not rounded up.
  EXPECT_EQ(model.TotalText(), "전체크기: 2KB");

  ASSERT_TRUE(model.OpenRow(0));  // ".."
  EXPECT_EQ(model.FBaseDir(), "docs");
  model.DeleteRow(0);  // ".." stays
  // Deleting sub removes its own line and the lines listed below it, here b.txt.
  model.DeleteRow(RowOf(model, "sub"));
  EXPECT_EQ(Captions(model), (std::vector<std::string>{"..", "a.txt"}));
  EXPECT_EQ(model.FListFiles(), (std::vector<std::string>{"docs|" + docs + "|0|0", "docs/a.txt|" + docs + "/a.txt|0|0",
                                                          "docs2|" + docs + "2|1|1"}));
  // Going up from docs returns to the top, where FBaseDir is empty.
  ASSERT_TRUE(model.OpenRow(0));
  EXPECT_EQ(model.FBaseDir(), "");

  // Deleting the top folder keeps its sibling whose name merely begins the same way.
  model.DeleteRow(RowOf(model, "docs"));
  EXPECT_EQ(model.FListFiles(), (std::vector<std::string>{"docs2|" + docs + "2|1|1"}));
}

TEST_F(AddListModel, FilesMissingPathsSortingAndItemsAddedInsideAFolder) {
  const std::string report = (dir / "report.txt").string();
  // A plain path gets its caption from its last component, and a two-field line gets its missing
  // fields filled in.
  model.AddItems({"report.txt|" + report + "|1|1", "/gone/Missing.bin", "B|" + docs + "/sub/b.txt"});
  model.Refresh();
  EXPECT_EQ(model.FListFiles(), (std::vector<std::string>{"B|" + docs + "/sub/b.txt|0|0", "Missing.bin|/gone/Missing.bin|1|1",
                                                          "report.txt|" + report + "|0|0"}))
      << "sorted without regard to case; a file gets 0|0 whatever the caller wrote";
  EXPECT_EQ(Captions(model), (std::vector<std::string>{"B", "Missing.bin", "report.txt"}));
  EXPECT_EQ(model.Rows()[1].SizeText, "-1") << "a path that is gone stays, shown with size -1";
  EXPECT_FALSE(model.Rows()[1].Folder);
  // The total is 3000 for b.txt plus 6 for report.txt; the missing file adds nothing.
  EXPECT_EQ(model.TotalSize(), 3006);
  // The report.txt row, third after sorting, carries Data 2.
  EXPECT_EQ(model.Rows()[2].Data, 2);

  // Removing a file row removes only its line.
  model.DeleteRow(0);
  EXPECT_EQ(Captions(model), (std::vector<std::string>{"Missing.bin", "report.txt"}));

  // Items added while a folder is shown land in it.
  model.AddItems({app::PrefillLine(docs)});
  model.Refresh();
  ASSERT_TRUE(model.OpenRow(RowOf(model, "docs")));
  // While docs is shown, a new line's caption gets docs/ in front of it, and the row sorts among
  // the folder's children, between a.txt and sub.
  model.AddItems({"extra.txt|" + report + "|1|1"});
  model.Refresh();
  EXPECT_EQ(Captions(model), (std::vector<std::string>{"..", "a.txt", "extra.txt", "sub"}));
  EXPECT_NE(std::find(model.FListFiles().begin(), model.FListFiles().end(), "docs/extra.txt|" + report + "|0|0"),
            model.FListFiles().end());
}
