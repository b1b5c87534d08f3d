// The icon library's index keeps the rules of the resource it stands for: positions are the
// icons' order, only "<id> ICON <file>" lines count, and the file's base name is the extension.
#include <gtest/gtest.h>

#include "integration/icon_list.h"
#include "support/test_support.h"

namespace velmor::integration {
namespace {

using List = std::vector<std::string>;

TEST(IconList, ReadsTheIndexByItsRules) {
  const auto dir = test::MakeTempDir();
  const struct {
    const char* text;
    std::optional<List> list;
  } cases[] = {
      {"[GROUPICON]\n101=velmor-7z\n102=velmor-zip\n103=velmor-egg\n[DEFAULTICON]\r\n"
       "102 ICON \"icons\\zip.ico\"\r\n101 ICON icons/7Z.svg\n103 ICON\n104 ICON \"x.svg\"\n103 BITMAP \"egg.bmp\"\n"
       "103  ICON \"egg.svg\"\n",
       List{".7Z=101", ".zip=102", ""}},
      {"[GROUPICON]\n1=a\n", List{}},               // no [DEFAULTICON]: an empty list
      {"", List{}},
      {"[DEFAULTICON]\n1 ICON \"a.svg\"\n", List{}},  // no icons to place it at
  };
  for (const auto& c : cases) {
    const auto file = dir / "Velmor_Icon.index";
    test::WriteFile(file, c.text);
    EXPECT_EQ(ReadIconList(file), c.list) << c.text;
  }
  EXPECT_EQ(IconLibraryIconName(dir / "Velmor_Icon.index", "1"), "");
  test::WriteFile(dir / "Velmor_Icon.index", "[GROUPICON]\n101=velmor-7z\n");
  EXPECT_EQ(IconLibraryIconName(dir / "Velmor_Icon.index", "101"), "velmor-7z");
  EXPECT_EQ(ReadIconList(dir / "missing.index"), std::nullopt);
  EXPECT_EQ(ReadIconList(dir), std::nullopt);  // a folder
}

}  // namespace
}  // namespace velmor::integration
