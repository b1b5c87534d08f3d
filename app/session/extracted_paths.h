#pragma once
// Where the session's last extraction put its entries, kept compact: the destination, whether
// stored folders were kept, and the file name of each entry written under another name than
// its own (the duplicate question's "rename"). Every other path is worked out again from the
// entry's stored name, so that an extraction of a million entries keeps no path per entry.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace velmor::engine {
class TJclCompressionArchive;
}

namespace velmor::app {

class TExtractedPaths {
 public:
  // A new extraction into destination; the renames of the one before are forgotten.
  void Begin(const std::string& destination, bool keepPaths);
  // No extraction to speak of (its entries were reset).
  void Clear();
  // A new archive: also forgets the unnamed entry.
  void ForgetArchive();
  // The archive stores entry `index` without a name; the session shows it under a name of its
  // own, which the extraction does not use when the format refuses a nameless entry.
  void NoteUnnamed(uint32_t index) { unnamed_ = index; }
  bool Active() const { return active_; }
  // Entry `index` was written to path, a name beside the one it would have had.
  void NoteRenamed(uint32_t index, const std::string& path);
  // The path on disk of entry `index` in the extraction; for an entry whose stored path was
  // refused, the text that names it (the destination and the stored path). A folder entry of
  // an extraction without folders is the destination itself.
  std::string PathOf(const engine::TJclCompressionArchive& archive, uint32_t index) const;

 private:
  std::filesystem::path root_;
  bool keepPaths_ = true;
  bool active_ = false;
  std::unordered_map<uint32_t, std::string> renamed_;  // index -> file name
  std::optional<uint32_t> unnamed_;
};

}  // namespace velmor::app
