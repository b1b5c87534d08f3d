// Names stored without the UTF-8 flag: "auto" reads the code page off the names themselves.
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>

#include "engine/compression_archive.h"
#include "engine/legacy_names.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor::engine;
using namespace velmor::test;

namespace {

// The bytes of UTF-8 text in a code page, the way a legacy archiver would have stored them.
std::string Encode(const std::string& utf8, const char* codePage) {
  iconv_t cd = iconv_open(codePage, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no iconv for ") + codePage);
  std::string in = utf8;
  std::string out(in.size() * 4 + 8, '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw std::runtime_error(utf8 + " has no form in " + codePage);
  out.resize(out.size() - outLeft);
  return out;
}

std::vector<std::string> ListedNames(const std::filesystem::path& zip, const NameDecoding& decoding) {
  const auto* format = TJclCompressionArchiveFormats::Instance().FindByName("zip");
  TJclDecompressArchive archive(*format, zip.string(), 0, false);
  archive.NameCodePage = decoding;
  archive.ListFiles();
  std::vector<std::string> names;
  for (size_t i = 0; i < archive.ItemCount(); ++i) names.push_back(archive.Items(i).PackedName.str());
  std::sort(names.begin(), names.end());
  return names;
}

struct AutoCase {
  const char* codePage;
  std::vector<std::string> names;  // UTF-8; stored in codePage without the flag
};

void PrintTo(const AutoCase& c, std::ostream* os) { *os << c.codePage << " " << c.names.front(); }

class AutoCodePage : public testing::TestWithParam<AutoCase> {};

INSTANTIATE_TEST_SUITE_P(
    Names, AutoCodePage,
    testing::Values(
        // One syllable, and syllables outside EUC-KR (CP949's extension).
        AutoCase{"CP949", {"가.txt"}}, AutoCase{"CP949", {"똠.txt"}}, AutoCase{"CP949", {"쀍"}},
        AutoCase{"CP949", {"한글문서.txt", "사진/여름 휴가.jpg", "똠방각하.hwp"}},
        // "철" alone would be valid UTF-8 ("ö"); beside other names the archive is CP949.
        AutoCase{"CP949", {"철.txt", "김.txt"}},
        AutoCase{"CP932", {"テスト.txt"}}, AutoCase{"CP932", {"あ.txt"}},
        AutoCase{"CP932", {"日本語のファイル.txt", "写真/夏休み.jpg"}},
        AutoCase{"GBK", {"中文.txt"}}, AutoCase{"GBK", {"简体中文文件.doc", "图片/夏天.jpg"}},
        AutoCase{"BIG5", {"中文.txt"}}, AutoCase{"BIG5", {"繁體中文檔案.doc", "圖片/夏天.jpg"}},
        AutoCase{"CP866", {"Привет.txt"}}, AutoCase{"CP866", {"Документ.txt", "Фото/лето.jpg"}}));

TEST_P(AutoCodePage, NamesDecodeAsWrittenWhateverTheInterfaceLanguage) {
  const AutoCase& c = GetParam();
  std::vector<ZipEntrySpec> entries;
  for (const auto& name : c.names) entries.push_back({Encode(name, c.codePage), "x"});
  const auto zip = MakeTempDir("out") / "legacy.zip";
  WriteFile(zip, BuildZip(entries));

  std::vector<std::string> expected = c.names;
  std::sort(expected.begin(), expected.end());
  for (const char* language : {"en-US", "ko-KR", ""}) {
    EXPECT_EQ(ListedNames(zip, {"auto", language}), expected) << "interface " << language;
  }
}

TEST(AutoCodePage, ValidUtf8StaysUtf8AndUnreadableNamesFollowTheInterfaceLanguage) {
  EXPECT_EQ(ChooseCodePage({"plain.txt", "\xED\x95\x9C\xEA\xB8\x80.txt"}, {"auto", "ko-KR"}), "UTF-8");
  // C2 85 is well-formed UTF-8 but a C1 control: not a name anyone wrote in UTF-8.
  EXPECT_NE(ChooseCodePage({"\xC2\x85.txt"}, {"auto", "en-US"}), "UTF-8");

  // A byte that no candidate decodes into its script (CP866 reads it as a no-break space).
  const std::vector<std::string> unreadable = {"\xFF"};
  EXPECT_EQ(ChooseCodePage(unreadable, {"auto", "ko-KR"}), "CP949");
  EXPECT_EQ(ChooseCodePage(unreadable, {"auto", "ja-JP"}), "CP932");
  EXPECT_EQ(ChooseCodePage(unreadable, {"auto", "zh-TW"}), "BIG5");
  EXPECT_EQ(ChooseCodePage(unreadable, {"auto", "en-US"}), "CP437");

  // A chosen code page is used as it is.
  EXPECT_EQ(ChooseCodePage({Encode("가.txt", "CP949")}, {"CP437", "ko-KR"}), "CP437");
}

}  // namespace
