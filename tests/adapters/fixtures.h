#pragma once
// Small archives built at test time, and helpers to run velmor-cli and look at what it wrote.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace velmor::test {

// An ACE 1.0 archive of stored members, written from the format's published layout.
struct StoredAceMember {
  std::string name;  // as stored ("\" separates folders)
  std::string data;
};
std::string BuildStoredAce(const std::vector<StoredAceMember>& members);

// An EGG archive with no entries: the header, the end of its header fields, the final end.
std::string BuildEmptyEgg();

// A sample below tests/data/samples ("egg/low.alz").
std::filesystem::path Sample(const std::string& relative);

// "velmor-cli" of the program folder, quoted for the shell.
std::string Cli();

// Every regular file below dir, as paths relative to it.
std::set<std::string> FilesBelow(const std::filesystem::path& dir);

// CRC-32 of a file, read in pieces.
uint32_t FileCrc32(const std::filesystem::path& file);

// Runs a program (no shell, its output discarded) and waits for it; the exit status and the
// program's peak resident memory in KiB, sampled while it runs.
struct MeasuredRun {
  int status = -1;
  long maxResidentKiB = 0;
};
MeasuredRun RunMeasured(const std::vector<std::string>& argv);

}  // namespace velmor::test
