/*
 * Rebuilds where an extraction puts an entry by running the same ExtractPlanner resolution the
 * extraction ran, so a later caller gets the same path the extraction chose.
 */
#include "engine/entry_target_path.h"

#include "engine/extract_planner.h"
#include "engine/compression_archive.h"

namespace velmor::engine {

std::filesystem::path ExtractionRoot(const std::string& destination) {
  std::error_code ec;
  std::filesystem::path root =
      std::filesystem::absolute(destination.empty() ? std::filesystem::path(".") : std::filesystem::path(destination),
                                ec)
          .lexically_normal();
  // "/tmp/out/" stays "/tmp/out/" after normalizing, with an empty filename, so it becomes
  // "/tmp/out"; "/" itself is kept because it equals its root path.
  if (!root.has_filename() && root.has_parent_path() && root != root.root_path()) root = root.parent_path();
  return root.empty() ? std::filesystem::path(".") : root;
}

bool EntryTargetPath(const std::filesystem::path& root, bool keepPaths, std::string stored, std::string* path) {
  // The same rule the extraction's planner applies before any question is asked.
  std::filesystem::path target;
  // On refusal Resolve has already written the refused text into *path, which is why a false
  // return still leaves it set.
  if (ExtractPlanner(root, keepPaths).Resolve(stored, &target, path)) {
    *path = target.string();
    return true;
  }
  return false;
}

bool EntryTargetPath(const TJclCompressionArchive& archive, size_t index, const std::filesystem::path& root,
                     bool keepPaths, std::string* path) {
  const TJclCompressionItem& item = archive.Items(index);
  return EntryTargetPath(root, keepPaths,
                         item.PackedName.empty() ? archive.GetNestedArchiveName(item) : item.PackedName.str(), path);
}

}  // namespace velmor::engine
