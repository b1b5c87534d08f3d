#include "app/cli/cli_commands.h"

#include <cstdio>

namespace velmor::cli {

std::string ListLine(const engine::TJclCompressionItem& item) {
  char crc[16] = "";
  if (item.HasCRC && !item.Directory()) std::snprintf(crc, sizeof crc, "%08X", item.CRC);
  std::string line;
  line += item.Directory() ? 'D' : 'F';
  line += '\t' + std::to_string(item.FileSize);
  line += '\t' + std::to_string(item.PackedSize);
  line += '\t';
  line += crc;
  line += '\t';
  line += item.Encrypted ? '1' : '0';
  line += '\t' + item.PackedName;
  return line;
}

int CommandList(app::Tzip_dm& session, const std::string& archive, std::ostream& out, std::ostream& err) {
  session.OpenArchive(archive, false);
  if (!session.Archive()) {
    err << "velmor-cli: cannot open " << archive << " as an archive (unknown format, damaged, or a wrong password)\n";
    return kExitCannotOpen;
  }
  for (const auto* item : session.SortedItems()) out << ListLine(*item) << '\n';
  out.flush();
  return kExitOk;
}

}  // namespace velmor::cli
