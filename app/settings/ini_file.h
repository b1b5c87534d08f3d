#pragma once
// An ini file held in memory: read whole when constructed, changed in memory, written whole
// by UpdateFile. Sections and keys keep their order; their names compare without regard to
// ASCII case, as Windows ini files do. All text is UTF-8 in memory; on disk it is written as
// UTF-16LE with a byte-order mark (see ini_text_codec.h for what is accepted on reading).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmor::settings {

class IniFile {
 public:
  // An empty file with no name; UpdateFile fails until one is given.
  IniFile() = default;
  // Reads the file; a missing, unreadable or malformed file reads as empty or as far as
  // it can be read. Never throws for reasons of the file's contents or absence.
  explicit IniFile(std::filesystem::path fileName);

  const std::filesystem::path& FileName() const { return fileName_; }

  // Replaces the contents with the sections and keys of ini text (UTF-8). Lines before the
  // first section, comments (";" or "#") and lines without "=" are ignored; names and values
  // are trimmed of blanks; the first of repeated keys wins; repeated sections are merged.
  void SetText(std::string_view text);
  // The contents as ini text (UTF-8, CR LF line ends).
  std::string Text() const;

  // The value, or defaultValue when the section or key is missing.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue = {}) const;
  // Sets the value, adding the section and key when missing. Line breaks in names and values
  // are replaced by spaces, since a value cannot span lines.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Removes the key; the section stays, possibly empty. Nothing happens when it is missing.
  void DeleteKey(std::string_view section, std::string_view key);
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  void Clear() { sections_.clear(); }

  // Writes the whole file (UTF-16LE with byte-order mark) through a temporary file that is
  // renamed over the old one. False when it cannot be written; the old file then stays.
  bool UpdateFile() const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  Section& AddSection(std::string_view name);

  std::filesystem::path fileName_;
  std::vector<Section> sections_;
};

}  // namespace velmor::settings
