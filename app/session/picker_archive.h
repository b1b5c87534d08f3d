#pragma once
// An archive that the file picker browses into like a folder. It is opened beside the
// session's own archive, which it never touches, with the formats its name suggests; no
// password is asked for while browsing (an archive whose names are encrypted does not open).
// Chosen entries are extracted through the engine's ordinary extraction, which refuses paths
// that would leave the destination and stops at the output guard.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/compression_archive.h"

namespace velmor::app {

class TPickerArchive {
 public:
  // Lists the archive; null when no format its name suggests can list it. Nothing escapes.
  static std::unique_ptr<TPickerArchive> Open(const std::string& fileName, const engine::NameDecoding& names);
  ~TPickerArchive();

  const std::string& FileName() const { return fileName_; }
  // The entries sorted by path as the main list sorts them (UTF-16 code-unit order).
  std::span<const engine::TJclCompressionItem* const> Entries() const { return sorted_; }

  // Extracts, keeping their paths, the entries whose path (less a leading "/") is one of paths
  // or lies below one of them (a chosen folder brings everything in it) into folder. False
  // when nothing matched, or an entry failed, or the extraction was stopped; nothing escapes.
  bool Extract(const std::vector<std::string>& paths, const std::filesystem::path& folder);

 private:
  TPickerArchive() = default;

  std::string fileName_;
  std::unique_ptr<engine::TJclCompressionArchive> archive_;
  std::vector<const engine::TJclCompressionItem*> sorted_;
};

}  // namespace velmor::app
