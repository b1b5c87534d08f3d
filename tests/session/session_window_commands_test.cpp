// What the session gives the window's further commands: the test report of every entry, the
// smart destination of a compressed tar, and the properties of the archive and of an entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include "app/session/archive_properties.h"
#include "app/browser/cell_text.h"
#include "app/session/zip_dm_unit.h"
#include "engine/archive_fixtures.h"
#include "session/scripted_ui.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;

namespace {

class SessionWindowCommands : public testing::Test {
 protected:
  ScriptedUI ui;
  app::Tzip_dm session{ui};

  void SetUp() override { session.SetLanguage("ko-KR"); }

  std::filesystem::path Make(const std::string& name, const std::map<std::string, std::string>& files,
                             const std::string& switches = "") {
    const auto src = MakeTempDir("src");
    MakeTree(src, files);
    const auto archive = MakeTempDir("arc") / name;
    Make7z(archive, src, switches);
    return archive;
  }

  void Open(const std::filesystem::path& archive) {
    session.OpenArchive(archive.string(), false);
    ASSERT_NE(session.Archive(), nullptr) << archive;
  }

  static std::map<std::string, std::string> Lines(const std::vector<app::TPropertyLine>& lines) {
    std::map<std::string, std::string> out;
    for (const auto& line : lines) out[line.label] = line.value;
    return out;
  }
};

// Overwrites the first occurrence of text in the file, keeping its length.
void Corrupt(const std::filesystem::path& file, const std::string& text) {
  std::string bytes = ReadFile(file);
  const std::size_t at = bytes.find(text);
  ASSERT_NE(at, std::string::npos);
  bytes[at + text.size() / 2] ^= 0x55;
  WriteFile(file, bytes);
}

TEST_F(SessionWindowCommands, TestReportNamesEveryFileWithItsOutcomeAndWritesNothing) {
  const auto zip = Make("t.zip", {{"good.txt", std::string(200, 'g')}, {"dir/bad.txt", std::string(200, 'b')}},
                        "-mx0");
  Corrupt(zip, std::string(200, 'b'));
  Open(zip);
  const auto before = std::filesystem::last_write_time(zip);

  const test::ShownReport report(session.TestArchiveWithReport());
  ASSERT_EQ(report.rows.size(), 2u);  // the folder entry "dir" has no row
  std::map<std::string, std::string> outcomes;
  for (const auto& row : report.rows) outcomes[row.path] = row.outcome;
  EXPECT_EQ(outcomes, (std::map<std::string, std::string>{{"dir/bad.txt", "실패"}, {"good.txt", "성공"}}));
  EXPECT_EQ(report.summary, "결과 : 전체 2 (성공 1 / 실패 1)");
  // Nothing was written: the folder to open is the archive's own, with the archive selected,
  // and no row stands for a file on disk.
  EXPECT_EQ(report.selectFile, zip.string());
  EXPECT_FALSE(report.rowsOnDisk);
  EXPECT_EQ(ui.mainWindowDisabled, 0);  // enabled again afterwards
  EXPECT_EQ(std::filesystem::last_write_time(zip), before);

  // In English the outcomes and the summary follow the language.
  session.SetLanguage("en-US");
  const app::TExtractReport english = session.TestArchiveWithReport();
  EXPECT_EQ(english.summary, "Result : Total 2 (Success 1 / Failed 1)");
}

TEST_F(SessionWindowCommands, TestOfAnEncryptedArchiveWithoutThePasswordCountsNothingAsPassed) {
  const auto archive = Make("p.7z", {{"a.txt", "secret"}}, "-psecret");
  Open(archive);  // the names are not encrypted: opening asks nothing
  ui.passwords = {std::nullopt};  // the test's question is declined
  const test::ShownReport report(session.TestArchiveWithReport());
  ASSERT_EQ(report.rows.size(), 1u);
  EXPECT_NE(report.rows[0].result, engine::TJclCompressionOperationSuccess::osOK);
  EXPECT_EQ(report.succeeded, 0);
}

TEST_F(SessionWindowCommands, AnArchiveThatCannotBeChangedSaysWhy) {
  const auto zip = Make("w.zip", {{"a.txt", "a"}});
  std::string noise;
  uint32_t x = 11;
  for (int i = 0; i < 60000; ++i) noise += static_cast<char>((x = x * 1664525 + 1013904223) >> 24);
  const auto src = MakeTempDir("src");
  WriteFile(src / "noise.bin", noise);
  const auto parts = MakeTempDir("parts");
  ASSERT_EQ(RunCommand("cd " + ShellQuote(src.string()) + " && 7z a -bd -v20k " +
                       ShellQuote((parts / "set.7z").string()) + " noise.bin >/dev/null"),
            0);
  const struct {
    std::filesystem::path archive;
    const char* why;
  } cases[] = {
      {zip, ""},
      {DataPath("samples/egg/extattr.egg"), "이 압축 형식(EGG)은 바꿀 수 없습니다."},
      {DataPath("samples/egg/normal.alz"), "이 압축 형식(ALZ)은 바꿀 수 없습니다."},
      {DataPath("samples/ace/v1/zdir.ace"), "이 압축 형식(ACE)은 바꿀 수 없습니다."},
      {parts / "set.7z.001", "분할 압축 파일은 바꿀 수 없습니다."},
  };
  for (const auto& c : cases) {
    Open(c.archive);
    EXPECT_EQ(session.WhyUnchangeable(), c.why) << c.archive;
    EXPECT_EQ(session.IsUpdateArchive(), std::string(c.why).empty()) << c.archive;
  }
  session.SetLanguage("en-US");
  Open(DataPath("samples/egg/extattr.egg"));
  EXPECT_EQ(session.WhyUnchangeable(), "This archive format (EGG) cannot be changed.");
  session.CloseArchive();
  EXPECT_EQ(session.WhyUnchangeable(), "") << "nothing open, nothing to say";
}

TEST_F(SessionWindowCommands, SmartDestinationOfACompressedTarLiesBesideTheCompressedFile) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"a.txt", "a"}, {"b.txt", "b"}});
  const auto out = MakeTempDir("out");
  ASSERT_EQ(RunCommand("tar czf " + ShellQuote((out / "x.tar.gz").string()) + " -C " + ShellQuote(src.string()) +
                       " a.txt b.txt"),
            0);
  Open(out / "x.tar.gz");
  // Two top-level names: a folder named after the archive, beside it (not in the session's
  // private folder where the tar was unpacked).
  EXPECT_EQ(session.GetSmartPath(""), (out / "x").string());
}

TEST_F(SessionWindowCommands, ArchivePropertiesSayFormatSizesCountsSolidAndMethod) {
  const auto archive = Make("s.7z", {{"a.txt", std::string(5000, 'a')}, {"d/b.txt", "bbbb"}, {"d/e/c.txt", "c"}},
                            "-ms=on -m0=LZMA2");
  Open(archive);
  auto lines = Lines(app::ArchiveProperties(session));
  EXPECT_EQ(lines["이름"], "s.7z");
  EXPECT_EQ(lines["위치"], archive.parent_path().string());
  EXPECT_EQ(lines["형식"], session.Archive()->ArchiveName());
  EXPECT_EQ(lines["원본크기"], "5,005 바이트");
  EXPECT_EQ(lines["압축파일 크기"],
            browser::FormatThousands(static_cast<int64_t>(std::filesystem::file_size(archive))) + " 바이트");
  EXPECT_EQ(lines["파일 수"], "3");
  EXPECT_EQ(lines["폴더 수"], "2");
  EXPECT_EQ(lines["암호화"], "아니요");
  EXPECT_EQ(lines["솔리드"], "예");
  EXPECT_NE(lines["압축 방식"].find("LZMA2"), std::string::npos) << lines["압축 방식"];

  // A ZIP with one encrypted entry of two: its method is its entries'; nothing is said of
  // solid, which ZIP does not know.
  const auto zip = Make("z.zip", {{"x.txt", std::string(300, 'x')}}, "-mm=Deflate");
  const auto src = MakeTempDir("more");
  MakeTree(src, {{"y.txt", "yyyy"}});
  Make7z(zip, src, "-psecret");
  Open(zip);
  lines = Lines(app::ArchiveProperties(session));
  EXPECT_EQ(lines["암호화"], "예 (1 / 2)");
  EXPECT_EQ(lines.count("솔리드"), 0u);
  EXPECT_NE(lines["압축 방식"].find("Deflate"), std::string::npos) << lines["압축 방식"];
}

TEST_F(SessionWindowCommands, EntryPropertiesOfAFileAndAFolder) {
  const auto zip = Make("e.zip", {{"docs/report.txt", std::string(1000, 'r')}}, "-mm=Deflate");
  Open(zip);
  int file = -1;
  int folder = -1;
  for (int i = 0; i < session.ItemCount(); ++i) {
    if (session.Items(i)->PackedName == "docs/report.txt") file = i;
    if (session.Items(i)->PackedName == "docs") folder = i;
  }
  ASSERT_GE(file, 0);
  ASSERT_GE(folder, 0);
  auto lines = Lines(app::EntryProperties(session, file));
  EXPECT_EQ(lines["이름"], "report.txt");
  EXPECT_EQ(lines["위치"], "docs");
  EXPECT_EQ(lines["종류"], "파일");
  EXPECT_EQ(lines["원본크기"], "1,000 바이트");
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", Crc32(std::string(1000, 'r')));
  EXPECT_EQ(lines["CRC"], crc);
  EXPECT_EQ(lines["암호화"], "아니요");
  EXPECT_EQ(lines["압축 방식"], "Deflate");
  EXPECT_EQ(lines["수정한 날짜"].size(), 19u) << lines["수정한 날짜"];

  lines = Lines(app::EntryProperties(session, folder));
  EXPECT_EQ(lines["종류"], "폴더 항목");
  EXPECT_EQ(lines.count("원본크기"), 0u);
  EXPECT_TRUE(app::EntryProperties(session, 99).empty());
}

TEST(FileTimeText, FormatsLocalTimeAndLeavesNoTimeEmpty) {
  setenv("TZ", "UTC", 1);
  tzset();
  // 2001-02-03 04:05:06 UTC in FILETIME units.
  EXPECT_EQ(app::FileTimeText(116444736000000000ULL + 981173106ULL * 10000000ULL), "2001-02-03 04:05:06");
  EXPECT_EQ(app::FileTimeText(0), "");
  EXPECT_EQ(app::FileTimeText(1), "");  // before 1970: not shown rather than wrong
}

}  // namespace
