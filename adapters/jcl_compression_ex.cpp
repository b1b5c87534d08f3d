/*
 * Drives a decoder adapter for the engine. The reader is created once through the format table by
 * class identifier and opened lazily over a file stream with an open callback. Its per-entry
 * properties are copied into the engine's items. Each extraction starts in BeginExtraction, which
 * stores the destination and builds the engine's callback, and ends in RunReader's guard; in
 * between, FDecompressing stops any listing or second extraction. Results become exceptions
 * through RaiseOnFailure, except in the observer-driven Extract, which returns a report instead.
 */
#include "adapters/jcl_compression_ex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/text_utf.h"
#include "engine/archive_hooks_observer.h"
#include "engine/compression_error.h"
#include "engine/extract_callback.h"
#include "engine/file_streams.h"
#include "engine/open_callback.h"
#include "engine/prop_variant.h"

namespace velmor::adapters {

using namespace velmor::engine;
namespace fs = std::filesystem;

namespace {

// How far into a file a reader may look for an archive's start.
constexpr uint64_t kMaxCheckStartPosition = 4194304;
// The count sent with a null index array when the adapter is told that every entry follows.
constexpr uint32_t kEveryEntry = 0xFFFFFFFFu;

// Fixed texts for the common HRESULTs; any other code reads "Unknown error".
const char* HresultMessage(HRESULT hr) {
  switch (hr) {
    case E_NOTIMPL: return "Not implemented";
    case E_ABORT: return "Operation aborted";
    case E_NOINTERFACE: return "No such interface supported";
    case E_FAIL: return "Unspecified error";
    case E_OUTOFMEMORY: return "Not enough memory resources are available to complete this operation";
    case E_INVALIDARG: return "The parameter is incorrect";
    default: return "Unknown error";
  }
}

// Marked noreturn, so callers can use it after a type check without writing a return.
[[noreturn]] void UnknownValueType(VARTYPE type, PROPID id) {
  char text[96];
  std::snprintf(text, sizeof text, "Sevenzip: Unknown value type (%d) for property ID %d", static_cast<int>(type),
                static_cast<int>(id));
  throw EJclCompressionError(text);
}

// "" stays empty, "out" becomes "out/", and "out/" is left as it is.
std::string WithTrailingSeparator(const std::string& dir) {
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + "/";
}

// One item property the way the engine's item loader reads it: S_OK and not empty or null.
bool ReadProperty(IInArchive& reader, uint32_t index, PROPID id, PropVariant& value) {
  // An error result and an empty value both count as absent, so the caller keeps its default.
  return reader.GetProperty(index, id, value.Receive()) == S_OK && !value.IsEmpty();
}

}  // namespace

// E_ABORT gets its own exception type so callers can tell a cancel from a failure; any other code
// is printed as eight hex digits with its fixed message, and both exceptions carry hr.
void CheckReaderResult(HRESULT hr) {
  if (hr == S_OK) return;
  if (hr == E_ABORT) throw EJclCompressionAbort("Operation cancelled", hr);
  char text[160];
  std::snprintf(text, sizeof text, "Sevenzip: Error result (%.8x) \"%s\"", static_cast<unsigned>(hr), HresultMessage(hr));
  throw EJclCompressionError(text, hr);
}

TDllDecompressArchive::TDllDecompressArchive(const TJclCompressionArchiveFormat& format, std::string volumeName,
                                             uint64_t volumeMaxSize, bool volumeMask, const TDllFormatTable& table)
    : TJclDecompressArchive(format, std::move(volumeName), volumeMaxSize, volumeMask), table_(table) {}

// The nested-stream interface, which was queried from the reader, is released before the reader
// itself.
TDllDecompressArchive::~TDllDecompressArchive() {
  FInArchiveGetStream.Reset();
  FInArchive.Reset();
}

// Cached after the first success; a failed CreateObject or a null reader raises and leaves nothing
// cached, so the next call tries again.
ComPtr<IInArchive> TDllDecompressArchive::InArchive() {
  if (FInArchive) return FInArchive;
  ComPtr<IInArchive> reader;
  const GUID classID = ArchiveCLSID();
  if (table_.CreateObject(classID, *this, reader.Receive()) != S_OK || !reader) {
    throw EJclCompressionError("Sevenzip: Failed to get in archive interface for class " + GuidToString(classID));
  }
  FExtractingAllIndex = -1;
  FInArchive = reader;
  return FInArchive;
}

ComPtr<IInArchiveGetStream> TDllDecompressArchive::InArchiveGetStream() {
  // When the query gives null, nothing is cached and a later call asks again.
  if (!FInArchiveGetStream) FInArchiveGetStream = InArchive().Query<IInArchiveGetStream>(IID_IInArchiveGetStream);
  return FInArchiveGetStream;
}

bool TDllDecompressArchive::SupportsNestedArchive() {
  if (FInArchiveGetStream) return true;
  return static_cast<bool>(InArchive().Query<IInArchiveGetStream>(IID_IInArchiveGetStream));
}

// Walks the table rows looking for this class. Each row's class ID must be a BSTR of exactly
// sizeof(GUID) bytes or the call raises. The first matching row's signature is returned as bytes,
// an empty value gives "", and any other type raises. With no matching row the result is "".
std::string TDllDecompressArchive::ArchiveSignature() const {
  uint32_t count = 0;
  table_.GetNumberOfFormats(&count);
  const GUID wanted = ArchiveCLSID();
  for (uint32_t i = 0; i < count; ++i) {
    PropVariant id;
    table_.GetHandlerProperty2(i, handler_prop::kClassID, id.Receive());
    if (id.Type() != VT_BSTR) UnknownValueType(id.Type(), handler_prop::kClassID);
    const std::string bytes = id.AsBytes().value_or("");
    if (bytes.size() != sizeof(GUID)) throw EJclCompressionError("Data error");
    GUID rowID;
    std::memcpy(&rowID, bytes.data(), sizeof rowID);
    if (!(rowID == wanted)) continue;
    PropVariant signature;
    table_.GetHandlerProperty2(i, handler_prop::kSignature, signature.Receive());
    if (signature.Type() == VT_BSTR) return signature.AsBytes().value_or("");
    if (signature.Type() == VT_EMPTY) return {};
    UnknownValueType(signature.Type(), handler_prop::kSignature);
  }
  return {};
}

void TDllDecompressArchive::CheckNotDecompressing() const {
  if (FDecompressing) throw EJclCompressionError("Operation is not supported while decompressing");
}

void TDllDecompressArchive::OpenOnFirstUse() {
  if (FOpened) return;
  // The adapters read the file themselves through their decoder; the stream is built as
  // for 7z.so's formats all the same, so that a file that cannot be read fails here.
  ComPtr<IInStream> stream;
  // With volumeMask every volume is read as one stream in list order; otherwise only the first
  // volume is read. Without volumes and without a mask the stream stays null and the open raises.
  if (volumeMask_) {
    std::vector<fs::path> files;
    for (const auto& v : volumes_) files.emplace_back(v.FileName);
    if (auto multi = MultiVolumeInStream::Open(files)) stream = ComPtr<IInStream>(multi.Get());
  } else if (!volumes_.empty()) {
    if (auto single = InFileStream::Open(volumes_[0].FileName)) stream = ComPtr<IInStream>(single.Get());
  }
  if (!stream) throw EJclCompressionError("Cannot open " + volumeName_);
  ComPtr<IInArchive> reader = InArchive();
  const fs::path first = volumes_.empty() ? fs::path(volumeName_) : fs::path(volumes_[0].FileName);
  auto callback = MakeCom<OpenCallback>(*this, first.parent_path(), first.filename().string());
  const uint64_t maxCheck = kMaxCheckStartPosition;
  // Cleared so that RaiseLibraryCallFailure only looks at what this Open records; it runs before
  // CheckReaderResult turns hr into an exception.
  LibraryCallFailure.Clear();
  const HRESULT hr = reader->Open(stream.Get(), &maxCheck, callback.Get());
  if (hr != S_OK) RaiseLibraryCallFailure("Open");
  CheckReaderResult(hr);
  // Set only after a successful open, so a failed open is tried again on the next use.
  FOpened = true;
  // What the adapter found wrong with the archive as a whole (an entry list that broke off).
  damage_ = {};
  ReadDamageFlags(*reader);
}

// Each property is optional: an absent one leaves the item's default, and one with an unexpected
// type raises through UnknownValueType. The single PropVariant v is reused by every lambda.
void TDllDecompressArchive::LoadItem(uint32_t index, TJclCompressionItem& item) {
  IInArchive& reader = *InArchive();
  item.Index = index;
  PropVariant v;
  const auto text = [&](PROPID id) -> std::optional<std::string> {
    if (!ReadProperty(reader, index, id, v)) return std::nullopt;
    if (v.Type() != VT_BSTR) UnknownValueType(v.Type(), id);
    return v.AsUtf8();
  };
  const auto number = [&](PROPID id) -> std::optional<uint64_t> {
    if (!ReadProperty(reader, index, id, v)) return std::nullopt;
    auto x = v.AsUInt64();
    if (!x) UnknownValueType(v.Type(), id);
    return x;
  };
  const auto flag = [&](PROPID id) -> std::optional<bool> {
    if (!ReadProperty(reader, index, id, v)) return std::nullopt;
    auto b = v.AsBool();
    if (!b) UnknownValueType(v.Type(), id);
    return b;
  };
  const auto time = [&](PROPID id) -> std::optional<uint64_t> {
    if (!ReadProperty(reader, index, id, v)) return std::nullopt;
    auto t = v.AsFileTime();
    if (!t) UnknownValueType(v.Type(), id);
    return t;
  };

  if (auto path = text(kpidPath)) item.PackedName = *path;
  // A leading dot is dropped, so ".gz" is stored as "gz" and "gz" stays "gz".
  if (auto ext = text(kpidExtension)) item.SetPackedExtension((!ext->empty() && (*ext)[0] == '.') ? ext->substr(1) : *ext);
  if (auto attrib = number(kpidAttrib)) item.Attributes = static_cast<uint32_t>(*attrib);
  // Only a true value changes the kind; false leaves the item's default kind.
  if (auto isDir = flag(kpidIsDir); isDir && *isDir) item.Kind = TJclCompressionItemKind::ikDirectory;
  if (auto size = number(kpidSize)) {
    item.FileSize = *size;
    item.SizeKnown = true;
  }
  if (auto packed = number(kpidPackSize)) item.PackedSize = *packed;
  if (auto t = time(kpidCTime)) item.SetCreationTime(*t);
  if (auto t = time(kpidATime)) item.SetLastAccessTime(*t);
  if (auto t = time(kpidMTime)) item.LastWriteTime = *t;
  // These are read only to check their type: the results are thrown away, but a non-string value
  // raises.
  for (PROPID id : {kpidComment, kpidHostOS, kpidFileSystem, kpidUser, kpidGroup}) text(id);
  if (auto crc = number(kpidCRC)) {
    item.CRC = static_cast<uint32_t>(*crc);
    item.HasCRC = true;
  }
  text(kpidMethod);
  if (auto encrypted = flag(kpidEncrypted)) item.Encrypted = *encrypted;
}

// The Listing guard keeps FListing true for the whole call and resets it even when a load raises.
void TDllDecompressArchive::ListFiles() {
  CheckNotDecompressing();
  struct Listing {
    bool& flag;
    explicit Listing(bool& f) : flag(f) { flag = true; }
    ~Listing() { flag = false; }
  } listing(FListing);
  // Emptied first, and replaced only after every item has loaded, so a failure part way leaves an
  // empty list instead of a partial one.
  items_.clear();
  OpenOnFirstUse();
  uint32_t count = 0;
  CheckReaderResult(InArchive()->GetNumberOfItems(&count));
  std::vector<TJclCompressionItem> items(count);
  for (uint32_t i = 0; i < count; ++i) LoadItem(i, items[i]);
  items_ = std::move(items);
}

// In test mode the destination is neither created nor stored, and dest stays empty. Otherwise an
// empty destDir means ".", which is created, made absolute and normalized; filesystem errors go
// into ec and do not raise here.
ComPtr<IArchiveExtractCallback> TDllDecompressArchive::BeginExtraction(const std::string& destDir,
                                                                        bool autoCreateSubDir, bool testOnly,
                                                                        ExtractHost* host) {
  CheckNotDecompressing();
  fs::path dest;
  if (!testOnly) {
    DestinationDir = WithTrailingSeparator(destDir);
    std::error_code ec;
    fs::create_directories(destDir.empty() ? fs::path(".") : fs::path(destDir), ec);
    dest = fs::absolute(destDir.empty() ? fs::path(".") : fs::path(destDir), ec).lexically_normal();
  }
  AutoCreateSubDir = autoCreateSubDir;
  FAutoCreateSubDir2 = autoCreateSubDir;
  // Stays true until EndExtraction, so until then ListFiles and another BeginExtraction raise.
  FDecompressing = true;
  LibraryCallFailure.Clear();
  if (host) {
    auto callback = MakeCom<ExtractCallback>(*this, *host, dest, autoCreateSubDir, testOnly);
    return ComPtr<IArchiveExtractCallback>(callback.Get());
  }
  auto callback = MakeCom<ExtractCallback>(*this, dest, autoCreateSubDir, testOnly);
  return ComPtr<IArchiveExtractCallback>(callback.Get());
}

void TDllDecompressArchive::EndExtraction() {
  DestinationDir.clear();
  FDecompressing = false;
  CurrentItemIndex = -1;
}

// The End guard resets FExtractingAllIndex and calls EndExtraction on every return path, including
// an exception from the reader.
HRESULT TDllDecompressArchive::RunReader(const std::vector<uint32_t>* indices, bool testOnly,
                                         IArchiveExtractCallback* callback) {
  // The extraction begun by BeginExtraction ends here, also when the reader throws.
  struct End {
    TDllDecompressArchive& archive;
    ~End() {
      archive.FExtractingAllIndex = -1;
      archive.EndExtraction();
    }
  } end{*this};
  OpenOnFirstUse();
  IInArchive& reader = *InArchive();
  const int32_t testMode = testOnly ? 1 : 0;
  std::vector<uint32_t> chosen;
  if (!indices) {
    // Everything: the adapter is told so first, then given every index.
    FExtractingAllIndex = 0;
    const HRESULT hr = reader.Extract(nullptr, kEveryEntry, testMode, callback);
    // A failure or a stop after the first call ends the run before the adapter receives any index.
    if (hr != S_OK || CancelCurrentOperation) return hr;
    // Every item is marked selected and given in order: 3 items give {0, 1, 2}.
    chosen.resize(items_.size());
    for (uint32_t i = 0; i < chosen.size(); ++i) {
      items_[i].Selected = true;
      chosen[i] = i;
    }
  } else {
    // Indexes past the list are dropped, then the rest are sorted and duplicates removed: {5, 1,
    // 1, 9} with 6 items becomes {1, 5}. An empty result still calls Extract, with a count of 0.
    for (const uint32_t index : *indices) {
      if (index < items_.size()) chosen.push_back(index);
    }
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  }
  return reader.Extract(chosen.data(), static_cast<uint32_t>(chosen.size()), testMode, callback);
}

// The checks run in this order: the recorded library failure, then a stop (which turns even S_OK
// into E_ABORT), then the reader's result, then the per-entry success check.
void TDllDecompressArchive::RaiseOnFailure(HRESULT hr) const {
  RaiseLibraryCallFailure("Extract");
  if (CancelCurrentOperation) hr = E_ABORT;
  CheckReaderResult(hr);
  CheckOperationSuccess();
}

void TDllDecompressArchive::ExtractAll(const std::string& destDir, bool autoCreateSubDir) {
  auto callback = BeginExtraction(destDir, autoCreateSubDir, false);
  RaiseOnFailure(RunReader(nullptr, false, callback.Get()));
}

// The two events are routed to the observer only for this call; the guard's destructor puts the
// earlier handlers back, even when the call raises. OnExtract always answers true and leaves the
// decision to the observer.
ExtractReport TDllDecompressArchive::Extract(const ExtractRequest& request, ExtractObserver& observer) {
  // The decoders ask their questions through the archive's events: for this extraction those
  // lead to the observer, and what was there before comes back afterwards.
  struct ObserverEvents {
    TDllDecompressArchive& archive;
    decltype(OnExtract) extract;
    decltype(OnPassword) password;
    ObserverEvents(TDllDecompressArchive& a, ExtractObserver& observer)
        : archive(a), extract(std::move(a.OnExtract)), password(std::move(a.OnPassword)) {
      archive.OnExtract = [&observer](uint32_t index, std::string& fileName, ComPtr<ISequentialOutStream>& stream) {
        observer.DecideTarget(index, fileName, stream);
        return true;
      };
      archive.OnPassword = [&observer](std::string& password) { return observer.AskPassword(password); };
    }
    ~ObserverEvents() {
      archive.OnExtract = std::move(extract);
      archive.OnPassword = std::move(password);
    }
  } events(*this, observer);

  // Declared before the callback, so the host outlives it within this scope.
  CallingThreadHost host(*this, observer);
  auto callback = BeginExtraction(request.testOnly ? std::string() : request.destination, request.keepPaths,
                                  request.testOnly, &host);
  HRESULT hr = RunReader(request.all ? nullptr : &request.indices, request.testOnly, callback.Get());
  // A stop counts as E_ABORT even when the reader returned S_OK, and that result decides
  // report.cancelled.
  if (CancelCurrentOperation) hr = E_ABORT;
  lastExtractResult_ = hr;

  ExtractReport report;
  report.outcomes.reserve(items_.size());
  // There is one outcome per listed item, in list order, including items that were not asked for.
  for (const auto& item : items_) report.outcomes.push_back(item.OperationSuccess);
  report.cancelled = hr == E_ABORT;
  report.stoppedByOutputLimit = StoppedByOutputLimit;
  return report;
}

void TDllDecompressArchive::ExtractSelected(const std::string& destDir, bool autoCreateSubDir) {
  RunSelected(destDir, autoCreateSubDir, false);
}

// Test mode with no destination; the keep-paths flag passed is true.
void TDllDecompressArchive::TestSelected() { RunSelected({}, true, true); }

// Built by walking the list, so the indexes come out ascending; with nothing selected the
// adapter's Extract gets an empty list.
void TDllDecompressArchive::RunSelected(const std::string& destDir, bool autoCreateSubDir, bool testOnly) {
  std::vector<uint32_t> indices;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].Selected) indices.push_back(static_cast<uint32_t>(i));
  }
  auto callback = BeginExtraction(destDir, autoCreateSubDir, testOnly);
  RaiseOnFailure(RunReader(&indices, testOnly, callback.Get()));
}

}  // namespace velmor::adapters
