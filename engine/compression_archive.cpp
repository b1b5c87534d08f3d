/*
 * Opens an archive, either one file or a set of volumes read as a single stream, through the
 * Sevenzip library's reader, lists its entries into items_, and extracts or tests them.
 * OpenAndList opens the reader once, records damage flags, then LoadItems rebuilds the entry list;
 * Extract works from that list and the open reader. Extraction uses one reader, or, when the
 * format lets entries be read apart and several workers are chosen, makes folders first with one
 * reader and then spreads files over extra readers opened on the same file. Per-operation fields
 * such as DestinationDir, bytesWritten_ and LibraryCallFailure are set before a run and reset
 * after it. Library results and callback failures become exceptions through Check and
 * RaiseLibraryCallFailure.
 */
#include "engine/compression_archive.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_set>

#include <sys/stat.h>
#include <cstdio>
#include <filesystem>

#include "common/text_utf.h"
#include "engine/compression_error.h"
#include "engine/archive_hooks_observer.h"
#include "engine/extract_callback.h"
#include "engine/extract_workers.h"
#include "engine/parallel_extraction.h"
#include "engine/file_streams.h"
#include "engine/library_name_mode.h"
#include "engine/sevenzip_library.h"
#include "engine/open_callback.h"
#include "engine/prop_variant.h"

namespace velmor::engine {
namespace {

// How far into a file the library looks for an archive's start (self-extracting archives).
constexpr uint64_t kMaxCheckStartPosition = 4 * 1024 * 1024;

// Prints the code's bits as an unsigned 32-bit value in eight hex digits, so failure codes, which
// are negative as HRESULT, show without a minus sign; the buffer holds the eight digits plus the
// terminator.
std::string HresultText(HRESULT hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<uint32_t>(hr));
  return buf;
}

// E_ABORT gets its own exception type so callers can tell a cancelled run from a failed one; any
// other code but S_OK, S_FALSE included, throws the general error with the hex code and the step
// name.
void Check(HRESULT hr, const char* what) {
  if (hr == S_OK) return;
  if (hr == E_ABORT) throw EJclCompressionAbort(std::string(what) + ": cancelled", hr);
  throw EJclCompressionError(std::string("Sevenzip: Error result (") + HresultText(hr) + ") \"" + what + "\"", hr);
}

// "", ".", "./", "/." and the like: a folder entry for the archive's root itself.
bool NamesArchiveRoot(std::string_view name) {
  // Strips leading slashes of either kind, then one "./" or ".\" prefix, and repeats. Example
  // "/./\.": drop "/" giving "./\.", drop "./" giving "\.", drop "\" giving ".", which names the
  // root. "a/." is not the root, as it starts with "a".
  for (;;) {
    while (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.remove_prefix(1);
    if (name.rfind("./", 0) == 0 || name.rfind(".\\", 0) == 0) {
      name.remove_prefix(2);
      continue;
    }
    return name.empty() || name == ".";
  }
}

// Archive properties: where the archive starts in its file, and how many bytes it takes.
constexpr PROPID kpidOffset = 36;
constexpr PROPID kpidPhySize = 44;

// Whether bytes other than zeros follow the end the library found for the archive. The library
// leaves that judgement to its caller; zeros after the end are padding (tar's records).
bool DataAfterEnd(IInArchive& reader, IInStream& stream) {
  // At most 64 KiB after the end are read; a longer tail counts as data after the end without
  // being read.
  constexpr uint64_t kMaxTailRead = 64 * 1024;
  PropVariant v;
  // With no physical size, or a size of 0, there is nothing to measure against, so no data after
  // the end is reported.
  if (reader.GetArchiveProperty(kpidPhySize, v.Receive()) != S_OK) return false;
  const uint64_t physical = v.AsUInt64().value_or(0);
  if (physical == 0) return false;
  uint64_t offset = 0;
  // A format that reports no offset is taken to start at byte 0 of the stream.
  if (reader.GetArchiveProperty(kpidOffset, v.Receive()) == S_OK) offset = v.AsUInt64().value_or(0);
  uint64_t position = 0, size = 0;
  // Seek origin 1 is the current position and 2 is the end: the first call records where the
  // stream stands so it can be put back, the second gives the file's size.
  if (stream.Seek(0, 1, &position) != S_OK || stream.Seek(0, 2, &size) != S_OK) return false;
  const uint64_t end = offset + physical;
  bool found = false;
  // Example: offset 0, physical size 1000, file size 1512: the 512 bytes from 1000 on are read,
  // and only a nonzero byte among them sets found.
  if (end < size) {
    found = size - end > kMaxTailRead;
    std::vector<char> tail(static_cast<size_t>(std::min(size - end, kMaxTailRead)));
    uint32_t got = 0;
    if (!found && stream.Seek(static_cast<int64_t>(end), 0, nullptr) == S_OK &&
        stream.Read(tail.data(), static_cast<uint32_t>(tail.size()), &got) == S_OK) {
      // Only the bytes the read delivered (got) are checked, which may be fewer than the tail's
      // size.
      found = std::any_of(tail.begin(), tail.begin() + got, [](char c) { return c != 0; });
    }
  }
  // The position is restored on every path past the size query, as the reader was opened on this
  // same stream and reads from it later.
  stream.Seek(static_cast<int64_t>(position), 0, nullptr);
  return found;
}

// Formats that store their entries without compressing them: the packed size they report is
// the stored bytes with headers and padding, and a ratio from it would be noise.
bool StoresWithoutCompression(std::string_view formatName) {
  // Compared after lowercasing and only as whole names, so "TAR" matches but a name that merely
  // contains "tar" does not.
  static constexpr std::string_view kStoring[] = {"tar", "cpio", "ar", "iso", "udf", "fat", "ntfs", "ext", "hfs"};
  const std::string lower = common::AsciiLower(formatName);
  return std::find(std::begin(kStoring), std::end(kStoring), lower) != std::end(kStoring);
}

// Entries that share a packed block with another entry have no packed size of their own.
void MarkSharedPackedSizes(std::vector<TJclCompressionItem>& items, const std::vector<std::optional<uint64_t>>& blocks) {
  // Block numbers are sorted so equal_range can count the entries in each block. Example: blocks
  // {0, 0, 1, none}: entries 0 and 1 lose OwnPackedSize, entry 2 keeps it, entry 3 has no block
  // and is left as it is.
  std::vector<uint64_t> sorted;
  for (const auto& block : blocks) {
    if (block) sorted.push_back(*block);
  }
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < items.size() && i < blocks.size(); ++i) {
    if (!blocks[i]) continue;
    const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), *blocks[i]);
    if (last - first > 1) items[i].OwnPackedSize = false;
  }
}

}  // namespace

TJclCompressionArchive::TJclCompressionArchive(const TJclCompressionArchiveFormat& format, std::string volumeName,
                                               uint64_t volumeMaxSize, bool volumeMask)
    : format_(format), volumeName_(std::move(volumeName)), volumeMaxSize_(volumeMaxSize), volumeMask_(volumeMask) {
  // With a volume mask each volume found on disk is listed with its size; if none is found, the
  // pattern expanded with number 1 is listed with size 0, so the volume list has at least one
  // entry after construction.
  if (volumeMask_) {
    for (const auto& v : ExistingVolumes(volumeName_)) {
      std::error_code ec;
      volumes_.push_back({v.string(), {}, std::filesystem::file_size(v, ec)});
    }
    if (volumes_.empty()) volumes_.push_back({ExpandVolumePattern(volumeName_, 1), {}, 0});
  } else {
    std::error_code ec;
    const auto size = std::filesystem::file_size(volumeName_, ec);
    // A single file whose size cannot be read is recorded with size 0.
    volumes_.push_back({volumeName_, {}, ec ? 0 : size});
  }
}

TJclCompressionArchive::~TJclCompressionArchive() { ReleaseReader(); }

// Close comes before Reset so the reader ends its use of the archive stream first; clearing
// opened_ makes the next OpenAndList open the archive again.
void TJclCompressionArchive::ReleaseReader() {
  if (reader_) {
    reader_->Close();
    reader_.Reset();
  }
  opened_ = false;
}

// An entry's own path wins. Otherwise the name comes from the first volume: volume number
// stripped, last extension removed and replaced by what the format adds for it, or else by the
// entry's reported extension. Example: "backup.gz" with no format mapping and entry extension
// "tar" gives "backup.tar". A leading dot (dot == 0) is not an extension, so ".hidden" keeps its
// whole name.
std::string TJclCompressionArchive::GetNestedArchiveName(const TJclCompressionItem& item) const {
  if (!item.PackedName.empty()) return item.PackedName.str();
  const std::filesystem::path first = volumes_.empty() ? volumeName_ : volumes_[0].FileName;
  std::string name = first.filename().string();
  const std::string stripped = StripVolumeNumber(name);
  if (!stripped.empty()) name = stripped;
  const size_t dot = name.find_last_of('.');
  std::string ext;
  if (dot != std::string::npos && dot > 0) {
    ext = name.substr(dot + 1);
    name.resize(dot);
  }
  std::string add = format_.AddExtensionFor(ext);
  if (add.empty() && !item.PackedExtension().empty()) add = "." + item.PackedExtension();
  return name + add;
}

// Resets every entry's outcome to no operation before a new run reports on them.
void TJclCompressionArchive::ClearOperationSuccess() {
  for (auto& item : items_) item.OperationSuccess = TJclCompressionOperationSuccess::osNoOperation;
}

namespace {

// Tells a reader how many threads its decoder may use (the library's "mt"; a format without
// the setting is left as it is). A decoder that splits one stream between threads (LZMA2)
// would otherwise take every processor in each of several readers at once.
void LimitDecoderThreads(IInArchive& reader, unsigned threads) {
  // A format without ISetProperties keeps its decoder as it is; the result of SetProperties is not
  // checked, so a format that refuses "mt" keeps its own thread setting.
  ComPtr<IInArchive> r(&reader);
  auto props = r.Query<ISetProperties>(IID_ISetProperties);
  if (!props) return;
  const wchar_t* name = L"mt";
  PropVariant value;
  SetPropUInt32(value.Receive(), threads);
  PROPVARIANT raw = value.Raw();
  props->SetProperties(&name, &raw, 1);
}

// The archive's file, or its volumes as one stream.
ComPtr<IInStream> OpenArchiveStream(bool volumeMask, const std::vector<TJclCompressionVolume>& volumes,
                                    const std::string& volumeName) {
  ComPtr<IInStream> stream;
  // With a mask every listed volume is joined into one stream in list order; otherwise volumeName_
  // is opened directly. A failed open returns an empty pointer.
  if (volumeMask) {
    std::vector<std::filesystem::path> files;
    for (const auto& v : volumes) files.emplace_back(v.FileName);
    auto multi = MultiVolumeInStream::Open(files);
    if (multi) stream = ComPtr<IInStream>(multi.Get());
  } else {
    auto single = InFileStream::Open(volumeName);
    if (single) stream = ComPtr<IInStream>(single.Get());
  }
  return stream;
}

}  // namespace

// The stream, reader and open are done only on the first call; later calls only rebuild the entry
// list. A failed open drops the reader, so opened_ stays false and the next call tries again.
void TJclCompressionArchive::OpenAndList() {
  if (!opened_) {
    ComPtr<IInStream> stream = OpenArchiveStream(volumeMask_, volumes_, volumeName_);
    if (!stream) throw EJclCompressionError("Cannot open " + volumeName_);
    if (!format_.CreateInArchive) throw EJclCompressionError("No reader for " + format_.Name);
    reader_ = format_.CreateInArchive(*this);
    if (!reader_) throw EJclCompressionError("Sevenzip: Failed to get in archive interface for " + format_.Name);
    const std::filesystem::path first = volumes_.empty() ? volumeName_ : volumes_[0].FileName;
    auto callback = MakeCom<OpenCallback>(*this, first.parent_path(), first.filename().string());
    const uint64_t maxCheck = kMaxCheckStartPosition;
    // Cleared here so that RaiseLibraryCallFailure reports only a failure a callback records
    // during this Open.
    LibraryCallFailure.Clear();
    const HRESULT hr = reader_->Open(stream.Get(), &maxCheck, callback.Get());
    if (hr != S_OK) {
      reader_.Reset();
      // A failure recorded by a callback is thrown ahead of the result code. S_FALSE means the
      // reader did not accept the data, worded by whether a password was asked for.
      RaiseLibraryCallFailure("Open");
      if (hr == S_FALSE) {
        throw EJclCompressionError(callback->PasswordWasAsked() ? "Wrong password or damaged archive"
                                                                : "Not an archive of this format");
      }
      Check(hr, "Open");
    }
    opened_ = true;
    // Damage is reset on each new open and filled from the reader's error and warning flags.
    damage_ = {};
    ReadDamageFlags();
    // After headers that could not be read everything looks like data after the end.
    if (!damage_.Any() && DataAfterEnd(*reader_, *stream)) damage_.dataAfterEnd = true;
  }
  // Runs on every call, even when already open, so the list is rebuilt each time.
  LoadItems();
}

// Opens a second, independent reader for parallel extraction. Any failure returns an empty pointer
// and the caller goes on with the readers it has; the count check ensures indices into items_ name
// the same entries in this reader.
ComPtr<IInArchive> TJclCompressionArchive::OpenAnotherReader() {
  ComPtr<IInStream> stream = OpenArchiveStream(volumeMask_, volumes_, volumeName_);
  if (!stream || !format_.CreateInArchive) return {};
  ComPtr<IInArchive> reader = format_.CreateInArchive(*this);
  if (!reader) return {};
  const std::filesystem::path first = volumes_.empty() ? volumeName_ : volumes_[0].FileName;
  auto callback = MakeCom<OpenCallback>(*this, first.parent_path(), first.filename().string());
  const uint64_t maxCheck = kMaxCheckStartPosition;
  uint32_t count = 0;
  if (reader->Open(stream.Get(), &maxCheck, callback.Get()) != S_OK || reader->GetNumberOfItems(&count) != S_OK ||
      count != items_.size()) {
    return {};  // the file changed since it was listed, or the reader refuses: one reader does it all
  }
  return reader;
}

void TJclCompressionArchive::ReadDamageFlags() {
  if (reader_) ReadDamageFlags(*reader_);
}

// Error and warning flags are merged. Header, encrypted-header and unavailable-start errors all
// count as header damage. Flags are only ever set here, so they accumulate until OpenAndList
// resets damage_.
void TJclCompressionArchive::ReadDamageFlags(IInArchive& reader) {
  uint32_t flags = 0;
  PropVariant v;
  if (reader.GetArchiveProperty(kpidErrorFlags, v.Receive()) == S_OK) flags |= v.AsUInt32().value_or(0);
  if (reader.GetArchiveProperty(kpidWarningFlags, v.Receive()) == S_OK) flags |= v.AsUInt32().value_or(0);
  if (flags & (kArcErrorHeaders | kArcErrorEncryptedHeaders | kArcErrorUnavailableStart)) damage_.headersError = true;
  if (flags & kArcErrorUnexpectedEnd) damage_.unexpectedEnd = true;
  if (flags & kArcErrorDataAfterEnd) damage_.dataAfterEnd = true;
}

// Results reported for single entries during extraction feed the same damage flags as the
// archive-wide ones.
void TJclCompressionArchive::NoteEntryResult(int32_t opRes) {
  if (opRes == kHeadersError) damage_.headersError = true;
  if (opRes == kUnexpectedEnd) damage_.unexpectedEnd = true;
  if (opRes == kDataAfterEnd) damage_.dataAfterEnd = true;
}

// Sums the volume sizes recorded at construction, which include 0 for a volume whose size was not
// read.
uint64_t TJclCompressionArchive::ArchiveBytes() const {
  uint64_t total = 0;
  for (const auto& v : volumes_) total += v.Size;
  return total;
}

// bytesWritten_ is a running total for one extraction (Extract resets it); the return value is the
// output guard's verdict on going on.
bool TJclCompressionArchive::NoteBytesWritten(uint64_t bytes) {
  bytesWritten_ += bytes;
  ArchiveHooksObserver observer(*this);
  return OutputGuardAllows(*this, bytesWritten_, observer);
}

// Clears the entries and their name storage together, and increments itemsGeneration_ on each
// rebuild.
void TJclCompressionArchive::LoadItems() {
  items_.clear();
  names_.Clear();
  ++itemsGeneration_;
  uint32_t count = 0;
  Check(reader_->GetNumberOfItems(&count), "GetNumberOfItems");
  items_.resize(count);
  const bool legacy = format_.IsZip;
  // Names are kept in names_, one block each. ZIP names stored without the UTF-8 flag are
  // kept as their raw bytes in PackedName until
  // every name is read and the code page is chosen; rawName marks them.
  std::vector<bool> rawName;
  if (legacy) rawName.resize(count, false);
  // Only ZIP names can need byte recovery, and the library's legacy naming mode decides how bytes
  // were turned into wide characters.
  const bool bytesAsCodePoints =
      legacy && LibraryLegacyNameMode(SevenZipLibrary::Instance()) == LegacyNameMode::BytesAsCodePoints;
  const bool storesOnly = StoresWithoutCompression(format_.Name);
  // The packed block of each entry, where the format groups entries into blocks.
  std::vector<std::optional<uint64_t>> blocks(count);
  PropVariant v;
  for (uint32_t i = 0; i < count; ++i) {
    TJclCompressionItem& item = items_[i];
    item.Index = i;
    // Outside ZIP, flagged stays true and names are taken as the library decoded them; in ZIP, a
    // name counts as flagged only when the characteristics string contains "UTF8".
    bool flagged = true;
    if (legacy) {
      flagged = reader_->GetProperty(i, kpidCharacts, v.Receive()) == S_OK &&
                v.AsUtf8().value_or("").find("UTF8") != std::string::npos;
    }
    if (reader_->GetProperty(i, kpidPath, v.Receive()) == S_OK) {
      if (auto w = v.AsWide()) {
        std::optional<std::string> bytes;
        // bytes can only be set when flagged is false, which only happens for ZIP, so rawName,
        // sized only for ZIP, is indexed only when it has entries.
        if (!flagged) bytes = RecoverNameBytes(*w, bytesAsCodePoints);
        if (bytes) {
          item.PackedName.AssignIn(names_, *bytes);
          rawName[i] = true;
        } else {
          item.PackedName.AssignIn(names_, common::WideToUtf8(*w));
        }
      }
    }
    if (reader_->GetProperty(i, kpidIsDir, v.Receive()) == S_OK && v.AsBool().value_or(false)) {
      item.Kind = TJclCompressionItemKind::ikDirectory;
    }
    if (reader_->GetProperty(i, kpidSize, v.Receive()) == S_OK) {
      const auto size = v.AsUInt64();
      // SizeKnown tells an absent size apart from a real size of 0.
      item.FileSize = size.value_or(0);
      item.SizeKnown = size.has_value();
    }
    std::optional<uint64_t> packed;
    if (reader_->GetProperty(i, kpidPackSize, v.Receive()) == S_OK) packed = v.AsUInt64();
    item.PackedSize = packed.value_or(0);
    // No packed size, or a format that only stores, means no packed size of the entry's own;
    // MarkSharedPackedSizes later also clears it for entries in a shared block.
    item.OwnPackedSize = packed.has_value() && !storesOnly;
    if (reader_->GetProperty(i, kpidBlock, v.Receive()) == S_OK) {
      if (auto block = v.AsUInt64()) blocks[i] = block;
    }
    if (reader_->GetProperty(i, kpidAttrib, v.Receive()) == S_OK) item.Attributes = v.AsUInt32().value_or(0);
    // Only the low 16 bits of the POSIX mode are kept.
    if (reader_->GetProperty(i, kpidPosixAttrib, v.Receive()) == S_OK) item.PosixAttributes = static_cast<uint16_t>(v.AsUInt32().value_or(0));
    if (reader_->GetProperty(i, kpidMTime, v.Receive()) == S_OK) item.LastWriteTime = v.AsFileTime().value_or(0);
    if (reader_->GetProperty(i, kpidCTime, v.Receive()) == S_OK) item.SetCreationTime(v.AsFileTime().value_or(0));
    if (reader_->GetProperty(i, kpidATime, v.Receive()) == S_OK) item.SetLastAccessTime(v.AsFileTime().value_or(0));
    if (reader_->GetProperty(i, kpidCRC, v.Receive()) == S_OK) {
      if (auto crc = v.AsUInt32()) {
        item.CRC = *crc;
        item.HasCRC = true;
      }
    }
    if (reader_->GetProperty(i, kpidEncrypted, v.Receive()) == S_OK) item.Encrypted = v.AsBool().value_or(false);
    if (reader_->GetProperty(i, kpidSymLink, v.Receive()) == S_OK) {
      if (auto link = v.AsUtf8(); link && !link->empty()) {
        item.SetSymLink(std::move(*link));
        item.IsSymLink = true;
      }
    }
    if (reader_->GetProperty(i, kpidHardLink, v.Receive()) == S_OK) item.SetHardLink(v.AsUtf8().value_or(""));
    // The extension is only read for unnamed entries outside ZIP; GetNestedArchiveName uses it to
    // build a name.
    if (item.PackedName.empty() && !legacy && reader_->GetProperty(i, kpidExtension, v.Receive()) == S_OK) {
      item.SetPackedExtension(v.AsUtf8().value_or(""));
    }
    // A zero-size entry with the directory attribute and a name ending in '/' is taken as a folder
    // even when the reader did not say so.
    if (!item.Directory() && (item.Attributes & FILE_ATTRIBUTE_DIRECTORY) && item.FileSize == 0 &&
        !item.PackedName.empty() && item.PackedName.back() == '/') {
      item.Kind = TJclCompressionItemKind::ikDirectory;
    }
  }
  // Legacy names are decoded only after every name is read, so the code page is chosen from all of
  // them; RootEntry comes last as it needs the final names and kinds.
  if (legacy) DecodeLegacyNames(rawName);
  MarkSharedPackedSizes(items_, blocks);
  for (auto& item : items_) item.RootEntry = item.Directory() && NamesArchiveRoot(item.PackedName);
}

void TJclCompressionArchive::DecodeLegacyNames(const std::vector<bool>& rawName) {
  // Names of plain ASCII read the same in every code page, so only the others take part in
  // the choice and need decoding.
  const auto ascii = [](std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  // The candidate names are copies; they are freed before the decoding pass so both sets of
  // strings are not held at the peak.
  std::vector<std::string> candidates;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (rawName[i] && !ascii(items_[i].PackedName)) candidates.push_back(items_[i].PackedName.str());
  }
  if (candidates.empty()) return;
  const std::string codePage = ChooseCodePage(candidates, NameCodePage);
  candidates.clear();
  candidates.shrink_to_fit();
  for (size_t i = 0; i < items_.size(); ++i) {
    if (rawName[i] && !ascii(items_[i].PackedName)) {
      // Raw names of plain ASCII are left as stored, since their bytes read the same as UTF-8.
      items_[i].PackedName.AssignIn(names_, DecodeCodePage(items_[i].PackedName, codePage));
    }
  }
}

// Lists the archive; the archive is opened first if it is not open yet.
void TJclCompressionArchive::ListFiles() { OpenAndList(); }

// A null list extracts the whole archive, 0xFFFFFFFF being the library's count for all items; an
// empty list returns S_OK without calling the reader. FinishFolders runs whatever the result.
HRESULT TJclCompressionArchive::ExtractWithOneReader(const std::vector<uint32_t>* indices,
                                                     const std::filesystem::path& dest, bool keepPaths, bool testOnly,
                                                     ExtractObserver& observer) {
  CallingThreadHost host(*this, observer);
  auto callback = MakeCom<ExtractCallback>(*this, host, dest, keepPaths, testOnly);
  HRESULT hr;
  if (indices) {
    hr = indices->empty() ? S_OK
                          : reader_->Extract(indices->data(), static_cast<uint32_t>(indices->size()), testOnly ? 1 : 0,
                                             callback.Get());
  } else {
    hr = reader_->Extract(nullptr, 0xFFFFFFFFu, testOnly ? 1 : 0, callback.Get());
  }
  callback->FinishFolders();
  return hr;
}

// Parallel reading needs one file (no volumes), an open reader, a listed format, a non-solid
// archive, no links, and no two files writing the same target.
bool TJclCompressionArchive::EntriesReadIndependently(const std::vector<uint32_t>& indices, bool keepPaths) {
  if (volumeMask_ || !reader_) return false;
  static constexpr std::string_view kIndependent[] = {"zip", "7z", "rar", "rar5", "iso", "udf"};
  std::string name = format_.Name;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (std::find(std::begin(kIndependent), std::end(kIndependent), name) == std::end(kIndependent)) return false;
  PropVariant v;
  if (reader_->GetArchiveProperty(kpidSolid, v.Receive()) == S_OK && v.AsBool().value_or(false)) return false;
  // Entries that depend on each other's order: links (a link's target, a file written through a
  // linked folder) and two entries with the same target (the later one meets the earlier file).
  std::unordered_set<std::string_view> targets;
  targets.reserve(indices.size());
  for (const uint32_t index : indices) {
    if (index >= items_.size()) continue;
    const TJclCompressionItem& item = items_[index];
    uint32_t mode = item.PosixAttributes;
    // Without a POSIX mode, the Unix mode is taken from the high 16 bits of Attributes when the
    // Unix-extension bit is set.
    if (mode == 0 && (item.Attributes & FILE_ATTRIBUTE_UNIX_EXTENSION)) mode = item.Attributes >> 16;
    if (item.IsSymLink || !item.HardLink().empty() || (mode & S_IFMT) == S_IFLNK) return false;
    if (item.Directory()) continue;
    std::string_view target = item.PackedName;
    // Without paths only the last name part is the target, so "a/x.txt" and "b/x.txt" clash as
    // "x.txt" and force one reader.
    if (!keepPaths) {
      if (const size_t slash = target.find_last_of("/\\"); slash != std::string_view::npos) {
        target.remove_prefix(slash + 1);
      }
    }
    if (!targets.insert(target).second) return false;
  }
  return true;
}

// Worker count 1, or fewer than two entries, means one reader. A count of 0 in the request asks
// ForcedWorkerCount, and 0 from it means a choice from processors, entry counts and the selected
// bytes.
unsigned TJclCompressionArchive::WorkersFor(const ExtractRequest& request, const std::vector<uint32_t>& indices) {
  if (request.workers == 1 || indices.size() < 2) return 1;
  unsigned workers = request.workers ? request.workers : ForcedWorkerCount();
  if (workers == 1) return 1;
  if (workers == 0) {
    uint64_t bytes = 0;
    for (const uint32_t index : indices) bytes += items_[index].FileSize;
    workers = ChooseWorkerCount(UsableProcessors(), items_.size(), indices.size(), bytes);
    // Checking that the entries can be read apart costs memory for each of them (a million
    // entries: tens of MiB at the extraction's peak); not worth it when one reader it is.
    if (workers == 1) return 1;
  }
  // The independence check runs last, as it is the costly step.
  if (!EntriesReadIndependently(indices, request.keepPaths)) return 1;
  return workers;
}

// Opens the archive if needed, builds the list of indices, picks the worker count, extracts, then
// resets the per-operation fields and fills the report with every entry's outcome.
ExtractReport TJclCompressionArchive::Extract(const ExtractRequest& request, ExtractObserver& observer) {
  if (!opened_) OpenAndList();
  std::filesystem::path dest = request.destination;
  if (!request.testOnly) {
    std::error_code ec;
    std::filesystem::create_directories(dest, ec);
    // The destination is made and normalized only when writing; errors from creating it are
    // ignored here.
    dest = std::filesystem::absolute(dest, ec).lexically_normal();
  }
  // DestinationDir keeps the path as given, not the absolute normalized one used for writing.
  DestinationDir = request.destination;
  AutoCreateSubDir = request.keepPaths;
  bytesWritten_ = 0;
  StoppedByOutputLimit = false;
  LibraryCallFailure.Clear();

  std::vector<uint32_t> indices;
  // With all, every index; otherwise indices past the end are dropped and the rest kept in request
  // order, duplicates included.
  if (request.all) {
    indices.resize(items_.size());
    for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
  } else {
    indices.reserve(request.indices.size());
    for (const uint32_t index : request.indices) {
      if (index < items_.size()) indices.push_back(index);
    }
  }
  ExtractReport report;
  const unsigned workers = WorkersFor(request, indices);
  HRESULT hr = S_OK;
  bool done = false;
  if (workers > 1) {
    // Folders first, by one reader: a folder an entry of the archive names is made before any
    // file goes into it, and is never taken away again by a failing file.
    std::vector<uint32_t> folders, files;
    uint64_t total = 0;
    for (const uint32_t index : indices) {
      if (items_[index].Directory()) {
        folders.push_back(index);
      } else {
        files.push_back(index);
        total += items_[index].FileSize;
      }
    }
    if (!folders.empty()) hr = ExtractWithOneReader(&folders, dest, request.keepPaths, request.testOnly, observer);
    std::vector<std::vector<uint32_t>> batches;
    // Batches are planned only when the folder pass succeeded and nothing asked to cancel.
    if (hr == S_OK && !CancelCurrentOperation) batches = PlanBatches(items_, files, workers);
    std::vector<ComPtr<IInArchive>> readers;
    if (batches.size() > 1) {
      // The archive's own reader is the first; extra readers are added up to the smaller of
      // workers and batches, stopping at the first that cannot be opened.
      readers.push_back(reader_);
      while (readers.size() < std::min<size_t>(workers, batches.size())) {
        ComPtr<IInArchive> another = OpenAnotherReader();
        if (!another) break;
        readers.push_back(std::move(another));
      }
    }
    if (readers.size() > 1) {
      // The processors are shared between the readers; the archive's own reader gets them all
      // back afterwards, as the library gives a new reader.
      const unsigned processors = UsableProcessors();
      // Example: 8 processors and 3 readers give 2 threads each; 2 processors and 4 readers still
      // give 1 each.
      const unsigned each = std::max<unsigned>(1, processors / static_cast<unsigned>(readers.size()));
      for (auto& reader : readers) LimitDecoderThreads(*reader, each);
      const ParallelResult result =
          ExtractInParallel(*this, observer, readers, batches, dest, request.keepPaths, request.testOnly, total);
      LimitDecoderThreads(*reader_, processors);
      // Only the extra readers are closed; reader_ at index 0 stays open for the archive.
      for (size_t i = 1; i < readers.size(); ++i) readers[i]->Close();
      // With no worker run, done stays false and the files fall to the single-reader pass below.
      if (result.workersRun > 0) {
        report.workers = result.workersRun;
        hr = result.result;
        done = true;
        // Readers writing at once fill a nearly full disk together: an entry that fits on its
        // own may have failed beside a larger one. Such entries are tried once more, one at a
        // time, now that the failed entries' partial files are gone.
        std::vector<uint32_t> diskFull;
        for (const uint32_t index : files) {
          if (items_[index].OperationSuccess == TJclCompressionOperationSuccess::osDiskFull) diskFull.push_back(index);
        }
        // Retried only with more than one disk-full entry, a successful run, no cancel, and real
        // writing; a lone entry that failed would meet the same full disk.
        if (diskFull.size() > 1 && hr == S_OK && !CancelCurrentOperation && !request.testOnly) {
          for (const uint32_t index : diskFull) items_[index].OperationSuccess = TJclCompressionOperationSuccess::osNoOperation;
          hr = ExtractWithOneReader(&diskFull, dest, request.keepPaths, request.testOnly, observer);
        }
      }
    }
    // Covers a single batch, a single reader, or a parallel run that ran nothing; folders were
    // done already. done is then set even after a failure, so the last pass below does not run
    // again.
    if (!done && hr == S_OK && !CancelCurrentOperation) {
      hr = ExtractWithOneReader(&files, dest, request.keepPaths, request.testOnly, observer);
    }
    done = true;
  }
  // Reached only with one worker; with all, the null list lets the library walk the whole archive.
  if (!done) hr = ExtractWithOneReader(request.all ? nullptr : &indices, dest, request.keepPaths, request.testOnly, observer);
  // Damage flags are read again since extraction can expose damage the open did not; the
  // per-operation fields then go back to their idle values.
  ReadDamageFlags();
  OutputLimitAccepted = false;
  CurrentItemIndex = -1;
  DestinationDir.clear();
  AutoCreateSubDir = true;
  lastExtractResult_ = hr;
  report.outcomes.reserve(items_.size());
  for (const auto& item : items_) report.outcomes.push_back(item.OperationSuccess);
  report.cancelled = hr == E_ABORT || CancelCurrentOperation;
  report.stoppedByOutputLimit = StoppedByOutputLimit;
  return report;
}

// Runs Extract, then throws in a fixed order: a failure recorded by a callback, then cancelling,
// then a failing result code, then failed outcomes among Selected entries.
void TJclCompressionArchive::ExtractItems(const std::vector<uint32_t>* indices, const std::string& destDir,
                                          bool keepPaths, bool testOnly) {
  ExtractRequest request;
  request.all = indices == nullptr;
  if (indices) request.indices = *indices;
  request.destination = destDir;
  request.keepPaths = keepPaths;
  request.testOnly = testOnly;
  ArchiveHooksObserver observer(*this);
  Extract(request, observer);
  const HRESULT hr = lastExtractResult_;
  RaiseLibraryCallFailure("Extract");
  if (hr == E_ABORT || CancelCurrentOperation) throw EJclCompressionAbort("Operation cancelled", E_ABORT);
  Check(hr, "Extract");
  CheckOperationSuccess();
}

// Does nothing unless a callback recorded a failure; an abort code becomes the abort exception,
// anything else an error naming the step.
void TJclCompressionArchive::RaiseLibraryCallFailure(const char* step) const {
  if (!LibraryCallFailure.Failed()) return;
  const HRESULT code = LibraryCallFailure.Code();
  const std::string& message = LibraryCallFailure.Message();
  if (code == E_ABORT) throw EJclCompressionAbort(message.empty() ? "Operation cancelled" : message, code);
  throw EJclCompressionError(std::string(step) + " failed: " + (message.empty() ? "unexpected failure" : message), code);
}

// Only Selected entries count, so an entry outside the selection never makes extraction fail here.
void TJclCompressionArchive::CheckOperationSuccess() const {
  for (const auto& item : items_) {
    if (item.Selected && IsFailure(item.OperationSuccess)) {
      throw EJclCompressionError("One or more entries failed", E_FAIL);
    }
  }
}

// Selecting every entry makes CheckOperationSuccess judge all of them after the run.
void TJclCompressionArchive::ExtractAll(const std::string& destDir, bool autoCreateSubDir) {
  for (auto& item : items_) item.Selected = true;
  ExtractItems(nullptr, destDir, autoCreateSubDir, false);
}

// Indices are taken from each Selected entry's Index, in list order.
void TJclCompressionArchive::ExtractSelected(const std::string& destDir, bool autoCreateSubDir) {
  std::vector<uint32_t> indices;
  for (const auto& item : items_) {
    if (item.Selected) indices.push_back(item.Index);
  }
  ExtractItems(&indices, destDir, autoCreateSubDir, false);
}

void TJclCompressionArchive::TestSelected() {
  std::vector<uint32_t> indices;
  for (const auto& item : items_) {
    if (item.Selected) indices.push_back(item.Index);
  }
  // Test run: no destination, so nothing is created on disk, and entries are only decoded and
  // checked.
  ExtractItems(&indices, {}, true, true);
}

}  // namespace velmor::engine
