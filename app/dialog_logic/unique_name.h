#pragma once
// Free names for files that would otherwise replace an existing one: name(2).ext,
// name(3).ext, ... in the same folder.
#include <functional>
#include <string>

namespace velmor::app {

// The first of path, folder/base(2).ext, folder/base(3).ext, ... at which nothing exists.
// The extension is the file name's text from its last "." (none for "README").
std::string UniqueName(const std::string& path);

// The same with another idea of "taken": the first of path, base(2).ext, ... for which taken
// answers false.
std::string UniqueName(const std::string& path, const std::function<bool(const std::string&)>& taken);

// The same numbering starting at (2) even when path itself is free; used for proposals.
std::string ProposedNewName(const std::string& path);

}  // namespace velmor::app
