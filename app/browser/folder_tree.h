#pragma once
// The folder tree of the shown archive, derived from the entries' paths in one pass.
// Nodes live in one vector and refer to each other by index; node 0 is the root, whose text
// is the archive's file name. No node exists per file: only folders are nodes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/browser/entry_list.h"

namespace velmor::browser {

inline constexpr int32_t kRootNode = 0;
inline constexpr int32_t kNoNode = -1;

struct TFolderNode {
  std::string Text;               // one path component; the archive's file name for the root
  int32_t Parent = kNoNode;       // kNoNode for the root
  std::vector<int32_t> Children;  // in the order they were added
};

// Totals of the shown archive, reset together at every load.
struct TArchiveTotals {
  int64_t FTotalSize = 0;    // uncompressed sizes of all non-directory entries
  int32_t FFileCount = 0;    // non-directory entries
  int32_t FFolderCount = 0;  // folder nodes below the root
};

class TFolderTree {
 public:
  // A tree with just a root of the given text.
  explicit TFolderTree(std::string rootText = {});

  std::size_t NodeCount() const { return FNodes.size(); }
  // node must be a valid index (0 <= node < NodeCount()).
  const TFolderNode& Node(int32_t node) const { return FNodes[static_cast<std::size_t>(node)]; }
  bool IsValid(int32_t node) const { return node >= 0 && static_cast<std::size_t>(node) < FNodes.size(); }

  // The folder path of a node: the texts from the first level below the root down to the
  // node, each followed by "/" ("docs/img/" for img under docs); empty for the root.
  std::string NodePath(int32_t node) const;

  const TArchiveTotals& Totals() const { return FTotals; }

  // Adds a child at the end of parent's children (parent must be a valid node) and returns
  // its index.
  int32_t AddChild(int32_t parent, std::string_view text);

 private:
  friend TFolderTree BuildFolderTree(std::string_view archivePath, EntryList entries);

  std::vector<TFolderNode> FNodes;
  TArchiveTotals FTotals;
};

// Builds the tree from the session's sorted entries in one pass. The root's text is the file
// name of archivePath without its folder. Each entry's folder path (a directory entry: its
// path less one trailing "/"; any other entry: the part before the last "/") is compared only
// with the previous one, and on a change each component only with the last child of the
// current node (case-sensitive), so that sorted input yields each folder once. Empty
// components stay as nodes with empty text.
TFolderTree BuildFolderTree(std::string_view archivePath, EntryList entries);

}  // namespace velmor::browser
