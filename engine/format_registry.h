#pragma once
// The engine's format registry: every archive format the engine can read or write, found by
// file name. Filled from 7z.so's format table on first use; formats served by our own decoder
// libraries are registered after those.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/com_ptr.h"
#include "engine/sevenzip_interfaces.h"

namespace velmor::engine {

class TJclCompressionArchive;
class TJclDecompressArchive;
class TJclUpdateArchive;
class TJclCompressArchive;
class SevenZipLibrary;

struct TJclCompressionArchiveFormat {
  std::string Name;                    // the format's own name ("zip", "GZip")
  std::string DisplayName;             // "GZip archive"
  std::vector<std::string> Extensions; // "gz", "tgz", ... (lower case, no dot)
  std::vector<std::string> AddExtensions; // per extension: what the inner name gets ("" or ".tar")
  GUID ClassID{};
  bool CanUpdate = false;              // the format can be written and updated
  bool KeepName = false;
  bool IsZip = false;                  // names may need legacy code-page decoding
  // Tried when a file's name matches no format. Off for formats that take almost any file
  // (hashes, text encodings, raw images), which would make every file an "archive".
  bool DetectByContent = true;

  // Creates the reader for one archive object. Formats of 7z.so ignore the owner; our own
  // adapters read the password and volume names from it.
  std::function<ComPtr<IInArchive>(TJclCompressionArchive& owner)> CreateInArchive;
  // Creates the writer; empty for read-only formats.
  std::function<ComPtr<IOutArchive>()> CreateOutArchive;
  // Creates the decompression-family object; empty means the engine's own class.
  std::function<std::unique_ptr<TJclDecompressArchive>(const TJclCompressionArchiveFormat&, const std::string&,
                                                       uint64_t, bool)>
      CreateDecompressArchive;

  // "*.zip;*.jar;..." as JCL-style masks.
  std::string ArchiveExtensions() const;
  // True when a file name matches one of the format's masks (case-insensitive).
  bool MatchesFileName(std::string_view fileName) const;
  // The extension an unnamed inner stream gets for an archive with this extension ("tgz" -> ".tar").
  std::string AddExtensionFor(std::string_view archiveExtension) const;
  // Whether archives of this format can be written encrypted (ZIP and 7z; tar, WIM and the
  // single-stream formats store everything in the clear).
  bool CanEncrypt() const;
};

class TJclCompressionArchiveFormats {
 public:
  // The process-wide registry: 7z.so's formats on first use, then whatever was registered.
  static TJclCompressionArchiveFormats& Instance();

  // Appends a format (read-only formats of our own decoders).
  void RegisterFormat(TJclCompressionArchiveFormat format);

  // Formats whose masks match the file name, in registry order. For a numbered volume
  // ("a.7z.001", "a.001.zip") the formats of the name without the number come first.
  std::vector<const TJclCompressionArchiveFormat*> FindDecompressFormats(std::string_view fileName) const;
  std::vector<const TJclCompressionArchiveFormat*> FindUpdateFormats(std::string_view fileName) const;
  std::vector<const TJclCompressionArchiveFormat*> FindCompressFormats(std::string_view fileName) const;
  const TJclCompressionArchiveFormat* FindDecompressFormat(std::string_view fileName) const;
  const TJclCompressionArchiveFormat* FindCompressFormat(std::string_view fileName) const;
  const TJclCompressionArchiveFormat* FindByName(std::string_view name) const;

  size_t GetDecompressFormatCount() const { return formats_.size(); }
  const TJclCompressionArchiveFormat& GetDecompressFormat(size_t index) const { return *formats_[index]; }

  // Builds a registry from a loaded 7z.so (also used by tests with an explicit library).
  static std::unique_ptr<TJclCompressionArchiveFormats> FromLibrary(const SevenZipLibrary* library);

 private:
  std::vector<std::unique_ptr<TJclCompressionArchiveFormat>> formats_;
};

// The name without its volume number: "a.7z.001" -> "a.7z", "a.001.zip" -> "a.zip"; empty when
// the name is no numbered volume.
std::string StripVolumeNumber(std::string_view fileName);

}  // namespace velmor::engine
