/*
 * Turns an entry's outcome into its translated report text and keeps rows as parallel index and
 * outcome vectors.
 */
#include "app/session/report_rows.h"

#include "app/settings/translation.h"

namespace velmor::app {

using OS = engine::TJclCompressionOperationSuccess;

std::string OutcomeText(OS s) {
  if (s == OS::osOK) return _T("성공");
  if (s == OS::osSkip) return _T("없음");
  if (s == OS::osWrongPassword) return _T("실패 (암호 오류)");
  if (s == OS::osDiskFull) return _T("실패 (디스크 공간 부족)");
  if (s == OS::osLinkTargetMissing) return _T("실패 (링크 대상 없음)");
  if (s == OS::osMemoryLimit) return _T("실패 (Velmor가 허용하는 것보다 많은 메모리 필요)");
  // Any other failure reads plainly; a non-failure outcome not listed above gives empty text.
  if (engine::IsFailure(s)) return _T("실패");
  return {};
}

void TEntryRows::Reserve(size_t rows) {
  entries_.reserve(rows);
  outcomes_.reserve(rows);
}

void TEntryRows::Add(uint32_t index, OS outcome) {
  entries_.push_back(index);
  outcomes_.push_back(outcome);
}

TReportRow TEntryRows::Row(size_t i) const {
  const OS outcome = outcomes_[i];
  // A row with no outcome reads "취소" here, where OutcomeText would give empty text.
  return {pathOf_(entries_[i], outcome), outcome == OS::osNoOperation ? _T("취소") : OutcomeText(outcome), outcome};
}

}  // namespace velmor::app
