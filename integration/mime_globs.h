#pragma once
// Which MIME types a file extension stands for, from the shared-mime-info database's glob
// lists (<data dir>/mime/globs2 of $XDG_DATA_HOME and $XDG_DATA_DIRS), the same lists the
// desktop uses to recognise files. Only simple "*.ext" globs count.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::integration {

class MimeGlobs {
 public:
  // Reads the glob lists of the user's and the system's data folders.
  MimeGlobs();
  // Reads the given globs2 files (tests).
  explicit MimeGlobs(const std::vector<std::filesystem::path>& files);

  // The MIME types of ".ZIP" / "zip": those of the highest weight among the globs that match
  // the extension (ASCII case ignored unless the glob is marked case-sensitive), text types
  // left out (".vhd" is also VHDL source, which Velmor must not take over). Empty when the
  // database does not know the extension.
  std::vector<std::string> TypesOf(std::string_view extension) const;

 private:
  struct Glob {
    int weight;
    std::string type;
    std::string suffix;  // after "*.", lower-cased unless caseSensitive
    bool caseSensitive;
  };
  void Read(const std::filesystem::path& file);
  std::vector<Glob> globs_;
};

}  // namespace velmor::integration
