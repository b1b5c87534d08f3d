/*
 * ArchiveMasks joins the formats' mask lists into one ";"-separated string and then strips the
 * office masks from it. OpenDialogFilter turns such a string into Qt's two-entry filter by
 * splitting at ";" and joining the pieces with spaces.
 */
#include "app/forms/open_dialog_filter.h"

#include "common/text_utf.h"

namespace velmor::forms {

namespace {

constexpr std::string_view kOfficeMasks = "*.docx;*.xlsx;*.pptx;";

}  // namespace

std::string ArchiveMasks(const std::vector<std::string>& formatExtensionLists) {
  std::string masks;
  for (const std::string& list : formatExtensionLists) {
    if (list.empty() || list == "*.") continue;
    masks += list;
    masks += ';';
  }
  // Remove the office documents' masks wherever they occur, matching without regard to case.
  const std::string officeUpper = common::AsciiUpper(kOfficeMasks);
  // The search runs on an upper-cased copy made afresh each round, because erasing shifts the text
  // after at; the next search resumes at the same position, where the following text now sits.
  for (size_t at = common::AsciiUpper(masks).find(officeUpper); at != std::string::npos;
       at = common::AsciiUpper(masks).find(officeUpper, at)) {
    masks.erase(at, kOfficeMasks.size());
  }
  return masks;
}

std::string OpenDialogFilter(std::string_view allArchives, std::string_view masks, std::string_view allFiles) {
  std::string patterns;
  size_t start = 0;
  while (start < masks.size()) {
    size_t end = masks.find(';', start);
    if (end == std::string_view::npos) end = masks.size();
    // Empty pieces, such as the one after the trailing ";" or between ";;", add nothing;
    // "*.zip;*.jar;" gives "*.zip *.jar".
    if (end > start) {
      if (!patterns.empty()) patterns += ' ';
      patterns.append(masks.substr(start, end - start));
    }
    // end + 1 can pass masks.size(), which ends the loop.
    start = end + 1;
  }
  std::string filter(allArchives);
  filter += " (" + patterns + ");;";
  filter += allFiles;
  filter += " (*)";
  return filter;
}

}  // namespace velmor::forms
