/*
 * Builds the translated label and value lines of the properties window. ArchiveProperties works
 * over the session's sorted entries. File and folder counts and the unpacked total come from a
 * folder tree built from those entries, while the packed size and the encrypted count are summed
 * here, and format-wide facts come from the engine's archive info. EntryProperties describes one
 * entry of that sorted list and maps it back to the engine's item index to get its method.
 * FileTimeText turns the engine's FILETIME stamps into local date text.
 */
#include "app/session/archive_properties.h"

#include <ctime>
#include <filesystem>

#include "app/browser/cell_text.h"
#include "app/browser/folder_tree.h"
#include "app/session/zip_dm_unit.h"
#include "engine/compression_archive.h"

namespace velmor::app {

namespace {

std::string YesNo(bool value) { return value ? _T("예") : _T("아니요"); }

std::string Bytes(uint64_t bytes) {
  return browser::FormatThousands(static_cast<int64_t>(bytes)) + " " + _T("바이트");
}

std::string Unknown(const std::string& text) { return text.empty() ? _T("알 수 없음") : text; }

// The folder of an entry path: "a/b/c" gives "a/b", "/c" keeps "/", and a bare "c" gives "/", the
// root.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("/") : path.substr(0, slash + (slash == 0 ? 1 : 0));
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string FileTimeText(uint64_t fileTime) {
  constexpr uint64_t kUnixEpoch = 116444736000000000ULL;  // 1970-01-01 in FILETIME units
  // FILETIME counts 100-nanosecond ticks since 1601, so 0 and anything before 1970 give empty
  // text, and Unknown shows instead.
  if (fileTime == 0 || fileTime < kUnixEpoch) return {};
  // For example, kUnixEpoch + 25,000,000 is 2.5 s, which truncates to 2 s after the epoch.
  const auto seconds = static_cast<std::time_t>((fileTime - kUnixEpoch) / 10000000ULL);
  std::tm local{};
  // The reentrant form fills local instead of a shared buffer, and a failed conversion gives empty
  // text.
  if (!localtime_r(&seconds, &local)) return {};
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return {};
  return text;
}

std::vector<TPropertyLine> ArchiveProperties(Tzip_dm& session) {
  engine::TJclCompressionArchive* archive = session.Archive();
  if (!archive) return {};
  const std::string name = session.ArchiveName();
  const auto entries = session.SortedItems();
  const browser::TArchiveTotals totals = browser::BuildFolderTree(name, entries).Totals();
  uint64_t packed = 0;
  int encrypted = 0;
  // Folder entries are skipped, so the packed size and the encrypted count cover files only,
  // matching the file count they are shown against.
  for (const engine::TJclCompressionItem* item : entries) {
    if (item->Directory()) continue;
    packed += item->PackedSize;
    if (item->Encrypted) ++encrypted;
  }
  const engine::ArchiveInfo info = archive->ReadArchiveInfo();

  std::vector<TPropertyLine> lines;
  lines.push_back({_T("이름"), std::filesystem::path(name).filename().string()});
  lines.push_back({_T("위치"), std::filesystem::path(name).parent_path().string()});
  lines.push_back({_T("형식"), archive->ArchiveName()});
  lines.push_back({_T("압축파일 크기"), Bytes(archive->ArchiveBytes())});
  if (archive->VolumeCount() > 1) lines.push_back({_T("볼륨 수"), std::to_string(archive->VolumeCount())});
  lines.push_back({_T("원본크기"), Bytes(static_cast<uint64_t>(totals.FTotalSize))});
  lines.push_back({_T("압축크기"), Bytes(packed)});
  lines.push_back({_T("압축률"), browser::RatioText(totals.FTotalSize, static_cast<int64_t>(packed))});
  lines.push_back({_T("파일 수"), std::to_string(totals.FFileCount)});
  lines.push_back({_T("폴더 수"), std::to_string(totals.FFolderCount)});
  // For example, three encrypted files out of ten read "예 (3 / 10)".
  lines.push_back({_T("암호화"), encrypted == 0 ? YesNo(false)
                                               : YesNo(true) + " (" + std::to_string(encrypted) + " / " +
                                                     std::to_string(totals.FFileCount) + ")"});
  // Formats that have no solid mode (ZIP, TAR) say nothing of it; neither does the window.
  if (info.solid) lines.push_back({_T("솔리드"), YesNo(*info.solid)});
  lines.push_back({_T("압축 방식"), Unknown(info.method)});
  lines.push_back({_T("주석"), info.comment});
  return lines;
}

std::vector<TPropertyLine> EntryProperties(Tzip_dm& session, int32_t entry) {
  engine::TJclCompressionArchive* archive = session.Archive();
  // The entry is looked up only while an archive is open, and a null item gives no lines.
  const engine::TJclCompressionItem* item = archive ? session.Items(entry) : nullptr;
  if (!item) return {};
  const std::string path = item->PackedName.str();
  const bool directory = item->Directory();
  std::vector<TPropertyLine> lines;
  lines.push_back({_T("이름"), NameOf(path)});
  lines.push_back({_T("위치"), FolderOf(path)});
  // Directory is tested first, so an entry that is both a folder and a link shows as a folder.
  lines.push_back({_T("종류"), directory ? _T("폴더 항목") : item->IsSymLink ? _T("링크") : _T("파일")});
  if (item->IsSymLink) lines.push_back({_T("링크 대상"), item->SymLink()});
  if (!directory) {
    lines.push_back({_T("원본크기"), Bytes(item->FileSize)});
    lines.push_back({_T("압축크기"), Bytes(item->PackedSize)});
    lines.push_back({_T("압축률"), browser::RatioText(static_cast<int64_t>(item->FileSize),
                                                       static_cast<int64_t>(item->PackedSize))});
  }
  lines.push_back({_T("수정한 날짜"), Unknown(FileTimeText(item->LastWriteTime))});
  if (!directory) {
    lines.push_back({_T("CRC"), Unknown(browser::CrcText(item->HasCRC, item->CRC))});
    lines.push_back({_T("암호화"), YesNo(item->Encrypted)});
    // The engine's position of the entry: the sorted list points into the archive's items.
    const auto position = static_cast<std::size_t>(item - &archive->Items(0));
    lines.push_back({_T("압축 방식"), Unknown(archive->ItemMethod(position))});
  }
  return lines;
}

}  // namespace velmor::app
