#include "app/settings/ini_file.h"

#include <algorithm>
#include <fstream>

#include "common/atomic_file_write.h"
#include "app/settings/ini_text_codec.h"

namespace velmor::settings {
namespace {

// A settings file is tiny; anything beyond this is read no further.
constexpr std::streamsize kMaxFileBytes = 16 * 1024 * 1024;

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char chunk[64 * 1024];
  while (in && static_cast<std::streamsize>(bytes.size()) < kMaxFileBytes) {
    in.read(chunk, sizeof chunk);
    bytes.append(chunk, static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  }
  return bytes;
}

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

}  // namespace

IniFile::IniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {
  SetText(DecodeIniBytes(ReadFileBytes(fileName_)));
}

void IniFile::SetText(std::string_view text) {
  sections_.clear();
  Section* current = nullptr;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      const std::string_view name = Trim(line.substr(1, line.size() - 2));
      current = FindSection(name);
      if (!current) current = &AddSection(name);
      continue;
    }
    const size_t eq = line.find('=');
    if (!current || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    const bool known = std::ranges::any_of(current->values, [&](const auto& kv) { return SameName(kv.first, key); });
    if (!known) current->values.emplace_back(std::string(key), std::string(Trim(line.substr(eq + 1))));
  }
}

std::string IniFile::Text() const {
  std::string text;
  for (const Section& section : sections_) {
    if (!text.empty()) text += "\r\n";
    text += "[" + section.name + "]\r\n";
    for (const auto& [key, value] : section.values) text += key + "=" + value + "\r\n";
  }
  return text;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  if (const Section* s = FindSection(section)) {
    for (const auto& [k, v] : s->values) {
      if (SameName(k, key)) return v;
    }
  }
  return std::string(defaultValue);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string sectionName = SingleLine(Trim(section));
  const std::string keyName = SingleLine(Trim(key));
  Section* s = FindSection(sectionName);
  if (!s) s = &AddSection(sectionName);
  for (auto& [k, v] : s->values) {
    if (SameName(k, keyName)) {
      v = SingleLine(value);
      return;
    }
  }
  s->values.emplace_back(keyName, SingleLine(value));
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  if (Section* s = FindSection(section)) {
    std::erase_if(s->values, [&](const auto& kv) { return SameName(kv.first, key); });
  }
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  return s && std::ranges::any_of(s->values, [&](const auto& kv) { return SameName(kv.first, key); });
}

bool IniFile::UpdateFile() const {
  if (fileName_.empty()) return false;
  return common::WriteFileAtomically(fileName_, EncodeIniText(Text()));
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  const auto it = std::ranges::find_if(sections_, [&](const Section& s) { return SameName(s.name, name); });
  return it == sections_.end() ? nullptr : &*it;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

IniFile::Section& IniFile::AddSection(std::string_view name) {
  sections_.push_back(Section{std::string(name), {}});
  return sections_.back();
}

}  // namespace velmor::settings
