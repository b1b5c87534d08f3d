/*
 * Builds the list of archive formats from the loaded format library and answers which formats fit
 * a file name or format name. FromLibrary reads each handler's name, class ID, extensions and
 * abilities into a TJclCompressionArchiveFormat whose factory lambdas create that handler's
 * archive objects; Instance builds the shared list once. Lookups match lower-case extensions
 * against the base name, first with a three-digit volume number removed and then as given. They
 * return formats in registration order, library formats before RegisterFormat additions.
 */
#include "engine/format_registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "common/text_utf.h"
#include "engine/prop_variant.h"
#include "engine/sevenzip_library.h"

namespace velmor::engine {
namespace {

// Splits on any whitespace; runs of spaces and leading or trailing space give no empty words.
std::vector<std::string> SplitSpaces(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

// Only '/' separates directories here.
std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EndsWithExtension(std::string_view name, std::string_view ext) {
  // name ends with "." + ext, case-insensitive (ext is lower case)
  if (name.size() < ext.size() + 1) return false;
  // Example: "Backup.TAR" with "tar" matches, since the tail lowers to "tar" and a dot stands
  // before it; ".tar" alone also matches, being exactly one character longer than the extension.
  const std::string_view tail = name.substr(name.size() - ext.size());
  if (name[name.size() - ext.size() - 1] != '.') return false;
  return common::AsciiLower(tail) == ext;
}

bool IsThreeDigits(std::string_view s) {
  return s.size() == 3 && std::isdigit(static_cast<unsigned char>(s[0])) &&
         std::isdigit(static_cast<unsigned char>(s[1])) && std::isdigit(static_cast<unsigned char>(s[2]));
}

// Display names as the rest of the program knows them; other formats are "<name> archive".
std::string DisplayNameFor(const std::string& name) {
  // Names compare case-insensitively, so "ZIP" and "zip" both give "ZIP archive"; any other name
  // keeps its spelling, as "7z" gives "7z archive".
  const std::string lower = common::AsciiLower(name);
  if (lower == "gzip") return "GZip archive";
  if (lower == "bzip2") return "BZip2 archive";
  if (lower == "zip") return "ZIP archive";
  if (lower == "tar") return "TAR archive";
  return name + " archive";
}

}  // namespace

std::string TJclCompressionArchiveFormat::ArchiveExtensions() const {
  std::string out;
  for (const auto& e : Extensions) {
    if (!out.empty()) out += ';';
    // Example: extensions {"7z", "zip"} give "*.7z;*.zip"; no extensions give an empty string.
    out += "*." + e;
  }
  return out;
}

bool TJclCompressionArchiveFormat::MatchesFileName(std::string_view fileName) const {
  const std::string_view name = BaseName(fileName);
  for (const auto& e : Extensions) {
    if (EndsWithExtension(name, e)) return true;
  }
  return false;
}

// Case-insensitive on the name; IsZip itself comes from the name when the formats are read.
bool TJclCompressionArchiveFormat::CanEncrypt() const { return IsZip || common::AsciiLower(Name) == "7z"; }

std::string TJclCompressionArchiveFormat::AddExtensionFor(std::string_view archiveExtension) const {
  const std::string ext = common::AsciiLower(archiveExtension);
  // Extensions and AddExtensions are paired by position. An extension that is not listed, or that
  // lies past the end of the shorter list, gives an empty string, as does a "*" entry, which
  // FromLibrary stores empty.
  for (size_t i = 0; i < Extensions.size() && i < AddExtensions.size(); ++i) {
    if (Extensions[i] == ext) return AddExtensions[i];
  }
  return {};
}

std::string StripVolumeNumber(std::string_view fileName) {
  const size_t lastDot = fileName.find_last_of('.');
  if (lastDot == std::string_view::npos) return {};
  const std::string_view lastExt = fileName.substr(lastDot + 1);
  // Example: "a.7z.001" gives "a.7z".
  if (IsThreeDigits(lastExt)) return std::string(fileName.substr(0, lastDot));
  const size_t prevDot = fileName.find_last_of('.', lastDot - 1);
  // When the only dot is at 0, lastDot - 1 wraps to npos and the search finds that same dot again;
  // the lastDot == 0 test turns this into no result.
  if (prevDot == std::string_view::npos || lastDot == 0) return {};
  if (IsThreeDigits(fileName.substr(prevDot + 1, lastDot - prevDot - 1))) {
    // A number before the last extension is cut out, so "a.001.rar" gives "a.rar"; a name with no
    // volume number gives an empty string.
    return std::string(fileName.substr(0, prevDot)) + std::string(fileName.substr(lastDot));
  }
  return {};
}

TJclCompressionArchiveFormats& TJclCompressionArchiveFormats::Instance() {
  // The static local is built once, even with threads reaching it together; a null result from
  // FromLibrary falls back to an empty registry.
  static const std::unique_ptr<TJclCompressionArchiveFormats> instance = [] {
    auto r = FromLibrary(SevenZipLibrary::Instance());
    return r ? std::move(r) : std::make_unique<TJclCompressionArchiveFormats>();
  }();
  return *instance;
}

std::unique_ptr<TJclCompressionArchiveFormats> TJclCompressionArchiveFormats::FromLibrary(
    const SevenZipLibrary* library) {
  // A null library gives an empty registry, not null.
  auto registry = std::make_unique<TJclCompressionArchiveFormats>();
  if (!library) return registry;
  const uint32_t count = library->NumberOfFormats();
  for (uint32_t i = 0; i < count; ++i) {
    auto f = std::make_unique<TJclCompressionArchiveFormat>();
    PropVariant v;
    if (library->GetHandlerProperty(i, handler_prop::kName, v.Receive()) == S_OK) f->Name = v.AsUtf8().value_or("");
    // A format whose class ID is missing or not exactly GUID-sized cannot be created, so it is
    // left out, name and all.
    if (library->GetHandlerProperty(i, handler_prop::kClassID, v.Receive()) != S_OK) continue;
    const auto id = v.AsBytes();
    if (!id || id->size() != sizeof(GUID)) continue;
    std::memcpy(&f->ClassID, id->data(), sizeof(GUID));
    // Extensions are lower-cased so matching can compare lower-case text; AddExtensions keep their
    // case, with "*" stored as an empty string.
    if (library->GetHandlerProperty(i, handler_prop::kExtension, v.Receive()) == S_OK) {
      f->Extensions = SplitSpaces(common::AsciiLower(v.AsUtf8().value_or("")));
    }
    if (library->GetHandlerProperty(i, handler_prop::kAddExtension, v.Receive()) == S_OK) {
      for (const auto& a : SplitSpaces(v.AsUtf8().value_or(""))) f->AddExtensions.push_back(a == "*" ? "" : a);
    }
    if (library->GetHandlerProperty(i, handler_prop::kUpdate, v.Receive()) == S_OK) f->CanUpdate = v.AsBool().value_or(false);
    if (library->GetHandlerProperty(i, handler_prop::kKeepName, v.Receive()) == S_OK) f->KeepName = v.AsBool().value_or(false);
    f->DisplayName = DisplayNameFor(f->Name);
    f->IsZip = common::AsciiLower(f->Name) == "zip";
    // Base64 takes nearly any text file as an encoded stream; only its own extension opens it.
    f->DetectByContent = common::AsciiLower(f->Name) != "base64";
    const GUID clsid = f->ClassID;
    // The lambdas hold the library pointer, so the library must outlive every format built here
    // for handlers to be created.
    f->CreateInArchive = [library, clsid](TJclCompressionArchive&) {
      return library->Create<IInArchive>(clsid, IID_IInArchive);
    };
    // Only formats reporting update support get CreateOutArchive; FindUpdateFormats requires both.
    if (f->CanUpdate) {
      f->CreateOutArchive = [library, clsid]() { return library->Create<IOutArchive>(clsid, IID_IOutArchive); };
    }
    registry->formats_.push_back(std::move(f));
  }
  return registry;
}

void TJclCompressionArchiveFormats::RegisterFormat(TJclCompressionArchiveFormat format) {
  // Appended after the library's formats, so in every lookup a library format of the same name or
  // extension comes first.
  formats_.push_back(std::make_unique<TJclCompressionArchiveFormat>(std::move(format)));
}

std::vector<const TJclCompressionArchiveFormat*> TJclCompressionArchiveFormats::FindDecompressFormats(
    std::string_view fileName) const {
  std::vector<const TJclCompressionArchiveFormat*> out;
  // Example: for "dir/backup.7z.001" the stripped "backup.7z" is matched first, putting a format
  // listing "7z" ahead of one listing "001"; the second pass adds full-name matches not already
  // listed.
  const std::string stripped = StripVolumeNumber(BaseName(fileName));
  if (!stripped.empty()) {
    for (const auto& f : formats_) {
      if (f->MatchesFileName(stripped)) out.push_back(f.get());
    }
  }
  for (const auto& f : formats_) {
    if (f->MatchesFileName(fileName) && std::find(out.begin(), out.end(), f.get()) == out.end()) out.push_back(f.get());
  }
  return out;
}

std::vector<const TJclCompressionArchiveFormat*> TJclCompressionArchiveFormats::FindUpdateFormats(
    std::string_view fileName) const {
  std::vector<const TJclCompressionArchiveFormat*> out;
  for (const auto* f : FindDecompressFormats(fileName)) {
    if (f->CanUpdate && f->CreateOutArchive) out.push_back(f);
  }
  return out;
}

std::vector<const TJclCompressionArchiveFormat*> TJclCompressionArchiveFormats::FindCompressFormats(
    std::string_view fileName) const {
  // Compress and update lookups give the same list.
  return FindUpdateFormats(fileName);
}

const TJclCompressionArchiveFormat* TJclCompressionArchiveFormats::FindDecompressFormat(std::string_view fileName) const {
  auto all = FindDecompressFormats(fileName);
  // The first match in the order above; null when nothing fits.
  return all.empty() ? nullptr : all.front();
}

const TJclCompressionArchiveFormat* TJclCompressionArchiveFormats::FindCompressFormat(std::string_view fileName) const {
  auto all = FindCompressFormats(fileName);
  return all.empty() ? nullptr : all.front();
}

const TJclCompressionArchiveFormat* TJclCompressionArchiveFormats::FindByName(std::string_view name) const {
  const std::string wanted = common::AsciiLower(name);
  // Case-insensitive; of two formats with one name, the earlier registered wins.
  for (const auto& f : formats_) {
    if (common::AsciiLower(f->Name) == wanted) return f.get();
  }
  return nullptr;
}

}  // namespace velmor::engine
