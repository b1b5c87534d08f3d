#include "app/settings/ini_file.h"

#include <algorithm>

#include "common/user_file.h"

namespace velmor::settings {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char AsciiLowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiLowerChar(x) == AsciiLowerChar(y); });
}

std::string SingleLine(std::string_view s) {
  std::string out(s);
  std::ranges::replace(out, '\r', ' ');
  std::ranges::replace(out, '\n', ' ');
  return out;
}

// What one line holds. A key's value is the part of the line between valueBegin and valueEnd
// (after "=", without the blanks around it), so that a change replaces just that part.
struct LineMeaning {
  enum Kind { kNothing, kSection, kKey } kind = kNothing;
  std::string_view name;  // the section's or the key's, trimmed
  size_t valueBegin = 0;
  size_t valueEnd = 0;
};

LineMeaning Classify(std::string_view line) {
  LineMeaning meaning;
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return meaning;
  if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
    meaning.kind = LineMeaning::kSection;
    meaning.name = Trim(trimmed.substr(1, trimmed.size() - 2));
    return meaning;
  }
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return meaning;
  const std::string_view key = Trim(line.substr(0, eq));
  if (key.empty()) return meaning;
  meaning.kind = LineMeaning::kKey;
  meaning.name = key;
  size_t begin = eq + 1;
  while (begin < line.size() && IsBlank(line[begin])) ++begin;
  size_t end = line.size();
  while (end > begin && IsBlank(line[end - 1])) --end;
  meaning.valueBegin = begin;
  meaning.valueEnd = end;
  return meaning;
}

// Calls visit(index, section, meaning) for every line in order, section being the name of the
// section the line lies in; a key before the first section holds no value. Stops when visit
// returns true.
template <typename Lines, typename Visit>
void Walk(const Lines& lines, Visit visit) {
  bool inSection = false;
  std::string_view section;
  for (size_t i = 0; i < lines.size(); ++i) {
    LineMeaning meaning = Classify(lines[i].text);
    if (meaning.kind == LineMeaning::kSection) {
      inSection = true;
      section = meaning.name;
    } else if (meaning.kind == LineMeaning::kKey && !inSection) {
      meaning.kind = LineMeaning::kNothing;
    }
    if (visit(i, section, meaning)) return;
  }
}

}  // namespace

IniFile::IniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {
  const common::UserFileRead read = common::ReadUserFile(fileName_, kMaxFileBytes);
  exists_ = read.existed;
  const DecodedIni decoded = DecodeIniFile(read.bytes);
  encoding_ = decoded.encoding;
  SetText(decoded.text);
  changed_ = false;
  if (!read.ok) {
    problem_ = read.problem.empty() ? fileName_.string() + ": cannot be read" : read.problem;
  } else if (!read.bytes.empty() && EncodeIniText(decoded.text, decoded.encoding) != read.bytes) {
    // Written back, the file would lose what could not be decoded (bytes that are no text
    // in its encoding, NUL characters, a stray last byte).
    problem_ = fileName_.string() + ": holds bytes that are not text in its encoding";
  }
}

void IniFile::SetText(std::string_view text) {
  lines_.clear();
  newline_.clear();
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines_.push_back(Line{std::string(text), {}});
      break;
    }
    const size_t endLength = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    lines_.push_back(Line{std::string(text.substr(0, end)), std::string(text.substr(end, endLength))});
    if (newline_.empty()) newline_ = lines_.back().end;
    text.remove_prefix(end + endLength);
  }
  if (newline_.empty()) newline_ = "\r\n";
  MarkChanged();
}

std::string IniFile::Text() const {
  std::string text;
  for (const Line& line : lines_) text += line.text + line.end;
  return text;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  std::string value(defaultValue);
  Walk(lines_, [&](size_t i, std::string_view in, const LineMeaning& meaning) {
    if (meaning.kind != LineMeaning::kKey || !SameName(in, section) || !SameName(meaning.name, key)) return false;
    value = lines_[i].text.substr(meaning.valueBegin, meaning.valueEnd - meaning.valueBegin);
    return true;
  });
  return value;
}

std::ptrdiff_t IniFile::KeyInsertionPoint(std::string_view section) const {
  std::ptrdiff_t point = -1;
  Walk(lines_, [&](size_t i, std::string_view in, const LineMeaning& meaning) {
    if (meaning.kind != LineMeaning::kNothing && SameName(in, section)) point = static_cast<std::ptrdiff_t>(i);
    return false;
  });
  return point;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string sectionName = SingleLine(Trim(section));
  const std::string keyName = SingleLine(Trim(key));
  const std::string newValue = SingleLine(value);

  bool found = false;
  Walk(lines_, [&](size_t i, std::string_view in, const LineMeaning& meaning) {
    if (meaning.kind != LineMeaning::kKey || !SameName(in, sectionName) || !SameName(meaning.name, keyName)) {
      return false;
    }
    found = true;
    std::string& text = lines_[i].text;
    if (text.compare(meaning.valueBegin, meaning.valueEnd - meaning.valueBegin, newValue) != 0) {
      text.replace(meaning.valueBegin, meaning.valueEnd - meaning.valueBegin, newValue);
      MarkChanged();
    }
    return true;
  });
  if (found) return;

  MarkChanged();
  const std::string keyLine = keyName + "=" + newValue;
  const std::ptrdiff_t point = KeyInsertionPoint(sectionName);
  if (point >= 0) {
    // After the section's last key (or its heading); a last line without a line end keeps
    // the file ending without one.
    Line& before = lines_[static_cast<size_t>(point)];
    Line added{keyLine, before.end.empty() ? std::string() : newline_};
    if (before.end.empty()) before.end = newline_;
    lines_.insert(lines_.begin() + point + 1, std::move(added));
    return;
  }
  // A new section at the end, after a blank line when the file has text.
  if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = newline_;
  if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Line{{}, newline_});
  lines_.push_back(Line{"[" + sectionName + "]", newline_});
  lines_.push_back(Line{keyLine, newline_});
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  std::vector<size_t> doomed;
  Walk(lines_, [&](size_t i, std::string_view in, const LineMeaning& meaning) {
    if (meaning.kind == LineMeaning::kKey && SameName(in, section) && SameName(meaning.name, key)) doomed.push_back(i);
    return false;
  });
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
  if (!doomed.empty()) MarkChanged();
}

bool IniFile::SectionExists(std::string_view section) const {
  bool exists = false;
  Walk(lines_, [&](size_t, std::string_view, const LineMeaning& meaning) {
    exists = meaning.kind == LineMeaning::kSection && SameName(meaning.name, section);
    return exists;
  });
  return exists;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  bool exists = false;
  Walk(lines_, [&](size_t, std::string_view in, const LineMeaning& meaning) {
    exists = meaning.kind == LineMeaning::kKey && SameName(in, section) && SameName(meaning.name, key);
    return exists;
  });
  return exists;
}

void IniFile::Clear() {
  if (!lines_.empty()) MarkChanged();
  lines_.clear();
}

bool IniFile::UpdateFile() {
  if (fileName_.empty() || !ReadWhole()) return false;
  if (!changed_ && exists_) return true;
  // The folder is the settings store's to make; a file in a missing folder is not written.
  if (!common::WriteUserFile(fileName_, EncodeIniText(Text(), encoding_), nullptr, false)) return false;
  exists_ = true;
  changed_ = false;
  return true;
}

}  // namespace velmor::settings
