#include "app/session/extracted_paths.h"

#include "engine/compression_archive.h"
#include "engine/entry_target_path.h"

namespace velmor::app {

void TExtractedPaths::Begin(const std::string& destination, bool keepPaths) {
  root_ = engine::ExtractionRoot(destination);
  keepPaths_ = keepPaths;
  active_ = true;
  renamed_.clear();
}

void TExtractedPaths::Clear() {
  root_.clear();
  keepPaths_ = true;
  active_ = false;
  renamed_.clear();
}

void TExtractedPaths::ForgetArchive() {
  Clear();
  unnamed_.reset();
}

void TExtractedPaths::NoteRenamed(uint32_t index, const std::string& path) {
  renamed_[index] = std::filesystem::path(path).filename().string();
}

std::string TExtractedPaths::PathOf(const engine::TJclCompressionArchive& archive, uint32_t index) const {
  if (!active_ || index >= archive.ItemCount()) return {};
  const engine::TJclCompressionItem& item = archive.Items(index);
  if (item.Directory() && !keepPaths_) return root_.string() + "/";
  // An entry stored without a name that was refused (the decoders' formats always store a
  // name) is named by the destination alone, not by the name the list shows for it.
  if ((item.PackedName.empty() || unnamed_ == index) &&
      item.OperationSuccess == engine::TJclCompressionOperationSuccess::osUnsafePath) {
    return root_.string() + "/";
  }
  std::string path;
  const bool inside = engine::EntryTargetPath(archive, index, root_, keepPaths_, &path);
  if (inside) {
    if (const auto renamed = renamed_.find(index); renamed != renamed_.end()) {
      path = (std::filesystem::path(path).parent_path() / renamed->second).string();
    }
  }
  return path;
}

}  // namespace velmor::app
