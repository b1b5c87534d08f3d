// mimeapps.list changes touch only Velmor's own line: comments, other groups, line ends and
// bytes it does not understand stay exactly as they were.
#include <gtest/gtest.h>

#include "integration/mimeapps_list.h"

namespace velmor::integration {
namespace {

TEST(MimeAppsList, SettingAndRemovingALineLeavesEveryOtherByte) {
  // The input mixes CRLF line ends, leading bytes that are neither a key nor a header, a comment,
  // blank lines, three groups and a last line with no line end; Bytes must give all of it back
  // unchanged before any edit.
  const std::string original =
      "\xEF\xBB\xBF# my defaults\r\n[Added Associations]\r\napplication/zip=ark.desktop;\r\n\r\n"
      "[Default Applications]\r\ntext/plain = vim.desktop\r\n# keep me\r\n\r\n[Removed Associations]\r\nimage/png=x.desktop";
  MimeAppsList list(original);
  EXPECT_EQ(list.Bytes(), original);
  // Blanks around the equals sign are not part of the value, so the spaced line reads as
  // vim.desktop.
  EXPECT_EQ(list.Get(kDefaultApplications, "text/plain"), "vim.desktop");
  EXPECT_FALSE(list.Get(kDefaultApplications, "application/zip"));  // only in another group

  list.Set(kDefaultApplications, "application/zip", "velmor.desktop;");
  std::string expected = original;
  const std::string after = "text/plain = vim.desktop\r\n";
  // The new key goes right after the group's existing entry, ahead of the comment and blank line
  // that follow it in that group, and it takes the file's CRLF ending.
  expected.insert(expected.find(after) + after.size(), "application/zip=velmor.desktop;\r\n");
  EXPECT_EQ(list.Bytes(), expected);
  EXPECT_EQ(list.Get(kDefaultApplications, "application/zip"), "velmor.desktop;");

  // Remove reports whether a line went; with the inserted line gone the bytes equal the original
  // again, and a second Remove returns false.
  EXPECT_TRUE(list.Remove(kDefaultApplications, "application/zip"));
  EXPECT_EQ(list.Bytes(), original);
  EXPECT_FALSE(list.Remove(kDefaultApplications, "application/zip"));
}

TEST(MimeAppsList, ALineIsRewrittenInPlaceAndLaterContradictionsGo) {
  MimeAppsList list(
      "[Default Applications]\napplication/zip=a.desktop;\r\nx/y=z\n[Other]\napplication/zip=keep\n"
      "[Default Applications]\napplication/zip=b.desktop;\n");
  EXPECT_EQ(list.Get(kDefaultApplications, "application/zip"), "a.desktop;");
  list.Set(kDefaultApplications, "application/zip", "velmor.desktop;");
  // Set rewrites the first line in place and keeps its CRLF, drops the later duplicate but leaves
  // that section's header, and does not touch the same key in [Other].
  EXPECT_EQ(list.Bytes(),
            "[Default Applications]\napplication/zip=velmor.desktop;\r\nx/y=z\n[Other]\napplication/zip=keep\n"
            "[Default Applications]\n");
}

TEST(MimeAppsList, AMissingGroupIsAddedAtTheEndInTheFilesLineEnds) {
  // The binary case has explicit lengths so its leading NUL is kept: its 30 bytes gain a line end,
  // because the unclosed header counts as no group, then the 22-byte header, its end, and the 6
  // bytes of k/t=v with its end, making 60.
  const struct {
    std::string before, after;
  } cases[] = {
      {"", "[Default Applications]\nk/t=v\n"},
      {"[Other]\na=b", "[Other]\na=b\n[Default Applications]\nk/t=v\n"},
      {"x\r\n", "x\r\n[Default Applications]\r\nk/t=v\r\n"},
      {std::string("\0\xff\x01 junk\n[Default Applications", 30), std::string("\0\xff\x01 junk\n[Default Applications\n[Default Applications]\nk/t=v\n", 60)},
      {"[Default Applications]\n", "[Default Applications]\nk/t=v\n"},
      {"[Default Applications]", "[Default Applications]\nk/t=v\n"},
  };
  for (const auto& c : cases) {
    MimeAppsList list(c.before);
    list.Set(kDefaultApplications, "k/t", "v");
    EXPECT_EQ(list.Bytes(), c.after) << c.before;
  }
}

}  // namespace
}  // namespace velmor::integration
