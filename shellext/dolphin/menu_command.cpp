// velmor-menu-command: the launcher behind the Dolphin service menu. Dolphin starts it with the
// command's name and the selected paths; it writes the hand-off list file exactly as the GNOME
// Files menu does and starts Velmor with the command's code.
//   velmor-menu-command extract-here|extract-to-folder|smart-extract|compress-zip PATH...
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "common/platform_folders.h"
#include "shellext/hand_off_file.h"
#include "shellext/menu_rules.h"
#include "shellext/program_start.h"

namespace {

using namespace velmor::shell;

uint32_t OffsetOf(const std::string& name) {
  if (name == "extract-here") return kExtractHere;
  if (name == "extract-to-folder") return kExtractToFolder;
  if (name == "smart-extract") return kSmartExtract;
  if (name == "compress-zip") return kCompressToZip;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t offset = argc >= 2 ? OffsetOf(argv[1]) : 0;
  if (offset == 0 || argc < 3) {
    std::cerr << "usage: velmor-menu-command extract-here|extract-to-folder|smart-extract|compress-zip PATH...\n";
    return 64;
  }
  std::vector<std::string> paths(argv + 2, argv + argc);
  for (const std::string& path : paths) {
    // A path the list file cannot carry would be read back as other paths.
    if (!CanHandOff(path)) {
      std::cerr << "velmor-menu-command: a selected name cannot be handed to Velmor (line break or invalid UTF-8)\n";
      return 1;
    }
  }
  if (!WriteHandOffFile(velmor::common::AppDataDir(), HandOffLines(offset, paths))) {
    std::cerr << "velmor-menu-command: cannot write " << HandOffFile(velmor::common::AppDataDir()) << "\n";
    return 1;
  }
  const Launch launch = LaunchFor(offset, paths);
  const std::string program = VelmorProgram().string();
  ::execl(program.c_str(), program.c_str(), launch.argument.c_str(), static_cast<char*>(nullptr));
  std::cerr << "velmor-menu-command: cannot start " << program << ": " << std::strerror(errno) << "\n";
  return 1;
}
