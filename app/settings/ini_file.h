#pragma once
// An ini file held in memory: read whole when constructed, changed in memory, written by
// UpdateFile. Sections and keys compare without regard to ASCII case, as Windows ini files do.
// All text is UTF-8 in memory.
//
// The file is kept as the lines it was read as: a change rewrites only the value it changes
// (or adds or removes one line), so comments, blank lines, unknown sections and keys, their
// order, spacing and line ends stay as they were, and the file keeps its encoding (a new
// file is UTF-16LE with a byte-order mark; see ini_text_codec.h for what is read).
//
// Writing goes through common/user_file.h: a symbolic link stays and its target is replaced,
// atomically, in the target's own folder. A file that could not be read whole (unreadable,
// longer than kMaxFileBytes, or holding bytes its encoding cannot carry) is never written:
// what is in it beyond what was read would be lost.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/ini_text_codec.h"

namespace velmor::settings {

class IniFile {
 public:
  // A settings file is tiny; one longer than this is read that far and never written.
  static constexpr std::uintmax_t kMaxFileBytes = 16 * 1024 * 1024;

  // An empty file with no name; UpdateFile fails until one is given.
  IniFile() = default;
  // Reads the file; a missing, unreadable or malformed file reads as empty or as far as
  // it can be read. Never throws for reasons of the file's contents or absence.
  explicit IniFile(std::filesystem::path fileName);

  const std::filesystem::path& FileName() const { return fileName_; }

  // False when the file exists but could not be read whole; UpdateFile then never writes it.
  bool ReadWhole() const { return problem_.empty(); }
  // Why it could not be read whole: a short English sentence naming the file; empty when it was.
  const std::string& Problem() const { return problem_; }
  // True when a value changed since the file was read (or last written).
  bool Changed() const { return changed_; }

  // Replaces the contents with ini text (UTF-8). Lines before the first section, comments
  // (";" or "#") and lines without "=" hold no value (and are kept as they are); names and
  // values are trimmed of blanks; the first of repeated keys wins; repeated sections are merged.
  void SetText(std::string_view text);
  // The contents as ini text (UTF-8), with the line ends as read (CR LF for added lines of a
  // file that had none).
  std::string Text() const;

  // The value, or defaultValue when the section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue = {}) const;
  // Sets the value, adding the key (after the section's last key) and the section (at the
  // end) when missing. Line breaks in names and values are replaced by spaces, since a value
  // cannot span lines. Setting the value a key already has changes nothing.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key (every line of it); the section stays, possibly empty. Nothing happens
  // when it is missing.
  void DeleteKey(std::string_view section, std::string_view key);
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  void Clear();

  // Writes the file when a value changed or no file exists yet. True when the file now holds
  // the contents; false when it cannot be written, and always for a file that was not read
  // whole, which is then left as it is.
  bool UpdateFile();

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", "\r", or empty for a last line without one
  };

  // The index of the line after which a new key of the section goes, or -1 without the section.
  std::ptrdiff_t KeyInsertionPoint(std::string_view section) const;
  void MarkChanged() { changed_ = true; }

  std::filesystem::path fileName_;
  std::vector<Line> lines_;
  std::string newline_ = "\r\n";  // the line end of added lines: the file's first one
  IniEncoding encoding_ = IniEncoding::kUtf16LeWithMark;
  bool exists_ = false;           // a file (or a link to one) was there when read or written
  bool changed_ = false;
  std::string problem_;
};

}  // namespace velmor::settings
