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

  for (const TJclCompressionItem* item : SortedItems()) {
    if (item->Directory()) continue;
    OS outcome = item->OperationSuccess;
    // Not reached (stopped, or the password was declined): it was not tested.
    if (outcome == OS::osNoOperation) outcome = OS::osSkip;
    report.rows.push_back({item->PackedName.str(), OutcomeText(outcome), outcome});
    if (outcome == OS::osOK) ++report.succeeded;
    if (engine::IsFailure(outcome)) ++report.failed;
  }
  report.total = static_cast<int>(report.rows.size());
  report.notice = ExtractionNotice(archive);
  report.summary = _T("결과") + " : " + _T("전체") + " " + std::to_string(report.total) + " (" + _T("성공") + " " +
                   std::to_string(report.succeeded) + " / " + _T("실패") + " " + std::to_string(report.failed) + ")";
  return report;
}

}  // namespace velmor::app
