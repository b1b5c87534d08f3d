#pragma once
// Where an entry goes when a decoder library writes the file itself: the engine's planner
// (extract_planner.h) decides, as for 7z.so's formats, with the archive object's OnExtract
// event (the session's duplicate policy) as the question; then, since the decoder writes on
// its own, no symbolic link may lie on the way and no folder stand where a file goes.
// Refusals and skips are recorded on the entry as its outcome.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "engine/extract_planner.h"
#include "engine/sevenzip_interfaces.h"

namespace velmor::engine {
class TJclCompressionArchive;
}

namespace velmor::adapters {

enum class TargetAction {
  Write,   // the decoder writes the entry to path
  Skip,    // nothing is written; the outcome (skip, refused, or done) is on the entry
  Cancel,  // the person stopped the extraction at this entry
};

struct EntryTarget {
  TargetAction action = TargetAction::Skip;
  std::filesystem::path path;
};

class ExtractionTargets {
 public:
  // Reads the destination and the keep-paths flag of the archive's running extraction.
  explicit ExtractionTargets(engine::TJclCompressionArchive& archive);

  // Decides entry `index` (engine order).
  // storedName is the entry's name as the decoder reported it: these formats always store
  // a name, so one with nothing left (empty, ".") is refused as unsafe, never given the
  // archive's own name as a nameless stream of a compressed file is.
  EntryTarget Decide(uint32_t index, std::string_view storedName);

  // The destination folder, absolute, without a trailing separator.
  const std::filesystem::path& Root() const { return planner_.Destination(); }
  bool KeepPaths() const { return planner_.KeepPaths(); }

 private:
  engine::TJclCompressionArchive& archive_;
  engine::ExtractPlanner planner_;
};

// The engine's extract callback, told about entries that a decoder handles on its own: which
// entry is current, how it ended, and the progress. Every call answers false once the
// operation was cancelled or the callback failed.
class DecoderReport {
 public:
  explicit DecoderReport(engine::IArchiveExtractCallback* callback) : callback_(callback) {}

  bool Total(uint64_t total);
  bool Completed(uint64_t done);
  // Makes the entry the current one (nothing is written through the callback).
  bool Start(uint32_t index);
  // The result of the current entry, in 7-Zip's numbering (kOK, kDataError, ...). An outcome
  // already on the entry (skip, refused path, write error) is kept.
  bool Finish(int32_t operationResult);
  bool Cancelled() const { return cancelled_; }

 private:
  bool Note(engine::HRESULT hr);
  engine::IArchiveExtractCallback* callback_;
  bool cancelled_ = false;
};

// True when a file or folder (or a link) stands at path.
bool SomethingAt(const std::filesystem::path& path);

}  // namespace velmor::adapters
