/*
 * Parses add-list lines: each line is split at every bar, and the fields fill a TAddListLine.
 */
#include "app/dialog_logic/add_list.h"

#include <filesystem>

namespace velmor::app {

std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t bar = line.find('|', start);
    // npos takes the rest of the line, so "a||" gives "a", "" and "".
    fields.emplace_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return fields;
}

TAddListLine ParseAddListLine(std::string_view line) {
  TAddListLine out;
  const auto fields = SplitFields(line);
  out.fieldCount = static_cast<int>(fields.size());
  if (fields.size() == 1) {
    out.path = fields[0];
    std::string trimmed = out.path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    // A plain path is stored under its last component: "/home/u/docs/" gives "docs".
    out.name = std::filesystem::path(trimmed).filename().string();
    return out;
  }
  out.name = fields[0];
  out.path = fields[1];
  // Only "1" sets a flag; missing fields keep their default of true.
  if (fields.size() > 2) out.addFilesInDir = fields[2] == "1";
  if (fields.size() > 3) out.recurseIntoDir = fields[3] == "1";
  return out;
}

}  // namespace velmor::app
