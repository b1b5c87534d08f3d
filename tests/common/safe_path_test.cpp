// The path-safety check: its verdicts on stored names (the depth limits included), joining to
// a destination, the folders on disk between the destination and a target, link targets, and
// the extraction root that every extracting writer goes through.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/extraction_root.h"
#include "common/safe_path.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using velmor::common::CheckNoSymlinkOnTheWay;
using velmor::common::ExtractionRoot;
using velmor::common::FolderOutcome;
using velmor::common::LinkTargetStaysInside;
using velmor::common::PathVerdict;
using velmor::common::PathVerdictText;
using velmor::common::ResolveEntryTarget;
using velmor::common::SplitEntryPath;
using velmor::test::MakeTempDir;
using velmor::test::WriteFile;

namespace {

std::string Repeat(const std::string& part, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

}  // namespace

TEST(SafePath, StoredNames) {
  struct Case {
    std::string stored;
    PathVerdict verdict;
    std::string relative;  // when Ok
  } cases[] = {
      {"a/b/c.txt", PathVerdict::Ok, "a/b/c.txt"},
      {"a\\b\\c.txt", PathVerdict::Ok, "a/b/c.txt"},       // backslashes separate too
      {"./a//b/./c", PathVerdict::Ok, "a/b/c"},            // "." and empty components dropped
      {"...", PathVerdict::Ok, "..."},                     // only ".." itself climbs
      {"a/..b/c..", PathVerdict::Ok, "a/..b/c.."},
      {"", PathVerdict::Empty, ""},
      {"./", PathVerdict::Empty, ""},
      {"//", PathVerdict::Absolute, ""},
      {"/etc/passwd", PathVerdict::Absolute, ""},
      {"\\windows\\x", PathVerdict::Absolute, ""},
      {"C:x", PathVerdict::Absolute, ""},
      {"c:\\x", PathVerdict::Absolute, ""},
      {"//server/share/x", PathVerdict::Absolute, ""},
      {"../x", PathVerdict::ClimbsOut, ""},
      {"a/../../x", PathVerdict::ClimbsOut, ""},
      {"a/b/..", PathVerdict::ClimbsOut, ""},               // even when it stays inside
      {"a\\..\\x", PathVerdict::ClimbsOut, ""},
      {std::string("a\0b", 3), PathVerdict::ControlChar, ""},
      {"a/b\x01" "c", PathVerdict::ControlChar, ""},
      {"a/b\nc", PathVerdict::ControlChar, ""},
  };
  for (const auto& c : cases) {
    std::string relative = "left over";
    const PathVerdict verdict = SplitEntryPath(c.stored, &relative);
    EXPECT_EQ(verdict, c.verdict) << "'" << c.stored << "': " << PathVerdictText(verdict);
    if (c.verdict == PathVerdict::Ok) {
      EXPECT_EQ(relative, c.relative) << c.stored;
    }
  }
}

TEST(SafePath, DepthAndLengthLimits) {
  const std::string name200(200, 'n');
  struct Case {
    std::string stored;
    PathVerdict verdict;
  } cases[] = {
      {Repeat("a/", 1023) + "f", PathVerdict::Ok},               // 1,024 components
      {Repeat("a/", 1024) + "f", PathVerdict::TooDeep},          // 1,025
      {Repeat("./a/", 1023) + "f", PathVerdict::Ok},             // "." does not count
      {Repeat("a//", 1023) + "f", PathVerdict::Ok},              // nor do doubled separators
      {std::string(4096, 'x'), PathVerdict::Ok},                 // one name of 4,096 bytes
      {Repeat(name200 + "/", 20) + std::string(75, 'f'), PathVerdict::Ok},   // 4,095 bytes
      {Repeat(name200 + "/", 20) + std::string(76, 'f'), PathVerdict::Ok},   // 4,096
      {Repeat(name200 + "/", 20) + std::string(77, 'f'), PathVerdict::TooDeep},
      {Repeat("a/", 30000) + "f", PathVerdict::TooDeep},
      {Repeat("a/", 30000) + "../f", PathVerdict::TooDeep},      // refused at the limit, before the ".."
  };
  for (const auto& c : cases) {
    std::string relative = "left over";
    EXPECT_EQ(SplitEntryPath(c.stored, &relative), c.verdict) << c.stored.size();
    if (c.verdict == PathVerdict::Ok) {
      EXPECT_LE(relative.size(), velmor::common::kMaxEntryPathBytes);
    } else {
      EXPECT_TRUE(relative.empty());
    }
  }
}

TEST(SafePath, JoinsToTheDestination) {
  fs::path target;
  ASSERT_EQ(ResolveEntryTarget("/dest", "a\\b/c.txt", &target), PathVerdict::Ok);
  EXPECT_EQ(target, fs::path("/dest/a/b/c.txt"));
  EXPECT_EQ(ResolveEntryTarget("/dest", "../c.txt", &target), PathVerdict::ClimbsOut);
  EXPECT_EQ(ResolveEntryTarget("/dest", "/c.txt", &target), PathVerdict::Absolute);
}

// The folders on disk between the destination and a target: a link or a file on the way is
// refused wherever it stands; missing folders and a link at the target itself (replaced by
// rename, never followed) are not.
TEST(SafePath, FoldersOnTheWay) {
  const fs::path dir = MakeTempDir("way");
  const fs::path root = dir / "dest";
  fs::create_directories(root / "real/deeper");
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", root / "out");
  fs::create_directory_symlink(root / "real", root / "in");       // a link, even to inside
  fs::create_directory_symlink(dir / "outside", root / "real/out");
  WriteFile(root / "file", "x");
  fs::create_symlink(dir / "outside/f", root / "real/link");
  struct Case {
    const char* relative;
    PathVerdict verdict;
  } cases[] = {
      {"f", PathVerdict::Ok},
      {"real/deeper/f", PathVerdict::Ok},
      {"missing/more/f", PathVerdict::Ok},
      {"real/link", PathVerdict::Ok},
      {"out/f", PathVerdict::ThroughSymlink},
      {"in/f", PathVerdict::ThroughSymlink},
      {"real/out/f", PathVerdict::ThroughSymlink},
      {"real/out/missing/f", PathVerdict::ThroughSymlink},
      {"file/f", PathVerdict::ThroughSymlink},
      {"real/link/f", PathVerdict::ThroughSymlink},
  };
  for (const auto& c : cases) {
    const PathVerdict verdict = CheckNoSymlinkOnTheWay(root, root / c.relative);
    EXPECT_EQ(verdict, c.verdict) << c.relative << ": " << PathVerdictText(verdict);
  }
}

TEST(SafePath, LinkTargets) {
  const fs::path root = "/dest";
  struct Case {
    const char* linkPath;
    const char* target;
    bool inside;
  } cases[] = {
      {"a/l", "b", true},
      {"a/l", "./b", true},
      {"a/l", "../b", true},
      {"a/l", "../../b", false},
      {"l", "..", false},
      {"a/l", "c/../../..", false},
      {"a/l", "/etc/passwd", false},
      {"a/l", "/dest/a/b", false},  // absolute, though it names a place inside
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkTargetStaysInside(root, root / c.linkPath, c.target), c.inside) << c.linkPath << " -> " << c.target;
  }
}

TEST(ExtractionRoot, MakesTheFoldersOfAnEntryAndTakesThemAwayWhenItFails) {
  const fs::path root = MakeTempDir("root") / "dest";
  ExtractionRoot extraction(root);
  fs::path target;
  ASSERT_EQ(extraction.Resolve("a\\b/c.txt", /*flatten=*/false, &target), PathVerdict::Ok);
  EXPECT_EQ(target, root / "a/b/c.txt");
  ASSERT_EQ(extraction.PrepareFolders(target, /*isFolder=*/false), FolderOutcome::Ok);
  EXPECT_TRUE(fs::is_directory(root / "a/b"));
  EXPECT_FALSE(fs::exists(target));
  extraction.KeepFolders();  // the entry succeeded

  ASSERT_EQ(extraction.Resolve("a/new/deeper", false, &target), PathVerdict::Ok);
  ASSERT_EQ(extraction.PrepareFolders(target, /*isFolder=*/true), FolderOutcome::Ok);
  EXPECT_TRUE(fs::is_directory(root / "a/new/deeper"));
  extraction.RemoveFolders();  // the entry failed: only what it made goes
  EXPECT_FALSE(fs::exists(root / "a/new"));
  EXPECT_TRUE(fs::is_directory(root / "a/b"));

  ASSERT_EQ(extraction.Resolve("x/y/name.txt", /*flatten=*/true, &target), PathVerdict::Ok);
  EXPECT_EQ(target, root / "name.txt");
  EXPECT_EQ(extraction.Resolve("../name.txt", true, &target), PathVerdict::ClimbsOut);
}

TEST(ExtractionRoot, RefusesALinkOnTheWayAndMakesNothingBehindIt) {
  const fs::path dir = MakeTempDir("root");
  const fs::path root = dir / "dest";
  fs::create_directories(root);
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", root / "out");
  WriteFile(root / "file", "x");
  ExtractionRoot extraction(root);
  EXPECT_EQ(extraction.PrepareFolders(root / "out/sub/f", false), FolderOutcome::Unsafe);
  EXPECT_EQ(extraction.PrepareFolders(root / "out", /*isFolder=*/true), FolderOutcome::Unsafe);
  EXPECT_EQ(extraction.PrepareFolders(root / "file/f", false), FolderOutcome::Unsafe);
  EXPECT_TRUE(fs::is_empty(dir / "outside"));
}

// The remembered walk of a writer with many entries: folders checked once are known without
// the disk, links and files on the way are refused, a failed entry's folders go again (and
// with them the record), and paths outside the root are refused.
TEST(ExtractionRoot, RemembersTheFoldersItCheckedUntilFoldersAreTakenAway) {
  const fs::path dir = MakeTempDir("root");
  const fs::path root = dir / "dest";
  fs::create_directories(root);
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", root / "out");
  WriteFile(root / "file", "x");
  ExtractionRoot extraction(root.string() + "/");

  EXPECT_EQ(extraction.PrepareFolder(root / "a/b", /*lookOnly=*/true), FolderOutcome::Unchecked);
  EXPECT_FALSE(fs::exists(root / "a"));
  ASSERT_EQ(extraction.PrepareFolder(root / "a/b"), FolderOutcome::Ok);
  EXPECT_TRUE(fs::is_directory(root / "a/b"));
  EXPECT_TRUE(extraction.MadeAny());
  extraction.KeepFolders();
  EXPECT_EQ(extraction.PrepareFolder(root / "a/b", /*lookOnly=*/true), FolderOutcome::Ok);
  EXPECT_EQ(extraction.PrepareFolder(root / "a", /*lookOnly=*/true), FolderOutcome::Ok);

  for (const char* unsafe : {"out/sub", "file/sub", "a/../..", "a/./b"}) {
    SCOPED_TRACE(unsafe);
    EXPECT_EQ(extraction.PrepareFolder(root.string() + "/" + unsafe), FolderOutcome::Unsafe);
  }
  EXPECT_EQ(extraction.PrepareFolder(dir / "elsewhere"), FolderOutcome::Unsafe);
  EXPECT_EQ(extraction.PrepareFolder(fs::path(root.string() + "x/y")), FolderOutcome::Unsafe);
  EXPECT_TRUE(fs::is_empty(dir / "outside"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));

  // A failed entry: what it made goes, what earlier entries made stays, and the record is
  // emptied, so that the next entry makes its folders again.
  ASSERT_EQ(extraction.PrepareFolder(root / "a/c/d"), FolderOutcome::Ok);
  EXPECT_TRUE(extraction.RemoveFolders());
  EXPECT_FALSE(fs::exists(root / "a/c"));
  EXPECT_TRUE(fs::is_directory(root / "a/b"));
  EXPECT_EQ(extraction.PrepareFolder(root / "a/b", /*lookOnly=*/true), FolderOutcome::Unchecked);
  EXPECT_FALSE(extraction.RemoveFolders());
}
