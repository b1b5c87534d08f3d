#pragma once
// Free names for files that would otherwise replace an existing one: name(2).ext,
// name(3).ext, ... in the same folder.
#include <string>

namespace velmor::app {

// The first of path, folder/base(2).ext, folder/base(3).ext, ... at which nothing exists.
// The extension is the file name's text from its last "." (none for "README").
std::string UniqueName(const std::string& path);

// The same numbering starting at (2) even when path itself is free; used for proposals.
std::string ProposedNewName(const std::string& path);

}  // namespace velmor::app
