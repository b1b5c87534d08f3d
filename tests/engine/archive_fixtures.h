#pragma once
// Archives made at test time with the 7z command, from small trees of files.
#include <filesystem>
#include <map>
#include <string>

namespace velmor::test {

// Writes the files (relative path -> content) below dir.
void MakeTree(const std::filesystem::path& dir, const std::map<std::string, std::string>& files);

// Runs `7z a ARCHIVE <contents of srcDir>` from inside srcDir with extra switches; fails the test on error.
void Make7z(const std::filesystem::path& archive, const std::filesystem::path& srcDir, const std::string& switches = "");

}  // namespace velmor::test
