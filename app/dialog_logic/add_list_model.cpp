/*
 * Holds the rules of the new-archive dialog and the model of its add list. The free functions map
 * a format index to extensions, levels, volume sizes, default names and form checks, and build the
 * "name|path|F|R" lines handed to the dialog. TAddListModel keeps those lines in lines_ and, for
 * the folder in baseDir_, derives the rows shown plus the total size. Refresh sorts lines_ and
 * expands a folder the first time it is shown. Because each row's Data is an index into the sorted
 * lines_, rows hold only until lines_ next changes. AddItems does not refresh, while OpenRow and
 * DeleteRow do.
 */
#include "app/dialog_logic/add_list_model.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/dialog_logic/add_list.h"
#include "app/browser/case_insensitive_text.h"
#include "app/browser/cell_text.h"
#include "app/settings/translation.h"
#include "common/text_utf.h"
#include "engine/format_registry.h"

namespace velmor::app {

namespace fs = std::filesystem;

namespace {

// The error_code overloads keep a missing or unreadable path from throwing; an empty path is never
// a file.
bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec) && !fs::is_directory(path, ec);
}

bool IsExistingFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// The size a directory search reports: the file's size, 0 for a folder, nothing when the
// path is not there.
std::optional<int64_t> FoundSize(const std::string& path) {
  // An empty or missing path has no size. When a file's size cannot be read, it counts as 0 rather
  // than missing.
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return std::nullopt;
  if (fs::is_directory(status)) return 0;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

std::string WithoutTrailingSlashes(std::string_view text) {
  while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  return std::string(text);
}

// The part after the last "/", trailing separators ignored.
std::string LastComponent(std::string_view path) {
  // "a/b/" gives "b"; "c", with no slash, gives "c".
  const std::string trimmed = WithoutTrailingSlashes(path);
  const size_t slash = trimmed.find_last_of('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// A relative folder and a name below it, with exactly one "/" between them.
std::string JoinRelative(const std::string& folder, std::string_view name) {
  // "" and "x" give "x"; "d/" and "x" give "d/x"; "d" and "x" give "d/x".
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

// name lies in folder or is folder itself: equal, or folder followed by "/" begins name.
bool IsAtOrBelow(std::string_view name, std::string_view folder) {
  // With folder "docs": "docs" and "docs/a" match, "docs2" does not.
  if (name.substr(0, folder.size()) != folder) return false;
  return name.size() == folder.size() || name[folder.size()] == '/';
}

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A missing field reads as an empty string.
std::string Field(const std::vector<std::string>& fields, size_t i) { return i < fields.size() ? fields[i] : std::string(); }

}  // namespace

// --- Formats, levels, volume sizes ---

bool FormatTakesLevelAndVolumes(int formatIndex) { return formatIndex == 0 || formatIndex == 1; }

// The format name lowercased after a dot: an entry "ZIP" gives ".zip". An out-of-range index gives
// an empty string.
std::string FormatExtension(int formatIndex) {
  if (formatIndex < 0 || formatIndex >= kArchiveFormatCount) return {};
  std::string extension = ".";
  for (char c : kArchiveFormats[formatIndex]) extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension;
}

// Only indices 0 and 1 accept a password; CheckNewArchiveForm relies on this.
bool FormatTakesPassword(int formatIndex) { return formatIndex == 0 || formatIndex == 1; }

std::string ArchiveFormatCaption(std::string_view archiveName) {
  const std::string name = common::AsciiLower(LastComponent(archiveName));
  // The name must be longer than the ending, so a file named just ".tar.gz" falls through and
  // gives "GZ".
  const auto endsWith = [&name](std::string_view tail) { return name.size() > tail.size() && name.ends_with(tail); };
  if (endsWith(".tar.gz")) return "TGZ";
  if (endsWith(".tar.bz2") || endsWith(".tbz2")) return "TBZ";
  const size_t dot = name.find_last_of('.');
  // No dot, or a dot at the end, gives an empty caption. Otherwise the extension is uppercased:
  // "notes.7z" gives "7Z".
  if (dot == std::string::npos || dot + 1 == name.size()) return {};
  std::string caption = name.substr(dot + 1);
  for (char& c : caption) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return caption;
}

int CompressionLevelValue(int levelIndex) {
  // An out-of-range index falls back to the default level's value.
  if (levelIndex < 0 || levelIndex >= static_cast<int>(std::size(kCompressionLevels))) {
    return kCompressionLevels[kDefaultLevelIndex].Value;
  }
  return kCompressionLevels[levelIndex].Value;
}

// Skips leading spaces and tabs and accepts one sign, then only digits: " 12" gives 12, while "12
// " and "1a" give 0.
int32_t TextToInt32OrZero(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return 0;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    // Stopping just past 2147483648 keeps value from overflowing. That number passes only when
    // negative, so "-2147483648" gives INT32_MIN and "2147483648" gives 0.
    if (value > int64_t{2147483648}) return 0;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int32_t>(value);
}

int64_t VolumeSizeFor(int presetIndex, std::string_view typedText, int unitIndex) {
  // Preset indices below kTypedVolumeSizeIndex use the preset. Any other index multiplies the
  // typed number by the unit: "10" with a 1,048,576-byte unit gives 10,485,760, and a bad unit
  // index gives 0.
  if (presetIndex >= 0 && presetIndex < kTypedVolumeSizeIndex) return kVolumeSizePresets[presetIndex].Bytes;
  const int64_t unit =
      unitIndex >= 0 && unitIndex < static_cast<int>(std::size(kVolumeUnits)) ? kVolumeUnits[unitIndex].Bytes : 0;
  return int64_t{TextToInt32OrZero(typedText)} * unit;
}

bool AcceptVolumeSizeCharacter(char32_t character) {
  // Digits plus the editing keys Backspace, Ctrl+C and Ctrl+V; everything else is refused.
  constexpr char32_t kBackspace = 8, kCtrlC = 3, kCtrlV = 22;
  return (character >= U'0' && character <= U'9') || character == kBackspace || character == kCtrlC ||
         character == kCtrlV;
}

// --- File name ---

std::string ChangeFileExt(std::string_view name, std::string_view extension) {
  // A dot counts only after the last slash: "a.txt" becomes "a.zip", while "dir.v2/file" gets the
  // extension appended.
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    return std::string(name.substr(0, dot)) + std::string(extension);
  }
  return std::string(name) + std::string(extension);
}

std::optional<std::string> DefaultArchiveName(std::string_view currentName, const std::vector<std::string>& selectList,
                                              int formatIndex) {
  // No selection or an unknown format gives no name.
  if (selectList.empty() || formatIndex < 0 || formatIndex >= kArchiveFormatCount) return std::nullopt;
  const std::string trimmed = Trimmed(currentName);
  // Proposes a name only when the field is blank or holds just an extension; any other text the
  // user typed is kept.
  if (!trimmed.empty() && trimmed.front() != '.') return std::nullopt;
  // Built from the first selected line's path, with kArchiveFormats' name used as it is, not
  // lowercased.
  const std::string path = WithoutTrailingSlashes(ParseAddListLine(selectList.front()).path);
  const std::string extension = "." + std::string(kArchiveFormats[formatIndex]);
  // A folder's name keeps a dot it may carry ("v1.2" becomes "v1.2.ZIP").
  if (IsExistingFolder(path)) return path + extension;
  return ChangeFileExt(path, extension);
}

std::string NameForFormat(std::string_view currentName, int formatIndex) {
  // An out-of-range index gives an empty extension, which strips the current one: "a.zip" becomes
  // "a".
  return ChangeFileExt(currentName, FormatExtension(formatIndex));
}

std::optional<std::string_view> CheckNewArchiveForm(bool addListEmpty, std::string_view password,
                                                    std::string_view confirmation) {
  // An empty list is reported before a mismatched confirmation.
  if (addListEmpty) return "압축할 파일이 선택되지 않았습니다.";
  if (password != confirmation) return "암호가 정확하지 않습니다.";
  return std::nullopt;
}

std::optional<std::string_view> CheckNewArchiveForm(bool addListEmpty, int formatIndex, std::string_view password,
                                                    std::string_view confirmation) {
  // Order of checks: empty list, then a password for a format that takes none, then a mismatched
  // confirmation.
  if (addListEmpty) return CheckNewArchiveForm(addListEmpty, password, confirmation);
  if ((!password.empty() || !confirmation.empty()) && !FormatTakesPassword(formatIndex)) {
    return kFormatCannotEncryptMessage;
  }
  return CheckNewArchiveForm(addListEmpty, password, confirmation);
}

std::optional<std::string_view> CheckPasswordForName(std::string_view fileName, std::string_view password) {
  if (password.empty()) return std::nullopt;
  // A name whose format is not found is let through; only a found format that cannot encrypt is
  // refused.
  const auto* format = engine::TJclCompressionArchiveFormats::Instance().FindCompressFormat(fileName);
  if (!format || format->CanEncrypt()) return std::nullopt;
  return kFormatCannotEncryptMessage;
}

// --- Lines handed to the dialog ---

std::string PrefillLine(std::string_view path) { return LastComponent(path) + "|" + std::string(path) + "|1|1"; }

std::vector<std::string> PrefillLines(const std::vector<std::string>& paths) {
  std::vector<std::string> lines;
  lines.reserve(paths.size());
  for (const auto& path : paths) lines.push_back(PrefillLine(path));
  return lines;
}

// --- Lines the file picker hands over ---

std::string PickerPathPrefix(std::string_view firstPath) {
  // The first path's folder with its leading slashes dropped and its trailing slash kept:
  // "/home/u/a.txt" gives "home/u/". A path with no slash gives an empty prefix.
  const size_t slash = firstPath.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  std::string_view folder = firstPath.substr(0, slash + 1);
  while (!folder.empty() && folder.front() == '/') folder.remove_prefix(1);
  return std::string(folder);
}

std::string PickerLine(std::string_view prefix, std::string_view path, bool withSubfolders) {
  // R is always "1"; F is "1" only with subfolders.
  return std::string(prefix) + LastComponent(path) + "|" + std::string(path) + (withSubfolders ? "|1|1" : "|0|1");
}

// Each kept name is quoted, with nothing between the names: {"a", "b.LNK", "c"} gives
// "\"a\"\"c\"", since empty names and ".lnk" names (any case) are left out.
std::string PickerNamesText(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) {
    if (name.empty()) continue;
    if (name.size() >= 4 && browser::SameIgnoringCase(std::string_view(name).substr(name.size() - 4), ".lnk")) continue;
    text += "\"" + name + "\"";
  }
  return text;
}

// --- The add list ---

TAddListModel::TAddListModel(std::string thousandsSeparator) : thousandsSeparator_(std::move(thousandsSeparator)) {}

// Names go under the shown folder. An existing file gets "|0|0"; anything else, a folder or a
// missing path, gets "|1|1", so a folder is expanded the first time it is shown. Call Refresh
// afterwards.
void TAddListModel::AddItems(const std::vector<std::string>& selectList) {
  for (const auto& line : selectList) {
    const TAddListLine item = ParseAddListLine(line);
    const std::string name = JoinRelative(baseDir_, item.name);
    lines_.push_back(name + "|" + item.path + (IsExistingFile(item.path) ? "|0|0" : "|1|1"));
  }
}

void TAddListModel::Refresh() {
  // Each pass expands at most one folder and rewrites its line with F as "0", so the loop ends
  // once no shown folder is still unexpanded.
  while (RefreshPass()) {
  }
}

bool TAddListModel::RefreshPass() {
  rows_.clear();
  // total_ sums every line in the list, not only the rows shown.
  total_ = 0;
  if (!baseDir_.empty()) {
    TAddListRow parent;
    parent.Caption = "..";
    parent.Parent = true;
    rows_.push_back(std::move(parent));
  }
  // By name, so that a folder stands before its contents and its siblings ("docs", "docs/a",
  // "docs2") whatever the separator's place among the signs.
  std::stable_sort(lines_.begin(), lines_.end(), [](const std::string& a, const std::string& b) {
    const std::string_view nameA = std::string_view(a).substr(0, a.find('|'));
    const std::string_view nameB = std::string_view(b).substr(0, b.find('|'));
    const int byName = browser::CompareIgnoringCase(nameA, nameB);
    // Equal names are ordered by the whole line, so the order does not depend on how the lines
    // arrived.
    return byName != 0 ? byName < 0 : browser::CompareIgnoringCase(a, b) < 0;
  });

  for (std::size_t index = 0; index < lines_.size(); ++index) {
    const std::vector<std::string> fields = SplitFields(lines_[index]);
    const std::string name = Field(fields, 0);
    const std::string path = Field(fields, 1);
    const std::optional<int64_t> size = FoundSize(path);
    if (size) total_ += *size;

    std::string_view rest = name;
    if (!baseDir_.empty()) {
      // Lines outside the shown folder still count toward the total but make no row.
      if (!IsAtOrBelow(name, baseDir_)) continue;
      rest.remove_prefix(baseDir_.size());
    }
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);

    if (rest.empty()) {
      // The shown folder's own line: opened for the first time, it is expanded.
      if (Field(fields, 2) == "1" && size && *size == 0 && IsExistingFolder(path) &&
          ExpandFolderLine(index, name, path)) {
        // lines_ has changed, so the pass is abandoned and Refresh sorts and builds again.
        return true;
      }
      continue;
    }
    const size_t slash = rest.find('/');
    // With base "docs": "docs/a/b" leaves "a/b" and lies deeper; "docs/a/" leaves "a/", whose
    // slash is its last character, so it is shown.
    if (slash != std::string_view::npos && slash + 1 < rest.size()) continue;  // lies deeper

    TAddListRow row;
    row.Caption = std::string(rest);
    // An index into lines_ as sorted by this pass; DeleteRow relies on it.
    row.Data = static_cast<int>(index);
    row.Path = path;
    row.Folder = IsExistingFolder(path);
    // A missing path is given -1 as its size.
    if (!row.Folder) row.SizeText = browser::FormatThousands(size ? *size : -1, thousandsSeparator_);
    rows_.push_back(std::move(row));
  }
  return false;
}

bool TAddListModel::ExpandFolderLine(std::size_t index, const std::string& name, const std::string& path) {
  // Children are named below the folder's name and found below its path. Subfolders get "|1|1" and
  // so are expanded when opened; files get "|0|0".
  const std::string relName = WithoutTrailingSlashes(name) + "/";
  const std::string dirName = WithoutTrailingSlashes(path) + "/";
  std::vector<std::string> contents;
  std::error_code ec;
  // An entry whose type cannot be read counts as a file.
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    std::error_code typeError;
    const bool folder = it->is_directory(typeError);
    contents.push_back(relName + entry + "|" + dirName + entry + (folder ? "|1|1" : "|0|0"));
  }
  // A folder that cannot be listed stays whole, so that writing reports it instead of
  // silently leaving its contents out.
  if (ec) return false;
  // F becomes "0" so the folder is not expanded again; the appended contents find their place at
  // the next pass's sort.
  lines_[index] = name + "|" + path + "|0|0";
  lines_.insert(lines_.end(), contents.begin(), contents.end());
  return true;
}

bool TAddListModel::OpenRow(std::size_t row) {
  if (row >= rows_.size()) return false;
  const TAddListRow& chosen = rows_[row];
  if (chosen.Parent) {
    // Goes up one level: "a/b" becomes "a", and "a" becomes the top level.
    const size_t slash = baseDir_.find_last_of('/');
    baseDir_ = slash == std::string::npos ? std::string() : baseDir_.substr(0, slash);
    Refresh();
    return true;
  }
  // An existing file does not open; a folder, or a path no longer on disk, becomes the shown
  // folder.
  if (chosen.Path.empty() || IsExistingFile(chosen.Path)) return false;
  baseDir_ = WithoutTrailingSlashes(JoinRelative(baseDir_, chosen.Caption));
  Refresh();
  return true;
}

void TAddListModel::DeleteRow(std::size_t row) {
  // The parent row, an index out of range, or a row without a line index does nothing.
  if (row >= rows_.size() || rows_[row].Parent || rows_[row].Data < 0) return;
  const auto index = static_cast<std::size_t>(rows_[row].Data);
  if (index >= lines_.size()) return;
  const std::vector<std::string> fields = SplitFields(lines_[index]);
  // A file removes only its own line. Anything else removes every line whose name is at or below
  // it, its own line included.
  if (IsExistingFile(Field(fields, 1))) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
  } else {
    const std::string folder = WithoutTrailingSlashes(Field(fields, 0));
    std::erase_if(lines_, [&](const std::string& line) { return IsAtOrBelow(Field(SplitFields(line), 0), folder); });
  }
  Refresh();
}

// A translated label, a space and the total size in text.
std::string TAddListModel::TotalText() const { return _T("전체크기:") + " " + browser::SizeToText(total_); }

}  // namespace velmor::app
