/*
 * Builds real archives for the engine tests: MakeTree lays out files and empty folders from a
 * relative-path-to-content map, and Make7z then packs that finished folder with the 7z command
 * line, so MakeTree must run first on the same folder.
 */
#include "engine/archive_fixtures.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace velmor::test {

void MakeTree(const std::filesystem::path& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [rel, content] : files) {
    // A key ending in '/' makes an empty folder and its content string is ignored; for example,
    // "empty/" gives dir/empty.
    if (!rel.empty() && rel.back() == '/') {
      std::filesystem::create_directories(dir / rel);
    } else {
      WriteFile(dir / rel, content);
    }
  }
}

void Make7z(const std::filesystem::path& archive, const std::filesystem::path& srcDir, const std::string& switches) {
  std::string out;
  // Archiving "." from inside srcDir keeps the stored names relative, such as "docs/b.txt",
  // instead of carrying the temp folder's path.
  const int rc = RunCommand("cd " + ShellQuote(srcDir.string()) + " && 7z a -bd -y " + switches + " " +
                                ShellQuote(archive.string()) + " . >/dev/null",
                            &out);
  ASSERT_EQ(rc, 0) << out;
}

}  // namespace velmor::test
