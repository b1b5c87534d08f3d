#pragma once
// What the context menu offers for a selection and what each command hands to Velmor, decided
// from the selected paths alone (no archive is opened here).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::shell {

// Command offsets, counted from the first identifier of the menu request.
enum CommandOffset : uint32_t {
  kPreview = 1,
  kExtractWith = 2,
  kExtractHere = 3,
  kCompressWith = 4,
  kCompressToZip = 5,
  kExtractToFolder = 6,
  kOpenWith = 7,
  kSmartExtract = 8,
  kCompressAsAdmin = 9,
  kExtractAsAdmin = 10,
};
inline constexpr uint32_t kLastOffset = 10;

// True when "*" + the upper-cased extension is among the archive extensions Velmor reads
// (7-Zip's format library and our own decoders). "a.tar.gz" is judged by ".GZ".
bool IsArchiveExtension(std::string_view path);

// Every path is no existing folder, has none of the document/program extensions that some
// archive formats share (.EXE, .DOC, .DOCX, .XLS, .XLSX, .PPT, .PPTX), and has an archive
// extension. An empty selection is no archive selection.
bool IsArchiveSelection(const std::vector<std::string>& paths);

// A path the hand-off list file can carry as one line that Velmor reads back unchanged:
// absolute, valid UTF-8, no line feed or carriage return. Anything else could be read as
// other paths, so a selection holding such a path gets no command at all.
bool CanHandOff(std::string_view path);

// The folder that holds a path, with its trailing "/".
std::string FolderOf(std::string_view path);

// The name a new ZIP gets (without ".zip"): one existing file, its name up to its last ".";
// one path that is no file, its name; several paths, the name of the first one's folder.
std::string ProposedName(const std::vector<std::string>& paths);

// The file name without its last extension ("/in/data.zip" -> "data").
std::string NameWithoutExtension(std::string_view path);

// The lines a command writes into the hand-off list file.
std::vector<std::string> HandOffLines(uint32_t offset, const std::vector<std::string>& paths);

// How a command starts Velmor: its single argument ("CTM_3", or the archive's path for open
// and preview) and whether it runs as administrator. Empty argument: nothing is started.
struct Launch {
  std::string argument;
  bool administrator = false;
};
Launch LaunchFor(uint32_t offset, const std::vector<std::string>& paths);

// The caption's message id for an offset (several: the selection holds more than one path).
std::string_view CaptionId(uint32_t offset, bool several);

// The caption shown for an offset, translated by `translate`; offsets 5 and 6 have the proposed
// name and the folder name put in.
std::string Caption(uint32_t offset, const std::vector<std::string>& paths,
                    const std::function<std::string(std::string_view)>& translate);

// Puts text in place of the first "%s" of a pattern (a pattern without one is returned as is).
std::string FormatOne(std::string_view pattern, std::string_view text);

}  // namespace velmor::shell
