/*
 * Builds folder trees from fixture entries with BuildFolderTree and checks them in four ways: an
 * indented outline, the folder, file and size totals, each node's parent, and each node's
 * slash-ended path. The root node's text is the archive's file name without its directory. Folders
 * come both from directory entries and from the directories inside file paths. A 60,000-level path
 * checks that building, path making, remembering and reselecting a node, and filling the folder
 * list all handle very deep trees. A table of small archives covers directory entries, case, empty
 * path components and unsorted input.
 */
#include "app/browser/folder_tree.h"
#include "app/browser/folder_list.h"
#include "app/browser/tree_navigation.h"

#include <gtest/gtest.h>

#include "entry_fixture.h"

namespace velmor::browser {
namespace {

using test::Dir;
using test::EntryFixture;
using test::File;

// The tree as indented text, one node a line, children in order.
std::string Outline(const TFolderTree& tree, int32_t node = kRootNode, int depth = 0) {
  // Each level adds two spaces of indent before the node text in brackets, so a folder two levels
  // down reads "    [img]\n". This helper recurses, but it is only called on the small trees here
  // and never on the 60,000-level one.
  std::string text = std::string(static_cast<std::size_t>(depth) * 2, ' ') + "[" + tree.Node(node).Text + "]\n";
  for (const int32_t child : tree.Node(node).Children) text += Outline(tree, child, depth + 1);
  return text;
}

TEST(FolderTree, FoldersComeFromFilePathsWithoutDirectoryEntries) {
  const EntryFixture fx({File("a.txt", 10), File("docs/b.txt", 20), File("docs/img/c.png", 30)});
  // Only the file name of the archive path becomes the root text, so the outline starts with
  // "[sample.zip]".
  const TFolderTree tree = BuildFolderTree("/home/u/archives/sample.zip", fx.Entries());

  EXPECT_EQ(Outline(tree), "[sample.zip]\n  [docs]\n    [img]\n");
  // There are two folders (docs, img) with no directory entry for either, and three files whose
  // sizes add up to 10 + 20 + 30 = 60.
  EXPECT_EQ(tree.Totals().FFolderCount, 2);
  EXPECT_EQ(tree.Totals().FFileCount, 3);
  EXPECT_EQ(tree.Totals().FTotalSize, 60);

  const int32_t docs = tree.Node(kRootNode).Children.at(0);
  const int32_t img = tree.Node(docs).Children.at(0);
  // The root's path is empty and every folder path ends in a slash, so a child's path is its
  // parent's path plus its text and "/".
  EXPECT_EQ(tree.NodePath(kRootNode), "");
  EXPECT_EQ(tree.NodePath(docs), "docs/");
  EXPECT_EQ(tree.NodePath(img), "docs/img/");
  EXPECT_EQ(tree.Node(img).Parent, docs);
  EXPECT_EQ(tree.Node(docs).Parent, kRootNode);
  EXPECT_EQ(tree.Node(kRootNode).Parent, kNoNode);
}

TEST(FolderTree, DeepNestingBuildsAndNavigatesWithoutRecursion) {
  // One file 60,000 folders deep: the tree has a node per level, and the deepest folder's
  // path and the list of its parent come out whole (the walks are loops, not recursion).
  std::string folder;
  for (int i = 0; i < 60000; ++i) folder += "a/";
  const EntryFixture fx({File(folder + "f.txt", 1)});
  const TFolderTree tree = BuildFolderTree("deep.zip", fx.Entries());
  // The tree has one root plus one node per "a/" level: 1 + 60,000.
  ASSERT_EQ(tree.NodeCount(), 60001u);
  const auto deepest = static_cast<int32_t>(tree.NodeCount() - 1);
  EXPECT_EQ(tree.NodePath(deepest), folder);
  // The remembered path holds one text per level from the root down, so its length equals the node
  // count here.
  EXPECT_EQ(RememberNodePath(tree, deepest).size(), 60001u);
  EXPECT_EQ(ReselectNode(tree, RememberNodePath(tree, deepest)), deepest);
  const TFolderList list = FillFolderList(fx.Entries(), tree, deepest);
  ASSERT_EQ(list.RowCount(), 2u);  // ".." and the file
}

TEST(FolderTree, ShapesAndCounts) {
  struct Case {
    const char* name;
    std::vector<test::EntrySpec> entries;
    bool sorted;
    std::string outline;
    int32_t folders;
    int32_t files;
    int64_t totalSize;
  };
  // Each case gives the entries, whether the fixture sorts them, the expected outline and the
  // three totals.
  const Case cases[] = {
      {"directory entry and its file make one node",
       {Dir("docs"), File("docs/b.txt", 5)}, true, "[x.zip]\n  [docs]\n", 1, 1, 5},
      {"directory entry with trailing slash; its size is not counted",
       {Dir("docs/"), File("docs/b.txt", 5)}, true, "[x.zip]\n  [docs]\n", 1, 1, 5},
      {"empty directory entries still make folders",
       {Dir("a"), Dir("a/b"), Dir("c")}, true, "[x.zip]\n  [a]\n    [b]\n  [c]\n", 3, 0, 0},
      {"names that differ in case are different folders",
       {File("A/x", 1), File("a/y", 2)}, true, "[x.zip]\n  [A]\n  [a]\n", 2, 2, 3},
      {"deep path creates every level at once",
       {File("p/q/r/s.txt")}, true, "[x.zip]\n  [p]\n    [q]\n      [r]\n", 3, 1, 0},
      {"siblings below a shared parent",
       {File("a/b/1"), File("a/c/2"), File("a/d")}, true, "[x.zip]\n  [a]\n    [b]\n    [c]\n", 3, 3, 0},
      {"empty components stay as nodes",
       {File("a//b/f")}, true, "[x.zip]\n  [a]\n    []\n      [b]\n", 3, 1, 0},
      {"only files at the top: no folders",
       {File("1"), File("2")}, true, "[x.zip]\n", 0, 2, 0},
      // Only the last child is looked at: a folder that comes back after another one (which
      // the session's sort never produces) is added again instead of being searched for.
      {"unsorted input is not searched",
       {File("a/1"), File("b/2"), File("a/3")}, false, "[x.zip]\n  [a]\n  [b]\n  [a]\n", 3, 3, 0},
      {"Korean names", {File("\xEC\x82\xAC\xEC\xA7\x84/\xEA\xB0\x80.jpg", 7)}, true,
       "[x.zip]\n  [\xEC\x82\xAC\xEC\xA7\x84]\n", 1, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With sorted false the entries keep the order given, which the unsorted case needs to get a
    // second "a" node.
    const EntryFixture fx(c.entries, c.sorted);
    const TFolderTree tree = BuildFolderTree("x.zip", fx.Entries());
    EXPECT_EQ(Outline(tree), c.outline);
    // Directory entries count as folders, not files, and add nothing to the size. Every node but
    // the root counts as a folder, so the unsorted case's two "a" nodes give three folders.
    EXPECT_EQ(tree.Totals().FFolderCount, c.folders);
    EXPECT_EQ(tree.Totals().FFileCount, c.files);
    EXPECT_EQ(tree.Totals().FTotalSize, c.totalSize);
  }
}

// With no entries the tree is only the root, whose text is still the archive name, and every total
// stays zero.
TEST(FolderTree, EmptyArchiveHasOnlyTheRoot) {
  const EntryFixture fx({});
  const TFolderTree tree = BuildFolderTree("empty.7z", fx.Entries());
  EXPECT_EQ(tree.NodeCount(), 1u);
  EXPECT_EQ(tree.Node(kRootNode).Text, "empty.7z");
  EXPECT_EQ(tree.Totals().FFileCount, 0);
  EXPECT_EQ(tree.Totals().FTotalSize, 0);
}

}  // namespace
}  // namespace velmor::browser
