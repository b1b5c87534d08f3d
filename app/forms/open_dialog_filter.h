#pragma once
// The filter of the open-archive dialog, built from the extension lists of the formats the
// engine can read.
#include <string>
#include <string_view>
#include <vector>

namespace velmor::forms {

// The masks of "all archives": each format's list ("*.zip;*.jar") followed by ";", skipping a
// format whose list is empty or exactly "*.", with every "*.docx;*.xlsx;*.pptx;" removed
// (without regard to case): office documents are ZIP files but nobody opens them as archives.
std::string ArchiveMasks(const std::vector<std::string>& formatExtensionLists);

// The dialog's filter in Qt's form: "<all archives> (*.zip *.jar ...);;<all files> (*)".
// allArchives and allFiles are the translated captions.
std::string OpenDialogFilter(std::string_view allArchives, std::string_view masks, std::string_view allFiles);

}  // namespace velmor::forms
