// Private folders: made 0700, and what is found where one should be is judged before use.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

#include "common/private_folder.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

namespace fs = std::filesystem;
using common::EnsurePrivateFolder;
using common::TExistingFolder;

// Uses lstat, so a link reports its own mode and not its target's; a missing path gives 0, which
// fails every 0700 check, and the mask keeps the setuid, setgid and sticky bits, so a folder with
// any of them set does not read as 0700.
unsigned ModeOf(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Each planted case runs once per policy, and the expected answer is picked from the field for
// that policy.
TEST(PrivateFolder, IsMade0700AndWhatStandsThereIsRefusedOrNarrowedAsAsked) {
  const struct {
    const char* what;
    std::function<bool(const fs::path&)> plant;  // false: cannot be made by this user
    bool refuseGivesOk;
    bool narrowGivesOk;
  } cases[] = {
      {"nothing", [](const fs::path&) { return true; }, true, true},
      {"a folder of ours, 0700", [](const fs::path& p) { return fs::create_directory(p) && ::chmod(p.c_str(), 0700) == 0; },
       true, true},
      {"a folder of ours, 0755", [](const fs::path& p) { return fs::create_directory(p) && ::chmod(p.c_str(), 0755) == 0; },
       false, true},
      {"a folder of ours, 0777", [](const fs::path& p) { return fs::create_directory(p) && ::chmod(p.c_str(), 0777) == 0; },
       false, true},
      {"a link to a folder of ours",
       [](const fs::path& p) {
         // The link case answers only by the chmod of the target, so a failed
         // create_directory_symlink still counts as planted.
         const fs::path target = p.parent_path() / "target";
         fs::create_directory(target);
         fs::create_directory_symlink(target, p);
         return ::chmod(target.c_str(), 0700) == 0;
       },
       false, false},
      {"a file", [](const fs::path& p) { WriteFile(p, "x"); return true; }, false, false},
      {"a folder of another user",
       [](const fs::path& p) {
         // Non-root users get false here before anything is made, so the case is skipped with a
         // note instead of failing.
         return ::geteuid() == 0 && fs::create_directory(p) && ::chmod(p.c_str(), 0700) == 0 &&
                ::chown(p.c_str(), 65534, 65534) == 0;
       },
       false, false},
  };
  for (const auto& c : cases) {
    for (const TExistingFolder existing : {TExistingFolder::Refuse, TExistingFolder::Narrow}) {
      SCOPED_TRACE(std::string(c.what) + (existing == TExistingFolder::Refuse ? ", refused" : ", narrowed"));
      // A fresh parent for every case and policy, so nothing planted earlier stands in the way.
      const fs::path folder = MakeTempDir("parent") / "private";
      if (!c.plant(folder)) {
        std::cerr << "note: " << c.what << " cannot be made by this user; that case is left out\n";
        continue;
      }
      // For example "a folder of ours, 0755" gives false when refused, and true when narrowed,
      // after which its mode must read 0700.
      const bool expected = existing == TExistingFolder::Refuse ? c.refuseGivesOk : c.narrowGivesOk;
      EXPECT_EQ(EnsurePrivateFolder(folder, existing), expected);
      if (expected) {
        EXPECT_EQ(ModeOf(folder), 0700u);
      }
      // After narrowing through a link fails, the target must still be 0700, so the folder's
      // permissions were not changed through the link.
      if (fs::is_symlink(folder)) {
        EXPECT_EQ(ModeOf(folder.parent_path() / "target"), 0700u) << "the link's target is left as it was";
      }
    }
  }

  // A umask that takes the owner's own bits still gives 0700.
  const mode_t saved = ::umask(0277);
  const fs::path masked = MakeTempDir("masked") / "private";
  // With umask 0277 a plain mkdir of 0700 would leave 0400, so 0700 here shows the mode is set
  // after creation.
  EXPECT_TRUE(EnsurePrivateFolder(masked));
  ::umask(saved);
  EXPECT_EQ(ModeOf(masked), 0700u);
  // Missing parents are made on the way.
  const fs::path deep = MakeTempDir("deep") / "a" / "b";
  // Both "a" and "b" are missing; only the last folder's mode is checked.
  EXPECT_TRUE(EnsurePrivateFolder(deep));
  EXPECT_EQ(ModeOf(deep), 0700u);
}

}  // namespace
}  // namespace velmor::test
