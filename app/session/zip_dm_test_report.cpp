// The session's test of the whole archive as the window runs it: with the progress window,
// and a report of every entry's outcome.

#include "app/session/extract_guards.h"
#include "app/session/zip_dm_unit.h"

namespace velmor::app {

using OS = engine::TJclCompressionOperationSuccess;

TExtractReport Tzip_dm::TestArchiveWithReport() {
  TExtractReport report;
  if (!FArchive) return report;
  TJclCompressionArchive& archive = *FArchive;

  std::unique_ptr<TProgressUI> progress = BeginArchiveProgress();
  const bool passed = TestArchive();
  EndArchiveProgress(std::move(progress), passed);

  // Each row names its entry by its path inside the archive, made when the row is shown.
  auto rows = std::make_shared<TEntryRows>(
      [&archive](uint32_t index, OS) { return archive.Items(index).PackedName.str(); });
  const TJclCompressionItem* first = archive.ItemCount() ? &archive.Items(0) : nullptr;
  for (const TJclCompressionItem* item : SortedItems()) {
    if (item->Directory()) continue;
    OS outcome = item->OperationSuccess;
    // Not reached (stopped, or the password was declined): it was not tested.
    if (outcome == OS::osNoOperation) outcome = OS::osSkip;
    rows->Add(static_cast<uint32_t>(item - first), outcome);
    if (outcome == OS::osOK) ++report.succeeded;
    if (engine::IsFailure(outcome)) ++report.failed;
  }
  report.total = static_cast<int>(rows->Count());
  // Nothing was written: the folder the report opens is the archive's own, with it selected;
  // the rows are entries inside the archive, not files of their own.
  report.selectFile = GetArchiveName();
  report.rowsOnDisk = false;
  report.rowSource = std::move(rows);
  report.notice = ExtractionNotice(archive);
  report.summary = _T("결과") + " : " + _T("전체") + " " + std::to_string(report.total) + " (" + _T("성공") + " " +
                   std::to_string(report.succeeded) + " / " + _T("실패") + " " + std::to_string(report.failed) + ")";
  return report;
}

}  // namespace velmor::app
