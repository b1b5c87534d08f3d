/*
 * Creates a uniquely named folder under the system temporary folder and deletes it, contents
 * included, when the object is destroyed.
 */
#include "app/private_temp_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "common/platform_folders.h"

namespace velmor::app {

TPrivateTempFolder::TPrivateTempFolder() {
  // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created path.
  std::string pattern = (common::TempDir() / "velmor-XXXXXX").string();
  if (::mkdtemp(pattern.data())) path_ = pattern;  // mkdtemp makes it 0700
}

TPrivateTempFolder::~TPrivateTempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace velmor::app
