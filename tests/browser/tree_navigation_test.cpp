/*
 * Checks moving through a folder tree and its folder lists. FindChildByText finds a child by exact
 * text. RememberNodePath and ReselectNode keep a folder's place across a rebuild of the tree,
 * falling back to the deepest folder that still matches. ActivateRow turns a row of the shown list
 * into selecting a node, opening an entry or nothing. Trees and lists come from BuildFolderTree
 * and FillFolderList over fixture entries, and each activation is checked by its kind, node and
 * entry.
 */
#include "app/browser/tree_navigation.h"

#include <gtest/gtest.h>

#include "entry_fixture.h"

namespace velmor::browser {
namespace {

using test::Dir;
using test::EntryFixture;
using test::File;

// A missing child records a failure but still returns kNoNode, so the test goes on.
int32_t Child(const TFolderTree& tree, int32_t node, std::string_view text) {
  const int32_t child = FindChildByText(tree, node, text);
  EXPECT_NE(child, kNoNode) << text;
  return child;
}

TEST(TreeNavigation, ReselectFindsTheSameFolderOrItsDeepestSurvivingAncestor) {
  const EntryFixture before({File("docs/img/old/c.png"), File("docs/img/d.png"), File("e.txt")});
  const TFolderTree oldTree = BuildFolderTree("/w/a.zip", before.Entries());
  const int32_t old = Child(oldTree, Child(oldTree, Child(oldTree, kRootNode, "docs"), "img"), "old");
  // The remembered path starts with the root text, which is the archive's file name, then one
  // folder text per level.
  const std::vector<std::string> remembered = RememberNodePath(oldTree, old);
  EXPECT_EQ(remembered, (std::vector<std::string>{"a.zip", "docs", "img", "old"}));

  // Same archive again: the same folder.
  const TFolderTree same = BuildFolderTree("/w/a.zip", before.Entries());
  EXPECT_EQ(same.NodePath(ReselectNode(same, remembered)), "docs/img/old/");

  // "old" was deleted: its parent.
  const EntryFixture after({File("docs/img/d.png"), File("e.txt")});
  const TFolderTree reloaded = BuildFolderTree("/w/a.zip", after.Entries());
  // The walk stops at the last text it can still find: "old" is gone, so it lands on "img".
  EXPECT_EQ(reloaded.NodePath(ReselectNode(reloaded, remembered)), "docs/img/");

  // The walk is case-sensitive: "DOCS" is not "docs".
  const EntryFixture renamed({File("DOCS/img/old/c.png")});
  const TFolderTree other = BuildFolderTree("/w/a.zip", renamed.Entries());
  // "docs" is not found under the root, so the result is the root itself.
  EXPECT_EQ(ReselectNode(other, remembered), kRootNode);

  // A different root text (another archive name): the root.
  const TFolderTree otherName = BuildFolderTree("/w/b.zip", before.Entries());
  // When the root text differs, the result is still the root, and an empty remembered path gives
  // the root too.
  EXPECT_EQ(ReselectNode(otherName, remembered), kRootNode);
  EXPECT_EQ(ReselectNode(same, {}), kRootNode);
}

TEST(TreeNavigation, ReselectTakesTheFirstOfChildrenWithTheSameText) {
  // Unsorted input makes two "a" nodes; the first one is found.
  const EntryFixture fx({File("a/1"), File("b/2"), File("a/c/3")}, /*sort=*/false);
  const TFolderTree tree = BuildFolderTree("z.zip", fx.Entries());
  ASSERT_EQ(tree.Node(kRootNode).Children.size(), 3u);
  // The children are "a", "b" and a second "a", in that order, and the target "c" lies under the
  // second "a".
  const int32_t secondA = tree.Node(kRootNode).Children[2];
  const int32_t target = Child(tree, secondA, "c");
  // The walk takes the first "a", finds no "c" below it, and stops there.
  EXPECT_EQ(ReselectNode(tree, RememberNodePath(tree, target)), tree.Node(kRootNode).Children[0]);
}

TEST(TreeNavigation, ActivatingRows) {
  const EntryFixture fx({Dir("docs"), File("docs/b.txt"), File("docs/img/c.png"), File("Docs2/x"), File("top.txt")});
  const TFolderTree tree = BuildFolderTree("x.zip", fx.Entries());
  const int32_t docs = Child(tree, kRootNode, "docs");
  const int32_t img = Child(tree, docs, "img");
  // The root list has no ".." row, while the list of docs starts with one.
  const TFolderList root = FillFolderList(fx.Entries(), tree, kRootNode);
  const TFolderList inDocs = FillFolderList(fx.Entries(), tree, docs);
  // root rows: Docs2 (implicit), docs (directory entry), top.txt; docs rows: .., b.txt, img
  ASSERT_EQ(root.RowCount(), 3u);
  ASSERT_EQ(inDocs.RowCount(), 3u);

  using TKind = TRowActivation::TKind;
  struct Case {
    const char* name;
    const TFolderList* list;
    int32_t selectedNode;
    std::optional<std::size_t> row;
    TKind kind;
    int32_t node;
    int32_t entry;
  };
  // The parent row goes up only when a selected node exists and is not the root. A folder row
  // needs a child of that name under the selected node, and img has no "docs".
  const Case cases[] = {
      {"directory entry enters its node", &root, kRootNode, 1, TKind::SelectNode, docs, kNoEntry},
      {"implicit folder enters its node", &root, kRootNode, 0, TKind::SelectNode, Child(tree, kRootNode, "Docs2"), kNoEntry},
      {"file opens its entry", &root, kRootNode, 2, TKind::OpenEntry, kNoNode, fx.IndexOf("top.txt")},
      {"parent row goes up", &inDocs, docs, 0, TKind::SelectNode, kRootNode, kNoEntry},
      {"folder inside a folder", &inDocs, docs, 2, TKind::SelectNode, img, kNoEntry},
      {"no row selected", &inDocs, docs, std::nullopt, TKind::Nothing, kNoNode, kNoEntry},
      {"parent row without a selected node", &inDocs, kNoNode, 0, TKind::Nothing, kNoNode, kNoEntry},
      {"parent row at the root", &inDocs, kRootNode, 0, TKind::Nothing, kNoNode, kNoEntry},
      {"folder row but the tree shows another folder", &root, img, 1, TKind::Nothing, kNoNode, kNoEntry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is optional, and no row gives Nothing.
    const TRowActivation activation = ActivateRow(tree, c.selectedNode, *c.list, c.row);
    EXPECT_EQ(activation.Kind, c.kind);
    EXPECT_EQ(activation.Node, c.node);
    EXPECT_EQ(activation.Entry, c.entry);
  }
}

TEST(TreeNavigation, EnteringAFolderMatchesCaseSensitively) {
  const EntryFixture fx({File("A/x"), File("a/y")});
  const TFolderTree tree = BuildFolderTree("x.zip", fx.Entries());
  const TFolderList root = FillFolderList(fx.Entries(), tree, kRootNode);
  // The list shows "A" and "a" as one row, while the tree keeps two nodes for them.
  ASSERT_EQ(root.RowCount(), 1u);  // one row "A" for both folders
  const TRowActivation activation = ActivateRow(tree, kRootNode, root, 0);
  EXPECT_EQ(activation.Node, tree.Node(kRootNode).Children[0]);
  EXPECT_EQ(tree.Node(activation.Node).Text, "A");
  // The exact text finds the second child. An unknown name, or a lookup under kNoNode, gives
  // kNoNode.
  EXPECT_EQ(FindChildByText(tree, kRootNode, "a"), tree.Node(kRootNode).Children[1]);
  EXPECT_EQ(FindChildByText(tree, kRootNode, "b"), kNoNode);
  EXPECT_EQ(FindChildByText(tree, kNoNode, "A"), kNoNode);
}

}  // namespace
}  // namespace velmor::browser
