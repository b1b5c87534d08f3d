/*
 * Keeps mimeapps.list as a vector of lines, each with its own ending, so Bytes() rebuilds the
 * input byte for byte until Set or Remove change it. Get, Set and Remove walk the lines in order
 * through Classify. Being inside a group is decided afresh at each header, so every group of the
 * requested name counts.
 */
#include "integration/mimeapps_list.h"

namespace velmor::integration {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

MimeAppsList::MimeAppsList(std::string_view bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t nl = bytes.find('\n', start);
    // A final line without "\n" keeps an empty ending; a file ending in "\n" adds no empty last
    // line, since the loop stops when start reaches the end.
    if (nl == std::string_view::npos) {
      lines_.push_back({std::string(bytes.substr(start)), ""});
      break;
    }
    Line line{std::string(bytes.substr(start, nl - start)), "\n"};
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.ending = "\r\n";
    }
    lines_.push_back(std::move(line));
    start = nl + 1;
  }
}

MimeAppsList::Kind MimeAppsList::Classify(size_t index, std::string* name) const {
  std::string_view text = lines_[index].text;
  // A byte order mark is skipped only on the first line, so a header right after it still reads as
  // a group.
  if (index == 0 && text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  text = Trim(text);
  if (text.empty() || text.front() == '#') return Kind::Other;
  if (text.front() == '[') {
    // Names keep spaces inside the brackets: "[ Default Applications ]" is a different group.
    if (text.back() != ']') return Kind::Other;
    *name = std::string(text.substr(1, text.size() - 2));
    return Kind::Group;
  }
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return Kind::Other;
  *name = std::string(Trim(text.substr(0, eq)));
  return Kind::Entry;
}

std::optional<std::string> MimeAppsList::Get(std::string_view group, std::string_view key) const {
  bool inGroup = false;
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Kind kind = Classify(i, &name);
    if (kind == Kind::Group) inGroup = name == group;
    if (kind == Kind::Entry && inGroup && name == key) {
      const std::string& text = lines_[i].text;
      // Everything after the first "=" is the value, trimmed: "application/zip = velmor.desktop;"
      // gives "velmor.desktop;".
      return std::string(Trim(std::string_view(text).substr(text.find('=') + 1)));
    }
  }
  return std::nullopt;
}

std::string MimeAppsList::NewLineEnding() const {
  for (const Line& line : lines_) {
    // The first ending found is used for new lines, so a CR LF file gets CR LF lines; an empty
    // file or a lone unended line gets "\n".
    if (!line.ending.empty()) return line.ending;
  }
  return "\n";
}

void MimeAppsList::Set(std::string_view group, std::string_view key, std::string_view value) {
  const std::string entry = std::string(key) + "=" + std::string(value);
  const size_t none = lines_.size();
  size_t firstGroup = none, lastEntryOfFirst = none, found = none;
  bool inGroup = false, inFirst = false;
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Kind kind = Classify(i, &name);
    if (kind == Kind::Group) {
      inGroup = name == group;
      inFirst = inGroup && firstGroup == none;
      // With no entries yet, the insertion point is the header itself.
      if (inFirst) firstGroup = lastEntryOfFirst = i;
      continue;
    }
    if (kind != Kind::Entry || !inGroup) continue;
    if (inFirst) lastEntryOfFirst = i;
    // found is the first line of the key in any group of that name, not only the first group.
    if (name == key && found == none) found = i;
  }
  if (found != none) {
    lines_[found].text = entry;
    // Later lines of the same key would contradict it.
    inGroup = false;
    for (size_t i = 0; i < lines_.size();) {
      const Kind kind = Classify(i, &name);
      if (kind == Kind::Group) inGroup = name == group;
      if (i > found && kind == Kind::Entry && inGroup && name == key) {
        // i is not advanced after an erase, since the next line has moved into its place.
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      ++i;
    }
    return;
  }
  const std::string ending = NewLineEnding();
  if (firstGroup == none) {
    // A last line without an end gets one first, or the new header would be joined to it.
    if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = ending;
    lines_.push_back({"[" + std::string(group) + "]", ending});
    lines_.push_back({entry, ending});
    return;
  }
  if (lines_[lastEntryOfFirst].ending.empty()) lines_[lastEntryOfFirst].ending = ending;
  // The new entry goes right after the last entry, before any blank or comment lines that follow
  // it.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastEntryOfFirst) + 1, Line{entry, ending});
}

bool MimeAppsList::Remove(std::string_view group, std::string_view key) {
  bool inGroup = false, removed = false;
  std::string name;
  for (size_t i = 0; i < lines_.size();) {
    const Kind kind = Classify(i, &name);
    if (kind == Kind::Group) inGroup = name == group;
    if (kind == Kind::Entry && inGroup && name == key) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
      continue;
    }
    ++i;
  }
  return removed;
}

std::string MimeAppsList::Bytes() const {
  std::string out;
  for (const Line& line : lines_) out += line.text + line.ending;
  return out;
}

}  // namespace velmor::integration
