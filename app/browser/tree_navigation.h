#pragma once
// Moving through the folder tree from the list: entering a folder row, going up with "..",
// and finding the same folder again after the archive was reloaded.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/browser/folder_list.h"
#include "app/browser/folder_tree.h"

namespace velmor::browser {

// The first child of node whose text equals text (case-sensitive), or kNoNode. kNoNode when
// node itself is kNoNode.
int32_t FindChildByText(const TFolderTree& tree, int32_t node, std::string_view text);

// What a double-click (or Enter) on the list's first selected row does.
struct TRowActivation {
  enum class TKind : uint8_t {
    Nothing,     // no row, no selected node, or no such folder
    SelectNode,  // select Node in the tree (which refills the list)
    OpenEntry,   // extract Entry and open it with its program
  };
  TKind Kind = TKind::Nothing;
  int32_t Node = kNoNode;
  int32_t Entry = kNoEntry;
};

// ".." goes to the selected node's parent; a folder row (implicit or a directory entry) enters
// the selected node's first child with the row's caption; a file row opens its entry.
// selectedNode is the tree's selected node or kNoNode; row the first selected row, if any.
TRowActivation ActivateRow(const TFolderTree& tree, int32_t selectedNode, const TFolderList& list,
                           std::optional<std::size_t> row);

// The texts of node and all its ancestors, root first, to find the folder again after a
// reload. Empty for kNoNode.
std::vector<std::string> RememberNodePath(const TFolderTree& tree, int32_t node);

// The node to select after a reload: when the first remembered text equals the root's, walk
// down by first child with each following text (case-sensitive) while one exists; the root
// otherwise. So a vanished folder gives its deepest surviving ancestor.
int32_t ReselectNode(const TFolderTree& tree, std::span<const std::string> remembered);

}  // namespace velmor::browser
