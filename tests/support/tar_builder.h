#pragma once
// Builds small POSIX tape archives byte for byte, so that tests control the stored names,
// types (file, folder, symbolic link, device) and modes. A name longer than 99 bytes goes
// into a pax extended header before its entry.
#include <string>
#include <vector>

namespace velmor::test {

struct TarEntrySpec {
  std::string name;
  std::string data;
  char type = '0';        // '0' file, '5' folder, '2' symbolic link, '3' character device
  std::string linkName = {};  // target of a symbolic link
  unsigned mode = 0644;
};

std::string BuildTar(const std::vector<TarEntrySpec>& entries);

}  // namespace velmor::test
