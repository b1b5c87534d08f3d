// The recent archives' list: its order and length, and how the settings file keeps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/ini_file.h"
#include "app/settings/recent_archives.h"
#include "app/settings/settings_store.h"
#include "support/test_support.h"

namespace velmor::settings {
namespace {

using List = std::vector<std::string>;

TEST(RecentArchives, NewestFirstEachOnceAtMostTen) {
  struct Case {
    List before;
    const char* opened;
    List after;
  };
  List eleven;
  for (int i = 1; i <= 10; ++i) eleven.push_back("/a/" + std::to_string(i) + ".zip");
  List tenAfterNew{"/new.zip"};
  tenAfterNew.insert(tenAfterNew.end(), eleven.begin(), eleven.begin() + 9);  // the oldest falls off
  List reopenedLast{"/a/10.zip"};
  reopenedLast.insert(reopenedLast.end(), eleven.begin(), eleven.begin() + 9);
  const Case cases[] = {
      {{}, "/x.zip", {"/x.zip"}},
      {{"/x.zip", "/y.zip"}, "/y.zip", {"/y.zip", "/x.zip"}},  // moves up, not twice
      {{"/x.zip"}, "/x.zip", {"/x.zip"}},
      {{"/x.zip"}, "", {"/x.zip"}},
      {eleven, "/new.zip", tenAfterNew},
      {eleven, "/a/10.zip", reopenedLast},
  };
  for (const Case& c : cases) EXPECT_EQ(WithRecentArchive(c.before, c.opened), c.after) << c.opened;
}

TEST(RecentArchives, KeptInTheSettingsFileAcrossSessions) {
  const auto file = test::MakeTempDir("settings") / "Velmor.ini";
  const List list{"/home/u/한글 이름.zip", "/tmp/b.7z", "/c=d.tar"};
  {
    SettingsStore settings(file);
    WriteRecentArchives(settings, {"/1", "/2", "/3", "/4"});
    WriteRecentArchives(settings, list);  // a shorter list leaves no old names behind
  }
  {
    const SettingsStore settings(file);
    EXPECT_EQ(ReadRecentArchives(settings), list);
  }
  // A file edited by hand: gaps, repeats and keys past the tenth are left out.
  IniFile ini(file);
  ini.WriteString("recent", "file2", "");
  ini.WriteString("recent", "file5", "/tmp/b.7z");
  ini.WriteString("recent", "file6", "/c=d.tar");
  ini.WriteString("recent", "file11", "/eleventh");
  ASSERT_TRUE(ini.UpdateFile());
  const SettingsStore settings(file);
  EXPECT_EQ(ReadRecentArchives(settings), (List{"/home/u/한글 이름.zip", "/c=d.tar", "/tmp/b.7z"}));
}

}  // namespace
}  // namespace velmor::settings
