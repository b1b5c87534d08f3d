#include "app/session/extract_guards.h"

#include <cstdio>

#include "app/session/session_ui.h"
#include "app/settings/translation.h"
#include "common/free_space.h"

namespace velmor::app {

DeclaredOutput DeclaredOutputOf(const engine::TJclCompressionArchive& archive, bool selectAll) {
  DeclaredOutput out;
  for (size_t i = 0; i < archive.ItemCount(); ++i) {
    const engine::TJclCompressionItem& item = archive.Items(i);
    // Folders and root entries write no file data of their own, so they add nothing to the sum.
    if ((!selectAll && !item.Selected) || item.Directory() || item.RootEntry) continue;
    if (!item.SizeKnown) {
      out.someUnknown = true;
      continue;
    }
    // Saturating add: with the sum at UINT64_MAX - 5 and a file of 10 bytes, the sum stays at
    // UINT64_MAX instead of wrapping.
    out.bytes = item.FileSize > UINT64_MAX - out.bytes ? UINT64_MAX : out.bytes + item.FileSize;
  }
  return out;
}

std::string ByteSizeText(uint64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  // Sizes under 1024 are shown exactly; larger ones start in KiB.
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // Divides by 1024 until the value drops below 1024 or the largest unit is reached; 1,572,864
  // bytes gives 1536 KiB, then 1.5 MiB.
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string FreeSpaceQuestion(uint64_t needed, uint64_t available) {
  return _T("풀 곳의 빈 공간이 모자랍니다.") + "\n" + _T("풀 크기") + ": " + ByteSizeText(needed) + ", " +
         _T("빈 공간") + ": " + ByteSizeText(available) + "\n" + _T("그래도 계속하시겠습니까?");
}

std::string OutputLimitQuestion(uint64_t written, uint64_t archiveBytes) {
  return _T("압축 파일 크기의 1,000배가 넘게 풀립니다 (1 GiB 이상): 압축 폭탄일 수 있습니다.") + "\n" +
         _T("압축 파일") + ": " + ByteSizeText(archiveBytes) + ", " + _T("풀 크기") + ": " + ByteSizeText(written) +
         "\n" + _T("그래도 계속하시겠습니까?");
}

std::string DamageNotice(const engine::ArchiveDamage& damage) {
  if (!damage.Any()) return {};
  std::string why;
  // Joins the damage kinds with ", ", for example "헤더 오류, 예기치 않은 끝".
  auto add = [&why](const std::string& part) { why += (why.empty() ? "" : ", ") + part; };
  if (damage.headersError) add(_T("헤더 오류"));
  if (damage.unexpectedEnd) add(_T("예기치 않은 끝"));
  if (damage.dataAfterEnd) add(_T("끝 뒤에 데이터"));
  return _T("압축 파일이 손상되었습니다") + " (" + why + "); " + _T("빠진 항목이 있을 수 있습니다.");
}

std::string OutputLimitStopNotice() {
  return _T("압축 파일 크기보다 지나치게 많이 풀려서 중지했습니다.");
}


bool ConfirmExtraction(TSessionUI& ui, engine::TJclCompressionArchive& archive, const std::string& destination,
                       bool selectAll) {
  const DeclaredOutput declared = DeclaredOutputOf(archive, selectAll);
  // When the free space cannot be found (empty optional), no free-space question is asked.
  if (const auto available = common::FreeBytesAt(destination); available && declared.bytes > *available) {
    if (!ui.AskContinue(FreeSpaceQuestion(declared.bytes, *available))) return false;
  }
  if (archive.Limit.Passed(declared.bytes, archive.ArchiveBytes())) {
    if (!ui.AskContinue(OutputLimitQuestion(declared.bytes, archive.ArchiveBytes()))) return false;
    // Set only after the person agrees, so the guard does not stop this extraction for output it
    // already declared.
    archive.OutputLimitAccepted = true;
  }
  return true;
}

std::string ExtractionNotice(const engine::TJclCompressionArchive& archive) {
  std::string notice = DamageNotice(archive.Damage());
  // The newline is added only when a damage notice comes before the stop notice.
  if (archive.StoppedByOutputLimit) notice += (notice.empty() ? "" : "\n") + OutputLimitStopNotice();
  return notice;
}

}  // namespace velmor::app
