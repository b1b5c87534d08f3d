#pragma once
// One line of an add list: "name|path|F|R" (F: add the files lying in a folder, R: go into
// its sub-folders; anything but "1" is false, a missing flag is true), or a plain path, stored
// under its own file name with both flags true.
#include <string>
#include <string_view>
#include <vector>

namespace velmor::app {

struct TAddListLine {
  std::string name;  // the path inside the archive, relative
  std::string path;  // the file or folder on disk
  bool addFilesInDir = true;
  bool recurseIntoDir = true;
  int fieldCount = 1;  // how many "|"-separated fields the line had
};

// Splits at every "|" (empty fields stay).
std::vector<std::string> SplitFields(std::string_view line);

TAddListLine ParseAddListLine(std::string_view line);

}  // namespace velmor::app
