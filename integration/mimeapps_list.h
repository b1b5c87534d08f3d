#pragma once
// The freedesktop mimeapps.list file, read and changed without disturbing it: every line,
// group, comment, blank line, line end (LF or CR LF) and byte Velmor does not own stays as it
// was. Velmor owns only the lines it sets or removes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::integration {

inline constexpr std::string_view kDefaultApplications = "Default Applications";

class MimeAppsList {
 public:
  explicit MimeAppsList(std::string_view bytes = {});

  // The value of the first "key=value" line in a group of that name (spaces around "="
  // ignored), or nothing.
  std::optional<std::string> Get(std::string_view group, std::string_view key) const;

  // Sets the key in the first group of that name: its first line is rewritten in place
  // (keeping the line end), later lines of the same key in groups of that name are dropped
  // (the desktop would read only one). A missing key goes after the group's last entry; a
  // missing group is added at the end of the file.
  void Set(std::string_view group, std::string_view key, std::string_view value);

  // Removes every line of the key in groups of that name. True when there was one.
  bool Remove(std::string_view group, std::string_view key);

  // The file's text with the changes.
  std::string Bytes() const;

 private:
  struct Line {
    std::string text;    // without its end
    std::string ending;  // "\n", "\r\n" or "" (the last line of a file without a final end)
  };
  enum class Kind { Other, Group, Entry };
  Kind Classify(size_t index, std::string* name) const;
  std::string NewLineEnding() const;

  std::vector<Line> lines_;
};

}  // namespace velmor::integration
