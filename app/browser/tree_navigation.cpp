/*
 * Maps list rows and remembered paths onto folder-tree nodes by exact text comparison. ActivateRow
 * and ReselectNode both step from a node to a child through FindChildByText. RememberNodePath and
 * ReselectNode form a pair around a reload.
 */
#include "app/browser/tree_navigation.h"

#include <algorithm>

namespace velmor::browser {

int32_t FindChildByText(const TFolderTree& tree, int32_t node, std::string_view text) {
  if (!tree.IsValid(node)) return kNoNode;
  // A linear scan; of two children with the same text, the earlier one always wins.
  for (const int32_t child : tree.Node(node).Children) {
    if (tree.Node(child).Text == text) return child;
  }
  return kNoNode;
}

TRowActivation ActivateRow(const TFolderTree& tree, int32_t selectedNode, const TFolderList& list,
                           std::optional<std::size_t> row) {
  using TKind = TRowActivation::TKind;
  if (!row) return {};
  const TListRow& r = list.Row(*row);
  // The parent row is recognised by its caption, as the list shows it.
  if (list.CaptionOf(r) == "..") {
    if (!tree.IsValid(selectedNode)) return {};
    const int32_t parent = tree.Node(selectedNode).Parent;
    // The root has no parent, so ".." there does nothing.
    return parent == kNoNode ? TRowActivation{} : TRowActivation{TKind::SelectNode, parent, kNoEntry};
  }
  // Implicit folders have no entry and directory entries are folders, so both are entered by
  // caption; an invalid selectedNode gives Nothing through FindChildByText.
  if (r.Data == kNoEntry || r.Kind == TRowKind::DirectoryEntry) {
    const int32_t child = FindChildByText(tree, selectedNode, list.CaptionOf(r));
    return child == kNoNode ? TRowActivation{} : TRowActivation{TKind::SelectNode, child, kNoEntry};
  }
  return {TKind::OpenEntry, kNoNode, r.Data};
}

std::vector<std::string> RememberNodePath(const TFolderTree& tree, int32_t node) {
  std::vector<std::string> texts;
  // Walks up until the parent is not a valid node, then reverses; node "b" under "a" under root
  // "R" gives {"R", "a", "b"}.
  for (int32_t n = node; tree.IsValid(n); n = tree.Node(n).Parent) texts.push_back(tree.Node(n).Text);
  std::reverse(texts.begin(), texts.end());
  return texts;
}

int32_t ReselectNode(const TFolderTree& tree, std::span<const std::string> remembered) {
  int32_t current = kRootNode;
  // An empty path or a different root name falls back to the root.
  if (remembered.empty() || remembered.front() != tree.Node(kRootNode).Text) return current;
  for (const std::string& text : remembered.subspan(1)) {
    const int32_t child = FindChildByText(tree, current, text);
    if (child == kNoNode) break;
    current = child;
  }
  return current;
}

}  // namespace velmor::browser
