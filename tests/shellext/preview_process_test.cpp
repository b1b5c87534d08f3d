// The preview's names come from a separate process; whatever that process does, the file
// manager's side gets at most the names or nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include <csignal>
#include <cstring>

#include "shellext/menu_catalogue.h"
#include "shellext/preview_process.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

namespace velmor::test {
namespace {

using namespace velmor::shell;

std::filesystem::path Script(const std::string& body) {
  const auto file = MakeTempDir("lister") / "lister";
  WriteFile(file, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return file;
}

TEST(PreviewProcess, KeepsTheNamesWithoutFoldersAndGivesUpOnAnyMisbehaviour) {
  const struct {
    const char* name;
    std::string body;
    std::vector<std::string> names;
  } cases[] = {
      {"names", "printf 'a.txt\\ndocs/b.txt\\ndeep/er/c\\n'", {"a.txt", "b.txt", "c"}},
      {"arguments", "printf '%s\\n' \"$1\" \"$2\" \"$3\" \"$4\" \"$5\"", {"l", "--names", "6", "--", "archive.zip"}},
      {"cut last line", "printf 'a\\nb'", {"a"}},
      {"failure", "printf 'a\\n'; exit 2", {}},
      {"crash", "printf 'a\\n'; kill -SEGV $$", {}},
      {"hang", "printf 'a\\n'; sleep 30", {}},
      {"silent hang", "exec sleep 30", {}},
      {"closes output then hangs", "printf 'a\\n'; exec >&-; sleep 30", {}},
      {"flood", "yes x", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PreviewNames(Script(c.body), "archive.zip", 6), c.names) << c.name;
  }
  EXPECT_TRUE(PreviewNames("/nonexistent/velmor-cli", "archive.zip").empty());
}

TEST(PreviewProcess, RealListerStopsAtTheLimitAndRefusesWhatIsNoArchive) {
  const auto folder = MakeTempDir();
  std::vector<ZipEntrySpec> entries = {{"top/", ""}};
  for (int i = 0; i < 9; ++i) entries.push_back({"top/n" + std::to_string(i) + ".txt", "x"});
  WriteFile(folder / "nine.zip", BuildZip(entries));
  WriteFile(folder / "damaged.zip", "PK\x03\x04 not really a zip at all");
  EXPECT_EQ(PreviewNames(BinPath("velmor-cli"), (folder / "nine.zip").string(), 6, std::chrono::seconds(20)),
            (std::vector<std::string>{"n0.txt", "n1.txt", "n2.txt", "n3.txt", "n4.txt", "n5.txt"}));
  EXPECT_TRUE(PreviewNames(BinPath("velmor-cli"), (folder / "damaged.zip").string(), 6, std::chrono::seconds(20)).empty());
}

TEST(MenuCatalogueFile, HostileCataloguesAreRefusedWhole) {
  const std::string good = ReadFile(BinPath("locale/en_US/LC_MESSAGES/velmormenu.mo"));
  const auto parsed = ParseMoCatalogue(good);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->at("현재 위치에 풀기"), "Extract here");
  EXPECT_EQ(parsed->size(), 12u);
  auto withWord = [&good](size_t at, uint32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  const std::string hostile[] = {
      good.substr(0, 3),                 // no magic
      good.substr(0, 20),                // tables cut off
      good.substr(0, good.size() / 2),   // strings cut off
      withWord(8, 0x7FFFFFFF),           // a count far past the size
      withWord(12, 0xFFFFFFF0),          // the originals' table past the end
      withWord(28 + 4, 0xFFFFFFF0),      // the first string's offset past the end
      withWord(28, 0xFFFFFFF0),          // the first string's length past the end
  };
  for (const std::string& bytes : hostile) EXPECT_FALSE(ParseMoCatalogue(bytes));
}

// The menu's time for the preview can be raised for a slow machine, within bounds; anything
// else keeps the 300 ms.
TEST(PreviewProcess, TimeLimitComesFromTheEnvironmentOnlyWithinBounds) {
  const char* saved = std::getenv("VELMOR_PREVIEW_TIME_LIMIT_MS");
  const std::string keep = saved ? saved : "";
  const struct {
    const char* value;
    long expected;
  } cases[] = {{"5000", 5000}, {"50", 50}, {"10000", 10000}, {"49", 300},  {"10001", 300},
               {"", 300},      {"-5", 300}, {"1e3", 300},     {"99999999999999999999", 300}};
  for (const auto& c : cases) {
    setenv("VELMOR_PREVIEW_TIME_LIMIT_MS", c.value, 1);
    EXPECT_EQ(PreviewTimeLimit().count(), c.expected) << c.value;
  }
  unsetenv("VELMOR_PREVIEW_TIME_LIMIT_MS");
  EXPECT_EQ(PreviewTimeLimit(), kPreviewTimeLimit);
  if (saved) setenv("VELMOR_PREVIEW_TIME_LIMIT_MS", keep.c_str(), 1);
}

}  // namespace
}  // namespace velmor::test
