/*
 * Builds the system-information table from os-release and uname, computed once per process through
 * OSTable's function-local static. The Version field is never set here and keeps its default.
 * ReadOsRelease supplies Name, and uname supplies the kernel text, the major build number and the
 * architecture text.
 */
#include "common/os_version.h"

#include <cstdio>
#include <fstream>
#include <map>

#include <sys/utsname.h>

namespace velmor::common {
namespace {

// KEY=value or KEY="value" lines of os-release.
std::map<std::string, std::string> ReadOsRelease(const std::filesystem::path& file) {
  std::map<std::string, std::string> values;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // Drops a carriage return, so that files with CRLF endings give the same values.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line[0] == '#') continue;
    std::string value = line.substr(eq + 1);
    // Strips one pair of matching quotes: KEY="Debian 12" gives Debian 12, while a value opened
    // with one kind of quote and closed with the other is kept as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    values[line.substr(0, eq)] = value;
  }
  return values;
}

}  // namespace

std::string ArchitectureText(const std::string& machine) {
  if (machine == "x86_64") return "64-bit";
  if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return "32-bit";
  if (machine == "ia64") return "Intel Itanium Processor Family (IPF)";
  return {};
}

TOSTable DetectWindowsVersion(const std::filesystem::path& osRelease) {
  TOSTable table;
  try {
    std::map<std::string, std::string> release;
    if (!osRelease.empty()) {
      release = ReadOsRelease(osRelease);
    } else {
      release = ReadOsRelease("/etc/os-release");
      // A missing or empty /etc/os-release falls back to the second file; an explicit path has no
      // fallback.
      if (release.empty()) release = ReadOsRelease("/usr/lib/os-release");
    }
    table.Name = release.count("PRETTY_NAME") ? release["PRETTY_NAME"] : release["NAME"];
    struct utsname u {};
    if (uname(&u) == 0) {
      table.CSDVersion = std::string(u.sysname) + " " + u.release;
      unsigned major = 0;
      std::sscanf(u.release, "%u", &major);
      table.BuildNumber = "BuildNumber : " + std::to_string(major);
      table.Architecture = ArchitectureText(u.machine);
    }
  } catch (...) {
  }
  return table;
}

const TOSTable& OSTable() {
  static const TOSTable table = DetectWindowsVersion();
  return table;
}

bool IsNativeX64() {
  struct utsname u {};
  return uname(&u) == 0 && std::string(u.machine) == "x86_64";
}

}  // namespace velmor::common
