// The menu decides "archive" from the extension alone, from a table of its own (the file
// manager's process never loads the format library). The table must cover every extension that
// the engine's archive formats claim.
#include <gtest/gtest.h>

#include <set>

#include "adapters/decoder_formats.h"
#include "engine/format_registry.h"
#include "shellext/menu_rules.h"

namespace velmor::test {
namespace {

TEST(ArchiveExtensions, CoverEveryExtensionOfTheEnginesArchiveFormats) {
  adapters::RegisterDecoderFormats("");
  // Pseudo-formats of the format library (executables, hashes, encodings, raw disks and
  // partitions) are left out on purpose: nearly any such file would count as an archive.
  const std::set<std::string> pseudo = {"PE", "ELF", "MachO", "TE", "COFF", "Hash", "Base64", "IHex", "MBR", "GPT",
                                        "FAT", "NTFS", "Ext", "APFS", "HFS", "LP", "Sparse", "UEFIc", "UEFIf", "SWF",
                                        "SWFc", "FLV", "Ppmd", "MsLZ", "Mub", "lzma86", "Compound", "Hxs", "APM", "Split",
                                        "Chm", "CramFS"};
  const auto& registry = engine::TJclCompressionArchiveFormats::Instance();
  size_t checked = 0;
  for (size_t i = 0; i < registry.GetDecompressFormatCount(); ++i) {
    const auto& format = registry.GetDecompressFormat(i);
    if (pseudo.count(format.Name)) continue;
    for (const std::string& ext : format.Extensions) {
      EXPECT_TRUE(shell::IsArchiveExtension("/x/a." + ext)) << format.Name << ": ." << ext;
      ++checked;
    }
  }
  EXPECT_GT(checked, 40u);
  for (const char* name : {"a.egg", "a.ALZ", "a.ace", "a.lzx", "a.tar.gz", "a.7z.001", "a.ZIP"}) {
    EXPECT_TRUE(shell::IsArchiveExtension(std::string("/x/") + name)) << name;
  }
  for (const char* name : {"a.txt", "README", "a.", "a.exe", "archive.zip.txt", "zip"}) {
    EXPECT_FALSE(shell::IsArchiveExtension(std::string("/x/") + name)) << name;
  }
}

}  // namespace
}  // namespace velmor::test
