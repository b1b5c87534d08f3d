#include "engine/extract_callback.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/atomic_file_write.h"
#include "common/own_temp_names.h"
#include "common/safe_path.h"
#include "common/temp_registry.h"
#include "common/text_utf.h"
#include "engine/archive_hooks_observer.h"
#include "engine/compression_archive.h"
#include "engine/entry_out_stream.h"
#include "engine/extract_host.h"
#include "engine/file_streams.h"
#include "engine/prop_variant.h"

namespace velmor::engine {
namespace {

using OS = TJclCompressionOperationSuccess;

constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;  // 1970-01-01 in FILETIME units
constexpr size_t kMaxLinkTarget = 4096;

timespec FileTimeToTimespec(uint64_t ft) {
  timespec ts{};
  if (ft < kFileTimeUnixEpoch) return ts;
  const uint64_t since = ft - kFileTimeUnixEpoch;
  ts.tv_sec = static_cast<time_t>(since / 10000000ULL);
  ts.tv_nsec = static_cast<long>((since % 10000000ULL) * 100);
  return ts;
}

// The permission bits to give an extracted file: from the stored Unix mode when there is one,
// never set-user-id, set-group-id or sticky.
unsigned PermissionsFor(const TJclCompressionItem& item, bool* known) {
  uint32_t mode = item.PosixAttributes;
  if (mode == 0 && (item.Attributes & FILE_ATTRIBUTE_UNIX_EXTENSION)) mode = item.Attributes >> 16;
  *known = mode != 0;
  return mode & 0777;
}

uint32_t FileTypeOf(const TJclCompressionItem& item) {
  uint32_t mode = item.PosixAttributes;
  if (mode == 0 && (item.Attributes & FILE_ATTRIBUTE_UNIX_EXTENSION)) mode = item.Attributes >> 16;
  return mode & S_IFMT;
}

using common::TempNameBeside;

// Collects a symbolic link's target text (bounded).
class LinkBodyStream final : public ComObject<LinkBodyStream, ISequentialOutStream> {
 public:
  explicit LinkBodyStream(std::string& out) : out_(out) {}
  HRESULT Write(const void* data, uint32_t size, uint32_t* processed) override {
    return Guarded([&] {
      if (processed) *processed = 0;
      const size_t room = kMaxLinkTarget - std::min(out_.size(), kMaxLinkTarget);
      out_.append(static_cast<const char*>(data), std::min<size_t>(size, room));
      if (processed) *processed = size;
      return S_OK;
    });
  }

 private:
  friend class ComObject<LinkBodyStream, ISequentialOutStream>;
  ~LinkBodyStream() override = default;
  std::string& out_;
};

// The outcome of an entry whose file the disk refused.
OS OutcomeOfWriteError(int err) { return IsDiskFullError(err) ? OS::osDiskFull : OS::osWriteError; }

// A stored path in the form that names the same entry however it was spelt ("./a", "a");
// empty when the path is unsafe.
std::string NormalStoredPath(std::string_view stored) {
  std::string relative;
  if (common::SplitEntryPath(stored, &relative) != common::PathVerdict::Ok) return {};
  return relative;
}

}  // namespace

TJclCompressionOperationSuccess OutcomeFromResult(int32_t opRes) {
  switch (opRes) {
    case kOK: return OS::osOK;
    case kUnsupportedMethod: return OS::osUnsupportedMethod;
    case kCRCError: return OS::osCRCError;
    case kWrongPassword: return OS::osWrongPassword;
    default: return OS::osDataError;
  }
}

// The host of a callback made without one: the archive's own hooks, on the calling thread.
struct ExtractCallback::OwnHost {
  explicit OwnHost(TJclCompressionArchive& archive) : observer(archive), host(archive, observer) {}
  ArchiveHooksObserver observer;
  CallingThreadHost host;
};

ExtractCallback::ExtractCallback(TJclCompressionArchive& archive, std::filesystem::path destDir, bool keepPaths,
                                 bool testOnly)
    : ExtractCallback(archive, std::make_unique<OwnHost>(archive), std::move(destDir), keepPaths, testOnly) {}

ExtractCallback::ExtractCallback(TJclCompressionArchive& archive, std::unique_ptr<OwnHost> own,
                                 std::filesystem::path destDir, bool keepPaths, bool testOnly)
    : ExtractCallback(archive, own->host, std::move(destDir), keepPaths, testOnly) {
  ownHost_ = std::move(own);
}

ExtractCallback::ExtractCallback(TJclCompressionArchive& archive, ExtractHost& host, std::filesystem::path destDir,
                                 bool keepPaths, bool testOnly)
    : archive_(archive), host_(&host), destDir_(std::move(destDir)), keepPaths_(keepPaths), testOnly_(testOnly) {
  if (destDir_.has_parent_path() && destDir_.filename().empty()) destDir_ = destDir_.parent_path();
  std::filesystem::path root = destDir_.lexically_normal();
  if (root.has_parent_path() && root.filename().empty()) root = root.parent_path();
  rootText_ = root.empty() ? std::string(".") : root.native();
  // Only the entries that a hard link of this archive names need to be remembered once done:
  // remembering every entry would cost memory for each file of a large archive.
  for (const auto& item : archive_.items_) {
    if (item.HardLink().empty()) continue;
    const std::string key = NormalStoredPath(item.HardLink());
    if (!key.empty()) linkTargets_.insert(key);
  }
}

ExtractCallback::FolderState ExtractCallback::EnsureSafeFolder(const std::filesystem::path& folder) {
  const std::string& full = folder.native();
  const std::string& root = rootText_;
  if (full == root) return FolderState::Ok;
  size_t pos = root.size();
  if (full.size() <= pos || full.compare(0, pos, root) != 0) return FolderState::Unsafe;
  if (root.back() != '/') {
    if (full[pos] != '/') return FolderState::Unsafe;
    ++pos;
  }
  // Walk down from the destination one component at a time. A folder already checked is
  // found by (parent, name), so each step costs its name's length and memory grows with the
  // bytes of names, never with depth times length.
  uint32_t node = 0;
  std::string key;
  while (pos < full.size()) {
    size_t end = full.find('/', pos);
    if (end == std::string::npos) end = full.size();
    const std::string_view name(full.data() + pos, end - pos);
    pos = end + 1;
    if (name.empty()) continue;
    if (name == "." || name == "..") return FolderState::Unsafe;
    key.assign(reinterpret_cast<const char*>(&node), sizeof node);
    key.append(name);
    if (const auto known = safeFolders_.find(key); known != safeFolders_.end()) {
      node = known->second;
      continue;
    }
    const std::string path = full.substr(0, end);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return FolderState::Failed;
      if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return FolderState::Failed;
      if (::lstat(path.c_str(), &st) != 0) return FolderState::Failed;
    }
    // A link (or anything but a real folder) on the way could lead outside the destination.
    if (!S_ISDIR(st.st_mode)) return FolderState::Unsafe;
    node = static_cast<uint32_t>(safeFolders_.size() + 1);
    safeFolders_.emplace(key, node);
  }
  return FolderState::Ok;
}

void ExtractCallback::NoteMissingFolders(const std::filesystem::path& folder) {
  entryFolders_.clear();
  const std::size_t rootLength = destDir_.native().size();
  for (std::filesystem::path f = folder; f.native().size() > rootLength && f != f.parent_path(); f = f.parent_path()) {
    struct stat st {};
    if (::lstat(f.c_str(), &st) == 0 || (errno != ENOENT && errno != ENAMETOOLONG)) break;
    entryFolders_.push_back(f);
  }
}

void ExtractCallback::RemoveEntryFolders() {
  bool removed = false;
  for (const auto& folder : entryFolders_) {
    if (::rmdir(folder.c_str()) == 0) removed = true;
  }
  entryFolders_.clear();
  if (!removed) return;
  // The record of checked folders is keyed by (parent, name); a removed folder and everything
  // numbered below it must be checked (and made) again by the next entry that needs it.
  safeFolders_.clear();
  host_->NoteFoldersRemoved();
  folderGeneration_ = host_->FolderGeneration();
}

std::unique_lock<std::mutex> ExtractCallback::LockFolders() {
  std::mutex* shared = host_->FolderLock();
  if (!shared) return {};
  std::unique_lock<std::mutex> lock(*shared);
  if (const uint64_t generation = host_->FolderGeneration(); generation != folderGeneration_) {
    safeFolders_.clear();  // another reader removed folders since this one last looked
    folderGeneration_ = generation;
  }
  return lock;
}

ExtractCallback::~ExtractCallback() { DiscardTemp(); }

HRESULT ExtractCallback::SetTotal(uint64_t total) {
  return Guarded(
      [&] {
        total_ = total;
        host_->SetTotal(total);
        return host_->Cancelled() ? E_ABORT : S_OK;
      },
      &host_->Failure());
}

HRESULT ExtractCallback::SetCompleted(const uint64_t* completeValue) {
  return Guarded(
      [&] {
        if (completeValue) host_->SetCompleted(*completeValue);
        return host_->Cancelled() ? E_ABORT : S_OK;
      },
      &host_->Failure());
}

HRESULT ExtractCallback::CryptoGetTextPassword(BSTR* password) {
  return Guarded(
      [&] {
        if (!password) return E_INVALIDARG;
        *password = nullptr;
        std::string pw;
        if (!host_->Password(pw) || pw.empty()) return E_ABORT;
        *password = AllocBstr(common::Utf8ToWide(pw));
        passwordGiven_ = true;
        return S_OK;
      },
      &host_->Failure());
}

HRESULT ExtractCallback::GetStream(uint32_t index, ISequentialOutStream** outStream, int32_t askExtractMode) {
  const HRESULT hr = Guarded([&] { return StartEntry(index, outStream, askExtractMode); }, &host_->Failure());
  if (hr != S_OK) {
    DiscardTemp();
    if (outStream && *outStream) {
      (*outStream)->Release();
      *outStream = nullptr;
    }
  }
  return hr;
}

HRESULT ExtractCallback::StartEntry(uint32_t index, ISequentialOutStream** outStream, int32_t askExtractMode) {
  if (!outStream) return E_INVALIDARG;
  *outStream = nullptr;
  DiscardTemp();
  current_ = -1;
  skipWrite_ = true;
  isHardLink_ = false;
  target_.clear();
  entryFolders_.clear();
  replacement_.Reset();
  if (host_->Cancelled()) return E_ABORT;
  if (index >= archive_.items_.size() || archive_.items_[index].RootEntry) return S_OK;
  current_ = index;
  host_->EntryBegun(index);
  if (testOnly_) return S_OK;
  // The library may ask to test instead of extract an entry whose data it already knows to
  // be bad (a block that did not decode, as after a wrong password): nothing is written.
  if (askExtractMode != kExtract) return S_OK;
  return PrepareTarget(index, outStream);
}

bool ExtractCallback::ResolveTarget(const TJclCompressionItem& item, std::filesystem::path* target,
                                    std::string* refusedName) const {
  // The stored name decides the target; an unnamed single stream takes the archive's name.
  std::string stored = item.PackedName.empty() ? archive_.GetNestedArchiveName(item) : item.PackedName.str();
  if (!keepPaths_) {
    std::string relative;
    if (common::SplitEntryPath(stored, &relative) == common::PathVerdict::Ok) {
      stored = std::filesystem::path(relative).filename().string();
    }
  }
  if (common::ResolveEntryTarget(destDir_, stored, target) == common::PathVerdict::Ok) return true;
  *refusedName = destDir_.string() + "/" + stored;
  return false;
}

HRESULT ExtractCallback::PrepareTarget(uint32_t index, ISequentialOutStream** outStream) {
  TJclCompressionItem& item = archive_.items_[index];
  skipWrite_ = false;
  isLink_ = false;
  linkData_.clear();

  std::filesystem::path target;
  std::string refused;
  if (!ResolveTarget(item, &target, &refused)) {
    // Refused: nothing is written.
    item.OperationSuccess = OS::osUnsafePath;
    skipWrite_ = true;
    return S_OK;
  }

  std::string fileName = target.string();
  ComPtr<ISequentialOutStream> replacement;
  host_->DecideTarget(index, fileName, replacement);
  if (host_->Cancelled() && !replacement) return E_ABORT;
  if (replacement) {
    replacement_ = replacement;
    *outStream = replacement.Detach();
    skipWrite_ = true;
    return S_OK;
  }
  if (item.OperationSuccess != OS::osNoOperation) {
    // Decided before the data was asked for (skip): nothing is written.
    skipWrite_ = true;
    return S_OK;
  }

  // The handler may have renamed the target; it must still lie inside the destination.
  target = std::filesystem::path(fileName).lexically_normal();
  const auto rel = target.lexically_relative(destDir_.lexically_normal());
  if (rel.empty() || *rel.begin() == ".." || rel == ".") {
    if (!(item.Directory() && (rel == "." || rel.empty()) && !keepPaths_)) {
      item.OperationSuccess = OS::osUnsafePath;
      skipWrite_ = true;
      return S_OK;
    }
  }
  target_ = target;

  // Checking and making folders and creating the temporary file are one step for the readers
  // working at once, as is taking a failed entry's folders away.
  std::unique_lock<std::mutex> folderLock = LockFolders();
  if (item.Directory()) {
    if (keepPaths_) {
      NoteMissingFolders(target);
      const FolderState state = EnsureSafeFolder(target);
      if (state == FolderState::Ok) {
        folders_.emplace_back(target, item.LastWriteTime);
      } else {
        item.OperationSuccess = state == FolderState::Unsafe ? OS::osUnsafePath : OS::osWriteError;
        RemoveEntryFolders();
      }
    }
    skipWrite_ = true;
    return S_OK;
  }

  const uint32_t type = FileTypeOf(item);
  if (type != 0 && type != S_IFREG && type != S_IFLNK) {
    // Devices, pipes and sockets are never created.
    item.OperationSuccess = OS::osUnsafePath;
    skipWrite_ = true;
    return S_OK;
  }

  NoteMissingFolders(target.parent_path());
  if (const FolderState state = EnsureSafeFolder(target.parent_path()); state != FolderState::Ok) {
    item.OperationSuccess = state == FolderState::Unsafe ? OS::osUnsafePath : OS::osWriteError;
    RemoveEntryFolders();
    skipWrite_ = true;
    return S_OK;
  }

  if (!item.HardLink().empty()) {
    // Made when the entry ends. The library reports an entry's end only when it was given a
    // stream, so its own data (normally none) goes to one that drops it.
    isHardLink_ = true;
    skipWrite_ = true;
    *outStream = MakeCom<DiscardStream>().Detach();
    return S_OK;
  }

  if (type == S_IFLNK || item.IsSymLink) {
    isLink_ = true;
    *outStream = MakeCom<LinkBodyStream>(linkData_).Detach();
    return S_OK;
  }

  // Leftovers of a killed extraction into the same folder go first (never a running one's).
  if (sweptFolders_.insert(target.parent_path().native()).second) common::RemoveStaleTempFiles(target.parent_path());
  int err = 0;
  temp_ = TempNameBeside(target);
  tempRegistration_ = common::TTempRegistration(common::RegisterTempName(temp_.string()));
  file_ = OutFileStream::Create(temp_, &err, 0666);
  if (!file_) {
    tempRegistration_ = common::TTempRegistration();
    temp_.clear();
    item.OperationSuccess = OutcomeOfWriteError(err);
    RemoveEntryFolders();
    skipWrite_ = true;
    return S_OK;
  }
  entry_ = MakeCom<EntryOutStream>(file_, item.SizeKnown ? std::optional<uint64_t>(item.FileSize) : std::nullopt,
                                   *host_);
  *outStream = ComPtr<ISequentialOutStream>(entry_.Get()).Detach();
  return S_OK;
}

HRESULT ExtractCallback::PrepareOperation(int32_t) {
  return Guarded([&] { return host_->Cancelled() ? E_ABORT : S_OK; }, &host_->Failure());
}

HRESULT ExtractCallback::SetOperationResult(int32_t opRes) {
  const HRESULT hr = Guarded([&] { return FinishEntry(opRes); }, &host_->Failure());
  if (hr != S_OK) DiscardTemp();
  return hr;
}

HRESULT ExtractCallback::FinishEntry(int32_t opRes) {
  if (current_ < 0 || static_cast<size_t>(current_) >= archive_.items_.size()) return S_OK;
  TJclCompressionItem& item = archive_.items_[static_cast<size_t>(current_)];
  host_->NoteEntryResult(opRes);
  if (item.OperationSuccess != OS::osNoOperation) {
    // Already decided (skipped, refused, or the disk failed): keep that outcome.
  } else if (replacement_) {
    // The handler took the data; a stop leaves the entry without an outcome.
    if (!host_->Cancelled()) item.OperationSuccess = OutcomeOf(item, opRes);
  } else if (testOnly_ && !item.HardLink().empty() && opRes == kOK) {
    item.OperationSuccess = TestHardLink(item);
  } else if (isHardLink_) {
    FinishHardLink(item, opRes);
  } else if (testOnly_ || skipWrite_ || item.Directory()) {
    item.OperationSuccess = OutcomeOf(item, opRes);
  } else {
    FinishFile(item, opRes);
  }
  if (item.OperationSuccess == OS::osOK && !item.Directory() && !replacement_) NoteDone(item);
  replacement_.Reset();
  DiscardTemp();
  if (IsFailure(item.OperationSuccess) && !entryFolders_.empty()) {
    std::unique_lock<std::mutex> folderLock = LockFolders();
    RemoveEntryFolders();
  }
  entryFolders_.clear();
  current_ = -1;
  return host_->Cancelled() ? E_ABORT : S_OK;
}

TJclCompressionOperationSuccess ExtractCallback::OutcomeOf(const TJclCompressionItem& item, int32_t opRes) const {
  const OS outcome = OutcomeFromResult(opRes);
  // Decrypting with a wrong key yields what looks like damaged data; the library cannot tell
  // the two apart for every method (7z's AES, ZipCrypto past its check byte), so, as 7-Zip
  // itself does, a data or CRC error in an encrypted entry decoded with a password is taken
  // for a wrong password.
  if ((outcome == OS::osDataError || outcome == OS::osCRCError) && item.Encrypted && passwordGiven_) {
    return OS::osWrongPassword;
  }
  return outcome;
}

void ExtractCallback::NoteDone(const TJclCompressionItem& item) {
  if (linkTargets_.empty() || (!testOnly_ && target_.empty())) return;
  const std::string key = NormalStoredPath(item.PackedName);
  if (linkTargets_.count(key)) done_[key] = testOnly_ ? std::filesystem::path() : target_;
}

TJclCompressionOperationSuccess ExtractCallback::TestHardLink(const TJclCompressionItem& item) const {
  const std::string key = NormalStoredPath(item.HardLink());
  if (key.empty()) return OS::osUnsafePath;
  return done_.count(key) ? OS::osOK : OS::osLinkTargetMissing;
}

void ExtractCallback::FinishHardLink(TJclCompressionItem& item, int32_t opRes) {
  if (opRes != kOK) {
    item.OperationSuccess = OutcomeFromResult(opRes);
    return;
  }
  const std::string key = NormalStoredPath(item.HardLink());
  std::filesystem::path ignored;
  if (key.empty() || common::ResolveEntryTarget(destDir_, key, &ignored) != common::PathVerdict::Ok) {
    item.OperationSuccess = OS::osUnsafePath;
    return;
  }
  const auto found = done_.find(key);
  struct stat st {};
  if (found == done_.end() || ::lstat(found->second.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    item.OperationSuccess = OS::osLinkTargetMissing;
    return;
  }
  struct stat there {};
  if (::lstat(target_.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) {
    item.OperationSuccess = OS::osWriteError;  // a folder stands where the file should go
    return;
  }
  const std::filesystem::path temp = TempNameBeside(target_);
  if (::link(found->second.c_str(), temp.c_str()) != 0) {
    // No hard links here (or across this folder): a copy of the target's data instead.
    std::error_code ec;
    if (!std::filesystem::copy_file(found->second, temp, ec)) {
      ::unlink(temp.c_str());
      item.OperationSuccess = OutcomeOfWriteError(ec.value());
      return;
    }
  }
  if (::rename(temp.c_str(), target_.c_str()) != 0) {
    ::unlink(temp.c_str());
    item.OperationSuccess = OS::osWriteError;
    return;
  }
  item.OperationSuccess = OS::osOK;
}

void ExtractCallback::FinishFile(TJclCompressionItem& item, int32_t opRes) {
  if (entry_ && entry_->WriteError() != 0) {
    item.OperationSuccess = OutcomeOfWriteError(entry_->WriteError());
    return;
  }
  if (entry_ && entry_->Overflowed()) {
    item.OperationSuccess = OS::osDataError;  // more data than the archive declares
    return;
  }
  if (opRes != kOK) {
    item.OperationSuccess = OutcomeOf(item, opRes);
    return;
  }
  if (isLink_) {
    const std::string linkTarget = !item.SymLink().empty() ? item.SymLink() : linkData_;
    std::error_code ec;
    if (!common::LinkTargetStaysInside(destDir_, target_, linkTarget)) {
      item.OperationSuccess = OS::osUnsafePath;
      return;
    }
    const auto temp = TempNameBeside(target_);
    if (::symlink(linkTarget.c_str(), temp.c_str()) != 0 || ::rename(temp.c_str(), target_.c_str()) != 0) {
      ::unlink(temp.c_str());
      item.OperationSuccess = OS::osWriteError;
      return;
    }
    item.OperationSuccess = OS::osOK;
    return;
  }
  if (!file_) {
    item.OperationSuccess = OS::osWriteError;
    return;
  }
  bool known = false;
  const unsigned perms = PermissionsFor(item, &known);
  if (known) ::fchmod(file_->Descriptor(), perms);
  if (item.LastWriteTime != 0) {
    const timespec mtime = FileTimeToTimespec(item.LastWriteTime);
    const timespec times[2] = {item.LastAccessTime() ? FileTimeToTimespec(item.LastAccessTime()) : mtime, mtime};
    ::futimens(file_->Descriptor(), times);
  }
  int err = 0;
  if (!file_->Commit(false, &err)) {
    item.OperationSuccess = OutcomeOfWriteError(err);
    return;
  }
  file_.Reset();
  struct stat st {};
  if (::lstat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    item.OperationSuccess = OS::osWriteError;  // a folder stands where the file should go
    return;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    item.OperationSuccess = OS::osWriteError;
    return;
  }
  temp_.clear();
  tempRegistration_ = common::TTempRegistration();
  item.OperationSuccess = OS::osOK;
}

void ExtractCallback::DiscardTemp() {
  entry_.Reset();
  file_.Reset();
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  tempRegistration_ = common::TTempRegistration();
}

void ExtractCallback::FinishFolders() {
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    if (it->second == 0) continue;
    const timespec mtime = FileTimeToTimespec(it->second);
    const timespec times[2] = {mtime, mtime};
    ::utimensat(AT_FDCWD, it->first.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
}

}  // namespace velmor::engine
