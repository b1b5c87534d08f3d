#pragma once
// The new-archive dialog's logic without a window: the add list it builds (one line
// "name|path|F|R" per file or folder), browsing that list folder by folder, expanding a folder
// into its contents when it is first opened, removing rows, the total size, and the rules of
// the archive's file name, format, level, volume size and password fields.
//
// Names inside the archive use "/" between components, as paths on disk do.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::app {

// --- Formats, levels, volume sizes ---

// The formats offered, in list order, as the list shows them.
inline constexpr std::string_view kArchiveFormats[] = {"ZIP", "7Z", "TAR", "WIM", "TBZ", "TGZ"};
inline constexpr int kArchiveFormatCount = 6;

// ZIP and 7Z take a level and volumes; the others are written with the default level in one
// file.
bool FormatTakesLevelAndVolumes(int formatIndex);

// "." and the format's text in lower case (".zip"); empty for an index out of range.
std::string FormatExtension(int formatIndex);

// ZIP and 7Z can be encrypted; the others store everything in the clear.
bool FormatTakesPassword(int formatIndex);

// The format an existing archive shows in the add form, from its name: the list's text where
// the list has it (a.tar.gz and a.tgz: "TGZ"; a.tar.bz2: "TBZ"), else its extension in capitals
// ("GZ", "XZ"); empty without an extension.
std::string ArchiveFormatCaption(std::string_view archiveName);

struct TCompressionLevelChoice {
  std::string_view Caption;  // Korean message id
  int Value;                 // passed to the engine unchanged
};
inline constexpr TCompressionLevelChoice kCompressionLevels[] = {
    {"가장빠름", 0}, {"빠름", 3}, {"보통", 5}, {"많이", 7}, {"최고", 9}};
inline constexpr int kDefaultLevelIndex = 2;  // "보통"

// The value of a level item; the default level's for an index out of range.
int CompressionLevelValue(int levelIndex);

struct TVolumeSizePreset {
  std::string_view Caption;  // shown as it is, or translated when Translated
  bool Translated;
  int64_t Bytes;
};
// Sizes in units of 1024; the last item lets the person type a size with a unit.
inline constexpr TVolumeSizePreset kVolumeSizePresets[] = {
    {"분할하지 않음", true, 0},
    {"5MB", false, 5242880},
    {"10MB", false, 10485760},
    {"20MB", false, 20971520},
    {"25MB", false, 26214400},
    {"100MB", false, 104857600},
    {"650MB(CD)", false, 681574400},
    {"700MB(CD)", false, 734003200},
    {"4.7GB(DVD)", false, 5046586573},  // 4.7 * 1073741824, rounded
    {"직접 입력", true, 0},
};
inline constexpr int kVolumeSizePresetCount = 10;
inline constexpr int kTypedVolumeSizeIndex = 9;

struct TVolumeUnit {
  std::string_view Caption;
  int64_t Bytes;
};
inline constexpr TVolumeUnit kVolumeUnits[] = {{"Bytes", 1}, {"KB", 1024}, {"MB", 1048576}, {"GB", 1073741824}};
inline constexpr int kDefaultVolumeUnitIndex = 2;  // "MB"

// The text as a 32-bit signed decimal number (leading blanks and one sign allowed); 0 when it
// is no such number.
int32_t TextToInt32OrZero(std::string_view text);

// The volume size in bytes (0: one file). presetIndex is the item the size list shows (-1
// when its typed text matches no item): 0 to 8 give the preset, anything else reads
// typedText as a number of the unit's size.
int64_t VolumeSizeFor(int presetIndex, std::string_view typedText, int unitIndex);

// Whether a character typed into the size field is kept: digits, Backspace, Ctrl+C, Ctrl+V.
bool AcceptVolumeSizeCharacter(char32_t character);

// --- File name ---

// name with the extension of its last component replaced by extension (".zip"), or extension
// appended when that component has none. A leading dot counts as an extension's start, so an
// empty name or ".zip" becomes the bare extension.
std::string ChangeFileExt(std::string_view name, std::string_view extension);

// The name the field takes when items are added: when the field, trimmed, is empty or begins
// with ".", the first line's path with its extension replaced by "." and the format's text
// as the list shows it (report.txt -> report.ZIP; a folder gets it appended). nullopt when the
// field keeps its text or selectList is empty.
std::optional<std::string> DefaultArchiveName(std::string_view currentName, const std::vector<std::string>& selectList,
                                              int formatIndex);

// The name after the format changed: its extension becomes the format's in lower case.
std::string NameForFormat(std::string_view currentName, int formatIndex);

// The message id for a password asked for with a format that cannot encrypt. Writing
// refuses with it (the session, and with it velmor-cli) and so does the new-archive dialog.
inline constexpr std::string_view kFormatCannotEncryptMessage =
    "이 압축 형식은 암호를 지원하지 않습니다. 암호를 쓰려면 ZIP 또는 7Z 형식을 고르십시오.";

// The message id to show when OK cannot close the dialog, nullopt when it can: an empty add
// list, or passwords that differ.
std::optional<std::string_view> CheckNewArchiveForm(bool addListEmpty, std::string_view password,
                                                    std::string_view confirmation);
// The same with the chosen format (index into kArchiveFormats): an empty add list; then text
// in either password field while the format cannot encrypt (the typed password is never
// dropped, so nothing is written); then passwords that differ.
std::optional<std::string_view> CheckNewArchiveForm(bool addListEmpty, int formatIndex, std::string_view password,
                                                    std::string_view confirmation);

// The message id when a password is typed for an archive name whose format (chosen by its
// extension, as when writing) cannot be encrypted; nullopt otherwise.
std::optional<std::string_view> CheckPasswordForName(std::string_view fileName, std::string_view password);

// --- Lines handed to the dialog ---

// The line for a dropped or handed-over path: its file name, "|", the path, "|1|1".
std::string PrefillLine(std::string_view path);
std::vector<std::string> PrefillLines(const std::vector<std::string>& paths);

// --- Lines the file picker hands over ---

// The prefix of "전체경로 포함": the folder part of the first chosen item's path without the
// root and the separator after it ("/data/docs/a.txt" gives "data/docs/"; "" for "/a.txt").
std::string PickerPathPrefix(std::string_view firstPath);

// A chosen item's line: prefix + its file name, "|", its path, "|", "1" with sub-folders or
// "0", "|1".
std::string PickerLine(std::string_view prefix, std::string_view path, bool withSubfolders);

// The picker's name field: each name in double quotes, one after the other; empty names and
// shortcuts (".lnk", any case) are left out.
std::string PickerNamesText(const std::vector<std::string>& names);

// --- The add list and its view ---

// One row of the dialog's list.
struct TAddListRow {
  std::string Caption;
  int Data = -1;        // index of the line in the sorted add list; -1 for ".."
  bool Parent = false;  // the ".." row
  bool Folder = false;  // the path is a folder on disk
  std::string Path;     // the path on disk (empty for "..")
  std::string SizeText; // "#,##0" for a file, "-1" for a missing path, empty for folders and ".."
};

class TAddListModel {
 public:
  // thousandsSeparator: the locale's, for the size cells.
  explicit TAddListModel(std::string thousandsSeparator = ",");

  // Appends lines (name|path|..., or plain paths; their flags are ignored) below the shown
  // folder: a file gets "0|0", a folder or a missing path "1|1". Does not refresh.
  void AddItems(const std::vector<std::string>& selectList);

  // Sorts the add list (without regard to case) and rebuilds the rows of the shown folder and
  // the total of every path found on disk. Opening a folder for the first time expands it:
  // its line turns into "0|0" and each of its files ("0|0") and sub-folders ("1|1") gets a
  // line of its own.
  void Refresh();

  // A double-click on a row: ".." goes up one folder; a row whose path is not an existing
  // file is entered. Refreshes and returns true when the shown folder changed.
  bool OpenRow(std::size_t row);
  // Removes a row's line (a file), or the row's line and every line below it (anything
  // else). ".." is kept. Refreshes.
  void DeleteRow(std::size_t row);

  const std::vector<TAddListRow>& Rows() const { return rows_; }
  // Sum of the sizes of every path of the add list found on disk (folders count 0).
  int64_t TotalSize() const { return total_; }
  // "전체크기:" (translated), a space, and the short size text of the total.
  std::string TotalText() const;

  // The add list (the dialog's FListFiles), sorted after every Refresh.
  const std::vector<std::string>& FListFiles() const { return lines_; }
  bool Empty() const { return lines_.empty(); }
  // The shown folder, relative; empty for the top.
  const std::string& FBaseDir() const { return baseDir_; }

 private:
  // One pass over the sorted list; true when a folder was expanded and the pass must run again.
  bool RefreshPass();
  bool ExpandFolderLine(std::size_t index, const std::string& name, const std::string& path);

  std::string thousandsSeparator_;
  std::vector<std::string> lines_;
  std::string baseDir_;
  std::vector<TAddListRow> rows_;
  int64_t total_ = 0;
};

}  // namespace velmor::app
