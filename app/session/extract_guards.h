#pragma once
// The checks an extraction makes before it writes anything, and the texts of its questions and
// notices: enough free space for what the archive declares, and an output far larger than the
// archive (1,000 times its size beyond 1 GiB, see engine::OutputLimit) asks first.
#include <cstdint>
#include <string>

#include "engine/compression_archive.h"

namespace velmor::app {

class TSessionUI;

// What the chosen entries (all, or the selected ones) declare they will write.
struct DeclaredOutput {
  uint64_t bytes = 0;        // the sum of the declared sizes of the files
  bool someUnknown = false;  // an entry's size is not known before it is written
};
DeclaredOutput DeclaredOutputOf(const engine::TJclCompressionArchive& archive, bool selectAll);

// "1.5 GiB", "320 KiB", "12 bytes".
std::string ByteSizeText(uint64_t bytes);

// The translated questions asked before going on.
std::string FreeSpaceQuestion(uint64_t needed, uint64_t available);
std::string OutputLimitQuestion(uint64_t written, uint64_t archiveBytes);

// The translated notice for a damaged archive (empty when it is not damaged).
std::string DamageNotice(const engine::ArchiveDamage& damage);
// The translated notice for an extraction stopped by the output guard.
std::string OutputLimitStopNotice();


// Before an extraction writes anything: asks whether to go on when the declared output does
// not fit in the destination's free space, or passes the archive's output guard (which then
// counts as accepted for this extraction). False when refused (or nobody could be asked).
bool ConfirmExtraction(TSessionUI& ui, engine::TJclCompressionArchive& archive, const std::string& destination,
                       bool selectAll);

// The notice of the report after an extraction or test: damage, and a stop by the guard.
std::string ExtractionNotice(const engine::TJclCompressionArchive& archive);

}  // namespace velmor::app
