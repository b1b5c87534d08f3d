#pragma once
// The system-information table that both deliverables compute at start-up. Its version code
// belongs to Windows releases; on Linux it is always 0 ("not recognised"), so every choice
// made by version code takes its "any other code" branch. The other fields describe the
// running system: Name from os-release, Architecture from the machine.
#include <cstdint>
#include <filesystem>
#include <string>

namespace velmor::common {

struct TOSTable {
  uint32_t Version = 0;      // 0: no Windows version
  std::string Name;          // os-release PRETTY_NAME (else NAME), e.g. "Debian GNU/Linux 12 (bookworm)"
  std::string CSDVersion;    // the kernel's name and release, e.g. "Linux 6.1.0-18-amd64"
  std::string BuildNumber;   // "BuildNumber : %u" with the kernel's major version
  std::string Architecture;  // "64-bit", "32-bit", "Intel Itanium Processor Family (IPF)", or empty
};

// Fills a table from the running system. osRelease: the os-release file to read (default
// /etc/os-release, else /usr/lib/os-release). Never throws; missing facts stay empty.
TOSTable DetectWindowsVersion(const std::filesystem::path& osRelease = {});

// The process's table, computed once on first use.
const TOSTable& OSTable();

// The Architecture text for a machine name as uname reports it ("x86_64" -> "64-bit").
std::string ArchitectureText(const std::string& machine);

// True when the machine's native architecture is x86-64 (whatever this program was built for).
bool IsNativeX64();

}  // namespace velmor::common
