// The session's writing side: it hands every write to its ArchiveWriter and keeps the
// outcome where the window and the command line read it.
#include "app/session/zip_dm_unit.h"

namespace velmor::app {

void Tzip_dm::TakeWriteOutcome() {
  FOperationResult = writer_.Result();
  FLastError = writer_.LastError();
}

void Tzip_dm::NewCreateArchive(const std::string& FileName, const std::vector<std::string>& AddFiles,
                               int CompressionLevel, const std::string& APassword, int64_t VolumeSize) {
  const std::string previous = FArchive ? GetArchiveName() : std::string();
  writer_.Create(FileName, AddFiles, CompressionLevel, APassword, VolumeSize);
  TakeWriteOutcome();
  // When nothing was written, the archive shown before opens again.
  if (!FArchive && !previous.empty()) OpenArchive(previous, false);
}

void Tzip_dm::AddArchive(const std::string& BasePath, const std::vector<std::string>& AddFiles) {
  writer_.Add(BasePath, AddFiles);
  TakeWriteOutcome();
}

void Tzip_dm::DeleteSelected() {
  writer_.DeleteSelected();
  TakeWriteOutcome();
}

void Tzip_dm::ArchiveCompress() {
  writer_.Compress();
  TakeWriteOutcome();
}

}  // namespace velmor::app
