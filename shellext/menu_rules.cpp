/*
 * Decides, from the path strings and their on-disk type alone, which command set a selection gets,
 * what a chosen command writes to the hand-off list, how Velmor is started and what caption each
 * entry shows. IsArchiveSelection chooses between the extract and compress sets, and CanHandOff
 * must pass for every path before any command exists. HandOffLines and LaunchFor are consulted
 * together when a command runs; Caption, through CaptionId and FormatOne, when it is shown.
 * ProposedName feeds both the ZIP's hand-off line and its caption, so the shown name matches the
 * file made.
 */
#include "shellext/menu_rules.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "common/text_utf.h"

namespace velmor::shell {
namespace {

// The extensions of the archive formats Velmor reads: those of 7-Zip's format library that
// hold files (its pseudo-formats for executables, hashes, text encodings and raw partitions
// are left out, since nearly any such file would then count as an archive), and those of our
// own EGG/ALZ, ACE and LZX decoders. Upper case, without the dot. Office documents that are
// ZIPs (.docx, .xlsx) are listed as the format library lists them; the selection rule below
// keeps them out of the archive commands.
constexpr std::array kArchiveExtensions = {
    "7Z",     "001",   "A",     "AR",    "ACE",  "ALZ",  "APK",   "APPX", "ARJ",  "AVHDX", "BZ2",   "BZIP2",
    "CAB",    "CHI",   "CHM",   "CHQ",   "CHW",  "CPIO", "CRAMFS", "DEB", "DMG",  "DOCX", "EGG",   "EPUB",  "ESD",
    "GZ",     "GZIP",  "HFS",   "HFSX",  "IMG",  "IPA",  "ISO",  "JAR",   "LHA",  "LIB",  "LZH",  "LZMA",  "LZX",   "MSI",
    "MSM",    "MSP",   "NSIS",  "ODS",   "ODT",  "OVA",  "PKG",   "PPKG", "QCOW", "QCOW2", "QCOW2C", "R00",
    "RAR",    "RPM",   "SQUASHFS", "SWM", "TAR", "TAZ",  "TBZ",   "TBZ2", "TGZ",  "TPZ",   "TXZ",   "TZST",
    "UDEB",   "UDF",   "VDI",   "VHD",   "VHDX", "VMDK", "WIM",   "XAR",  "XIP",  "XPI",   "XZ",    "Z",
    "XLSX",   "Z01",   "ZIP",   "ZIPX",  "ZST",
};

// Compared with the dot included, as UpperExtension returns it. DOCX and XLSX also appear in the
// archive list, so only this check keeps those selections out of the archive commands.
constexpr std::array kNeverArchive = {".EXE", ".DOC", ".DOCX", ".XLS", ".XLSX", ".PPT", ".PPTX"};

std::string_view FileNamePart(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  // A path ending in "/" yields an empty name.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// ".GZ" for "a.tar.gz"; empty when the file name has no ".".
std::string UpperExtension(std::string_view path) {
  const std::string_view name = FileNamePart(path);
  const size_t dot = name.find_last_of('.');
  // A leading dot counts too: ".bashrc" gives ".BASHRC".
  return dot == std::string_view::npos ? std::string() : common::AsciiUpper(name.substr(dot));
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  // The error_code overload answers false instead of throwing when the path cannot be examined;
  // symlinks are followed.
  return std::filesystem::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

bool IsArchiveExtension(std::string_view path) {
  const std::string ext = UpperExtension(path);
  // Rejects a missing extension and a bare "." (a name ending in a dot). The comparison then skips
  // the dot, so ".GZ" is matched against "GZ".
  if (ext.size() < 2) return false;
  for (const char* known : kArchiveExtensions) {
    if (ext.compare(1, std::string::npos, known) == 0) return true;
  }
  return false;
}

bool IsArchiveSelection(const std::vector<std::string>& paths) {
  if (paths.empty()) return false;
  for (const std::string& path : paths) {
    // A path that does not exist is no folder here and is judged by its extension alone.
    if (IsFolder(path)) return false;
    const std::string ext = UpperExtension(path);
    for (const char* never : kNeverArchive) {
      if (ext == never) return false;
    }
    if (!IsArchiveExtension(path)) return false;
  }
  return true;
}

bool CanHandOff(std::string_view path) {
  // Relative paths and the empty path are refused before the line-break and UTF-8 checks.
  if (path.empty() || path.front() != '/') return false;
  if (path.find_first_of("\r\n") != std::string_view::npos) return false;
  return common::IsValidUtf8(path);
}

std::string FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  // "/in/data.zip" gives "/in/", "/x" gives "/", and a name with no slash gives an empty string.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string NameWithoutExtension(std::string_view path) {
  const std::string_view name = FileNamePart(path);
  const size_t dot = name.find_last_of('.');
  // Only the last extension goes: "archive.tar.gz" gives "archive.tar", and ".hidden" gives an
  // empty name because its dot is at position 0.
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string ProposedName(const std::vector<std::string>& paths) {
  if (paths.empty()) return {};
  if (paths.size() == 1) {
    std::string_view path = paths[0];
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (IsFile(paths[0])) {
      const std::string_view name = FileNamePart(path);
      const size_t dot = name.find_last_of('.');
      return std::string(dot == std::string_view::npos ? std::string_view() : name.substr(0, dot));
    }
    return std::string(FileNamePart(path));
  }
  // With "/home/u/a.txt" first this gives "/home/u/", then "/home/u" once the slash is removed, so
  // the name is "u".
  std::string folder = FolderOf(paths[0]);
  if (!folder.empty()) folder.pop_back();
  return std::string(FileNamePart(folder));
}

std::vector<std::string> HandOffLines(uint32_t offset, const std::vector<std::string>& paths) {
  std::vector<std::string> lines;
  if (paths.empty()) return lines;
  const std::string& first = paths[0];
  // Each command has its own line layout; offsets without a case here, such as preview and open,
  // give no lines.
  switch (offset) {
    case kExtractWith:
    case kExtractAsAdmin:
      lines = {first};
      break;
    case kExtractHere:
    case kSmartExtract:
      // The archive, then the folder it sits in as the target.
      lines = {first, FolderOf(first)};
      break;
    case kCompressWith:
    case kCompressAsAdmin:
      lines = paths;
      break;
    case kCompressToZip:
      lines = paths;
      // With "/home/u/a.txt" and "/home/u/b.txt" the added last line is "/home/u/u.zip".
      lines.push_back(FolderOf(first) + ProposedName(paths) + ".zip");
      break;
    case kExtractToFolder:
      // One pair per selected path: the archive, then its own folder.
      for (const std::string& p : paths) {
        lines.push_back(p);
        lines.push_back(FolderOf(p));
      }
      break;
    default:
      break;
  }
  return lines;
}

Launch LaunchFor(uint32_t offset, const std::vector<std::string>& paths) {
  if (paths.empty()) return {};
  // The tokens follow the offset, except that the administrator variants reuse the tokens of their
  // plain counterparts and set the flag; unknown offsets start nothing.
  switch (offset) {
    case kPreview:
    case kOpenWith:
      return {paths[0], false};
    case kExtractWith: return {"CTM_2", false};
    case kExtractHere: return {"CTM_3", false};
    case kCompressWith: return {"CTM_4", false};
    case kCompressToZip: return {"CTM_5", false};
    case kExtractToFolder: return {"CTM_6", false};
    case kSmartExtract: return {"CTM_8", false};
    case kCompressAsAdmin: return {"CTM_4", true};
    case kExtractAsAdmin: return {"CTM_2", true};
    default: return {};
  }
}

std::string_view CaptionId(uint32_t offset, bool several) {
  switch (offset) {
    case kPreview: return "압축파일 미리보기";
    case kExtractWith: return "Velmor으로 풀기";
    case kExtractHere: return "현재 위치에 풀기";
    case kCompressWith: return "Velmor으로 압축하기";
    case kCompressToZip: return "\"%s\"로 압축 하기";
    // The message ids are the Korean captions looked up in the catalogue; only this one depends on
    // the number of paths, and only its single form carries a "%s".
    case kExtractToFolder: return several ? "각각 폴더에 풀기" : "\"%s\"에 풀기";
    case kOpenWith: return "Velmor으로 열기";
    case kSmartExtract: return "Velmor으로 알아서 풀기";
    case kCompressAsAdmin: return "관리자 권한으로 압축하기";
    case kExtractAsAdmin: return "관리자 권한으로 풀기";
    default: return {};
  }
}

std::string FormatOne(std::string_view pattern, std::string_view text) {
  const size_t at = pattern.find("%s");
  // Only the first "%s" is replaced; any later one stays literal.
  if (at == std::string_view::npos) return std::string(pattern);
  std::string out(pattern.substr(0, at));
  out += text;
  out += pattern.substr(at + 2);
  return out;
}

std::string Caption(uint32_t offset, const std::vector<std::string>& paths,
                    const std::function<std::string(std::string_view)>& translate) {
  const bool several = paths.size() > 1;
  // Translation happens before substitution, so a translated pattern must keep its "%s" for the
  // name to appear.
  const std::string pattern = translate(CaptionId(offset, several));
  if (offset == kCompressToZip) return FormatOne(pattern, ProposedName(paths) + ".zip");
  if (offset == kExtractToFolder && !several && !paths.empty()) {
    // "/in/data.zip" alone puts "data/" into the pattern.
    return FormatOne(pattern, NameWithoutExtension(paths[0]) + "/");
  }
  return pattern;
}

}  // namespace velmor::shell
