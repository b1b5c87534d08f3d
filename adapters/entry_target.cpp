#include "adapters/entry_target.h"

#include "common/safe_path.h"
#include "engine/compression_archive.h"
#include "engine/entry_target_path.h"

namespace velmor::adapters {

using engine::TJclCompressionOperationSuccess;
using OS = TJclCompressionOperationSuccess;
namespace fs = std::filesystem;

bool SomethingAt(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

namespace {

// The duplicate question through the archive's OnExtract event, on the calling thread.
class ArchiveQuestion final : public engine::TargetQuestion {
 public:
  ArchiveQuestion(engine::TJclCompressionArchive& archive, uint32_t index)
      : archive_(archive), index_(index) {}
  void Ask(std::string& fileName, engine::ComPtr<engine::ISequentialOutStream>& stream) override {
    if (archive_.OnExtract) archive_.OnExtract(index_, fileName, stream);
  }
  OS Decided() const override { return archive_.Items(index_).OperationSuccess; }
  bool Cancelled() const override { return archive_.CancelCurrentOperation; }

 private:
  engine::TJclCompressionArchive& archive_;
  uint32_t index_;
};

}  // namespace

ExtractionTargets::ExtractionTargets(engine::TJclCompressionArchive& archive)
    : archive_(archive), planner_(engine::ExtractionRoot(archive.DestinationDir), archive.AutoCreateSubDir) {}

EntryTarget ExtractionTargets::Decide(uint32_t index, std::string_view storedName) {
  engine::TJclCompressionItem& item = archive_.Items(index);
  std::string ownRelative;
  if (common::SplitEntryPath(storedName, &ownRelative) == common::PathVerdict::Empty) {
    item.OperationSuccess = OS::osUnsafePath;
    return {};
  }

  const std::string stored = item.PackedName.empty() ? archive_.GetNestedArchiveName(item) : item.PackedName.str();
  ArchiveQuestion question(archive_, index);
  const engine::EntryPlan plan = planner_.Plan({.stored = stored, .isFolder = item.Directory()}, question);
  switch (plan.action) {
    case engine::PlanAction::Cancel: return {TargetAction::Cancel, {}};
    case engine::PlanAction::Replace:
      if (archive_.CancelCurrentOperation) return {TargetAction::Cancel, {}};
      // The handler wants the data in a stream of its own; a decoder that writes its own files
      // cannot give it, so nothing is written for the entry.
      if (item.OperationSuccess == OS::osNoOperation) item.OperationSuccess = OS::osSkip;
      return {};
    case engine::PlanAction::Skip:
      if (plan.outcome != OS::osNoOperation) item.OperationSuccess = plan.outcome;
      return {};
    case engine::PlanAction::Write: break;
  }

  // The decoder writes on its own, so what the engine's callback checks while writing is
  // checked here: no link on the way, and no folder where a file should go.
  const fs::path& target = plan.target;
  if (common::CheckNoSymlinkOnTheWay(Root(), target) != common::PathVerdict::Ok) {
    item.OperationSuccess = OS::osUnsafePath;
    return {};
  }
  if (item.Directory()) {
    if (!KeepPaths()) {
      // Without the stored folders a folder entry makes nothing.
      item.OperationSuccess = OS::osOK;
      return {};
    }
    return {TargetAction::Write, target};
  }
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(target, ec))) {
    item.OperationSuccess = OS::osWriteError;  // a folder stands where the file should go
    return {};
  }
  return {TargetAction::Write, target};
}

bool DecoderReport::Note(engine::HRESULT hr) {
  // A cancel, or a failure in the callback (a handler threw): either way the decoder stops.
  if (hr < 0) cancelled_ = true;
  return !cancelled_;
}

bool DecoderReport::Total(uint64_t total) { return Note(callback_ ? callback_->SetTotal(total) : engine::S_OK); }

bool DecoderReport::Completed(uint64_t done) {
  return Note(callback_ ? callback_->SetCompleted(&done) : engine::S_OK);
}

bool DecoderReport::Start(uint32_t index) {
  if (!callback_) return !cancelled_;
  engine::ISequentialOutStream* stream = nullptr;
  const engine::HRESULT hr = callback_->GetStream(index, &stream, engine::kSkip);
  if (stream) stream->Release();
  return Note(hr);
}

bool DecoderReport::Finish(int32_t operationResult) {
  return Note(callback_ ? callback_->SetOperationResult(operationResult) : engine::S_OK);
}

}  // namespace velmor::adapters
