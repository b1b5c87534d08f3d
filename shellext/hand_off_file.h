#pragma once
// Writing the hand-off list file that Velmor reads when started with a CTM code:
// <application-data folder>/Velmor/VelmorTemp.temp, UTF-8, one path a line, every line ending
// in CR LF, replaced whole on every command.
#include <filesystem>
#include <string>
#include <vector>

namespace velmor::shell {

std::filesystem::path HandOffFile(const std::filesystem::path& appData);

// Creates the folder when missing and writes the lines; false on any failure.
bool WriteHandOffFile(const std::filesystem::path& appData, const std::vector<std::string>& lines) noexcept;

}  // namespace velmor::shell
