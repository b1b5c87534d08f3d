#pragma once
// Helpers shared by every test suite: temporary folders, files and running commands.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmor::test {

// The folder that this test process was given as HOME (fresh for every process).
std::filesystem::path SandboxDir();

// A new empty folder below the sandbox, named after the running test plus a counter.
std::filesystem::path MakeTempDir(const std::string& hint = "t");

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// Runs a command through /bin/sh; returns its exit status. stdout+stderr go to *output if given.
int RunCommand(const std::string& command, std::string* output = nullptr);

// Quotes a string for /bin/sh.
std::string ShellQuote(const std::string& s);

// Path of a program or plug-in built into the program folder (build/<flavour>/bin).
std::filesystem::path BinPath(const std::string& name);

// Path of a stored fixture under tests/data.
std::filesystem::path DataPath(const std::string& relative);

// The id of a process that has just ended (a child that exits at once), for files and folders
// named after a process that no longer runs.
int EndedProcessId();

// CRC-32 (IEEE) of a byte string, for checking extracted data.
uint32_t Crc32(const std::string& bytes);

// Gives a folder a default access list that grants everyone everything, so that the kernel
// makes new files in it with the mode asked for and does not apply the umask. False when the
// file system keeps no access lists.
bool GrantEveryoneByDefault(const std::filesystem::path& folder);

}  // namespace velmor::test
