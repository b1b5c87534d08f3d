/*
 * Builds the folder tree of an archive from its sorted entry list in one pass, and answers
 * folder-path queries on it. BuildFolderTree adds each non-directory entry to the totals, takes
 * the folder that entry makes the tree show, and walks down from the root one path component at a
 * time. At each level it reuses the current node's last child when the texts match and adds a new
 * node otherwise. Because only the previous folder and the last child are checked, each folder
 * becomes exactly one node only when the entries of a folder are adjacent. NodePath follows Parent
 * links upward and reverses them.
 */
#include "app/browser/folder_tree.h"

#include "app/browser/cell_text.h"

namespace velmor::browser {
namespace {

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder that an entry makes the tree show: a directory entry stands for itself. An
// absolute path (kept so that extraction refuses it) shows below the root, as in the list.
std::string_view TreeFolderOf(const engine::TJclCompressionItem& item) {
  std::string_view path = item.PackedName;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (item.Directory()) {
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return path;
  }
  return FolderPartOf(path);
}

}  // namespace

TFolderTree::TFolderTree(std::string rootText) {
  FNodes.push_back(TFolderNode{std::move(rootText), kNoNode, {}});
}

std::string TFolderTree::NodePath(int32_t node) const {
  std::vector<const std::string*> texts;
  // Collects texts from the node up to the root, leaving the root's text out; an invalid index
  // ends the walk. For img under docs, texts holds img then docs, and reversing gives "docs/img/".
  for (int32_t n = node; IsValid(n) && n != kRootNode; n = Node(n).Parent) texts.push_back(&Node(n).Text);
  std::string path;
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
    path += **it;
    path += '/';
  }
  return path;
}

int32_t TFolderTree::AddChild(int32_t parent, std::string_view text) {
  // The index is taken before push_back, so it is the new node's position; nodes refer to each
  // other only by index, so reallocating FNodes breaks no link.
  const auto index = static_cast<int32_t>(FNodes.size());
  FNodes.push_back(TFolderNode{std::string(text), parent, {}});
  FNodes[static_cast<std::size_t>(parent)].Children.push_back(index);
  return index;
}

TFolderTree BuildFolderTree(std::string_view archivePath, EntryList entries) {
  TFolderTree tree{std::string(FileNameOf(archivePath))};
  TArchiveTotals& totals = tree.FTotals;
  std::string_view previousFolder;

  for (const engine::TJclCompressionItem* item : entries) {
    if (!item->Directory()) {
      ++totals.FFileCount;
      // Sizes are 64-bit signed; the sum wraps instead of overflowing on absurd values.
      totals.FTotalSize = static_cast<int64_t>(static_cast<uint64_t>(totals.FTotalSize) + item->FileSize);
    }
    const std::string_view folder = TreeFolderOf(*item);
    // An empty folder means the entry sits at the root and adds no node. A folder equal to the
    // previous one skips the whole walk, since its nodes already exist.
    if (folder.empty() || folder == previousFolder) continue;

    int32_t current = kRootNode;
    std::size_t start = 0;
    while (true) {
      // For "docs/img", the first pass gives "docs" and the second "img". In "a//b" the middle
      // component is empty and becomes a node with empty text.
      const std::size_t slash = folder.find('/', start);
      const std::string_view component =
          folder.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
      const std::vector<int32_t>& children = tree.Node(current).Children;
      if (!children.empty() && tree.Node(children.back()).Text == component) {
        current = children.back();
      } else {
        current = tree.AddChild(current, component);
        ++totals.FFolderCount;
      }
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
    previousFolder = folder;
  }
  return tree;
}

}  // namespace velmor::browser
