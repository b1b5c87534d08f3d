/*
 * Fills the callback records from archive and entry data, calls the configured callbacks, and maps
 * their return codes. Construct it with the configuration block (null means every notification is
 * skipped), then call SetArchive before any callback that passes archive_. Text fields in the
 * records point into member strings, so each record stays valid only until the next call that
 * refills those strings. Notification and progress calls throw on a cancel answer. Error and
 * overwrite/password requests return the answer instead.
 */
#include "decoders/ace/callback_bridge.h"

#include <algorithm>
#include <cstring>

#include "decoders/ace/ace_error.h"

namespace velmor::ace {
namespace {

// Used by SearchLimit when MaxArchiveTestBytes is 0.
constexpr uint32_t kDefaultSearchLimit = 1024 * 1024;

// Any value other than OK or NO, including unknown codes, becomes Cancel.
Answer ToAnswer(int32_t value) {
  if (value == ACE_CALLBACK_RETURN_OK) return Answer::Yes;
  if (value == ACE_CALLBACK_RETURN_NO) return Answer::No;
  return Answer::Cancel;
}

}  // namespace

CallbackBridge::CallbackBridge(tACEInitDllStruc* config, uint32_t operation)
    : global_(config ? &config->GlobalData : nullptr), operation_(operation) {}

// The name and advert are copied into members first so that ArchiveName and AV keep pointing at
// live storage after the caller's strings are gone. Resetting archive_ clears fields left over
// from the previous volume.
void CallbackBridge::SetArchive(const MainHeader& main, const std::string& volumeName) {
  archiveName_ = volumeName;
  advert_ = main.advert;
  archive_ = {};
  archive_.ArchiveName = archiveName_.data();
  archive_.VolumeNumber = main.volumeNumber;
  archive_.Flags = main.flags;
  archive_.HostCreated = main.host;
  archive_.TimeCreated = main.time;
  archive_.VersionCreated = main.versionCreated;
  archive_.VersionExtract = main.versionExtract;
  archive_.AV = advert_.data();
}

void CallbackBridge::ThrowIfCancel(int32_t answer) {
  if (answer == ACE_CALLBACK_RETURN_CANCEL) throw AceError(AceFailure::Cancelled, "cancelled by the caller");
}

// The strings are copied into nameBuffer_ and destinationBuffer_, whose data the record points at.
// A later FileRecord or InfoFileListAdd call overwrites them, so the returned record must be used
// before then.
tACEFileDataStruc CallbackBridge::FileRecord(const ArchiveEntry& entry, const std::string& name,
                                             const std::string& destination) {
  nameBuffer_ = name;
  destinationBuffer_ = destination;
  tACEFileDataStruc record{};
  record.SourceFileName = nameBuffer_.data();
  record.DestinationFileName = destinationBuffer_.data();
  record.Flags = entry.header.flags;
  record.CRC32 = entry.crc;
  record.Method = entry.header.method;
  // Low four bits of params plus 10; for example, params 0x25 gives 5 + 10 = 15.
  record.Dictionary = (entry.header.params & 15u) + 10u;
  record.CompressedSize = entry.packedTotal;
  record.Size = entry.header.originalSize;
  record.Time = entry.header.time;
  record.Attributes = entry.header.attributes;
  return record;
}

// Without an info callback the call is a no-op, not a cancel.
void CallbackBridge::Info(uint32_t code) {
  if (!global_ || !global_->InfoCallbackProc) return;
  tACEInfoCallbackProcStruc info{};
  info.Archive = {ACE_CALLBACK_TYPE_ARCHIVE, code, operation_, global_, &archive_};
  ThrowIfCancel(global_->InfoCallbackProc(&info));
}

void CallbackBridge::InfoFileListAdd(const std::string& name) {
  if (!global_ || !global_->InfoCallbackProc) return;
  nameBuffer_ = name;
  tACEInfoCallbackProcStruc info{};
  info.RealFile = {ACE_CALLBACK_TYPE_REALFILE, ACE_CALLBACK_INFO_FILELISTADD, operation_, global_, &archive_,
                   nameBuffer_.data()};
  ThrowIfCancel(global_->InfoCallbackProc(&info));
}

// Returns true only when the callback answers OK. A missing callback, NO and cancel all return
// false, and none of them throws here.
bool CallbackBridge::GlobalError(uint32_t code) {
  if (!global_ || !global_->ErrorCallbackProc) return false;
  tACEErrorCallbackProcStruc error{};
  error.Global = {ACE_CALLBACK_TYPE_GLOBAL, code, operation_, global_};
  return ToAnswer(global_->ErrorCallbackProc(&error)) == Answer::Yes;
}

bool CallbackBridge::ArchiveError(uint32_t code) {
  if (!global_ || !global_->ErrorCallbackProc) return false;
  tACEErrorCallbackProcStruc error{};
  error.Archive = {ACE_CALLBACK_TYPE_ARCHIVE, code, operation_, global_, &archive_};
  return ToAnswer(global_->ErrorCallbackProc(&error)) == Answer::Yes;
}

bool CallbackBridge::FileError(uint32_t code, const ArchiveEntry& entry, const std::string& name) {
  if (!global_ || !global_->ErrorCallbackProc) return false;
  // The destination stays empty because an error report carries only the stored name.
  tACEFileDataStruc record = FileRecord(entry, name, "");
  tACEErrorCallbackProcStruc error{};
  error.ArchivedFile = {ACE_CALLBACK_TYPE_ARCHIVEDFILE, code, operation_, global_, &archive_, &record};
  return ToAnswer(global_->ErrorCallbackProc(&error)) == Answer::Yes;
}

void CallbackBridge::StartArchive() {
  if (!global_ || !global_->StateCallbackProc) return;
  tACEStateCallbackProcStruc state{};
  state.Archive = {ACE_CALLBACK_TYPE_ARCHIVE, ACE_CALLBACK_STATE_STARTARCHIVE, operation_, global_, &archive_};
  ThrowIfCancel(global_->StateCallbackProc(&state));
}

void CallbackBridge::StartFile(const ArchiveEntry& entry, const std::string& name, const std::string& destination) {
  if (!global_ || !global_->StateCallbackProc) return;
  tACEFileDataStruc record = FileRecord(entry, name, destination);
  tACEStateCallbackProcStruc state{};
  state.ArchivedFile = {ACE_CALLBACK_TYPE_ARCHIVEDFILE, ACE_CALLBACK_STATE_STARTFILE, operation_, global_, &archive_,
                        &record};
  ThrowIfCancel(global_->StateCallbackProc(&state));
}

void CallbackBridge::EndFile(const ArchiveEntry& entry, const std::string& name, const std::string& destination) {
  if (!global_ || !global_->StateCallbackProc) return;
  tACEFileDataStruc record = FileRecord(entry, name, destination);
  tACEStateCallbackProcStruc state{};
  state.ArchivedFile = {ACE_CALLBACK_TYPE_ARCHIVEDFILE, ACE_CALLBACK_STATE_ENDNOCRCCHECK, operation_, global_,
                        &archive_, &record};
  ThrowIfCancel(global_->StateCallbackProc(&state));
}

void CallbackBridge::Progress(const ArchiveEntry& entry, const std::string& name, const uint8_t* data, uint32_t size,
                              uint64_t fileDone, uint64_t totalDone, uint64_t totalSize) {
  if (!global_ || !global_->StateCallbackProc) return;
  tACEFileDataStruc record = FileRecord(entry, name, "");
  tACEProgressDataStruc progress{};
  // The record field is a non-const char pointer, so the constness of the decoded bytes is cast
  // away.
  progress.Addr = const_cast<char*>(reinterpret_cast<const char*>(data));
  progress.Size = size;
  progress.TotalProcessedSize = totalDone;
  progress.TotalSize = totalSize;
  progress.FileProcessedSize = fileDone;
  progress.FileCompressedSize = entry.packedTotal;
  progress.FileSize = entry.header.originalSize;
  tACEStateCallbackProcStruc state{};
  state.Progress = {ACE_CALLBACK_TYPE_PROGRESS, ACE_CALLBACK_STATE_PROGRESS, operation_, global_, &archive_, &record,
                    &progress};
  ThrowIfCancel(global_->StateCallbackProc(&state));
}

void CallbackBridge::CrcChecked(const ArchiveEntry& entry, const std::string& name, const std::string& destination,
                                bool ok) {
  if (!global_ || !global_->StateCallbackProc) return;
  tACEFileDataStruc record = FileRecord(entry, name, destination);
  tACEStateCallbackProcStruc state{};
  state.CRCCheck = {ACE_CALLBACK_TYPE_CRCCHECK, ACE_CALLBACK_STATE_ENDCRCCHECK, operation_, global_, &archive_, &record,
                    ok ? 1 : 0};
  ThrowIfCancel(global_->StateCallbackProc(&state));
}

Answer CallbackBridge::AskOverwrite(const ArchiveEntry& entry, const std::string& name, const std::string& destination) {
  // A missing request callback answers Cancel, but this method leaves acting on it to the caller.
  if (!global_ || !global_->RequestCallbackProc) return Answer::Cancel;
  tACEFileDataStruc record = FileRecord(entry, name, destination);
  tACERequestCallbackProcStruc request{};
  request.ArchivedFile = {ACE_CALLBACK_TYPE_ARCHIVEDFILE, ACE_CALLBACK_REQUEST_OVERWRITE, operation_, global_, &archive_,
                          &record};
  return ToAnswer(global_->RequestCallbackProc(&request));
}

Answer CallbackBridge::AskPassword(const ArchiveEntry& entry, const std::string& name, std::string* password) {
  if (!global_ || !global_->RequestCallbackProc) return Answer::Cancel;
  tACEFileDataStruc record = FileRecord(entry, name, "");
  tACERequestCallbackProcStruc request{};
  request.ArchivedFile = {ACE_CALLBACK_TYPE_ARCHIVEDFILE, ACE_CALLBACK_REQUEST_PASSWORD, operation_, global_, &archive_,
                          &record};
  const Answer answer = ToAnswer(global_->RequestCallbackProc(&request));
  // The callback is expected to have written the password into the configuration block before
  // answering OK, so it is read back from there.
  if (answer == Answer::Yes) *password = ConfiguredPassword();
  return answer;
}

// The index is not used. The archive record is switched to the new volume's name before asking,
// and that name stays even if the caller answers NO.
bool CallbackBridge::AllowNextVolume(size_t, const std::string& name) {
  // A missing request callback throws directly, because no next volume can be approved without it.
  if (!global_ || !global_->RequestCallbackProc) throw AceError(AceFailure::Cancelled, "no request callback");
  const std::string current = archiveName_;
  archiveName_ = name;
  archive_.ArchiveName = archiveName_.data();
  tACERequestCallbackProcStruc request{};
  request.Archive = {ACE_CALLBACK_TYPE_ARCHIVE, ACE_CALLBACK_REQUEST_CHANGEVOLUME, operation_, global_, &archive_};
  const Answer answer = ToAnswer(global_->RequestCallbackProc(&request));
  // NO returns false here, while cancel ends the whole operation.
  if (answer == Answer::Cancel) throw AceError(AceFailure::Cancelled, "cancelled by the caller");
  return answer == Answer::Yes;
}

void CallbackBridge::SetComment(const std::string& text, bool hasComment) {
  // A null buffer or a non-positive size leaves the block untouched, including its State.
  if (!global_ || !global_->Comment.Buf || global_->Comment.BufSize <= 0) return;
  tACECommentStruc& comment = global_->Comment;
  if (!hasComment) {
    comment.Buf[0] = '\0';
    comment.State = ACE_COMMENT_NONE;
    return;
  }
  // One byte is kept for the terminator. With BufSize 4 and "hello", 3 bytes are copied and State
  // becomes SMALLBUF.
  const size_t room = static_cast<size_t>(comment.BufSize) - 1;
  const size_t n = std::min(room, text.size());
  std::memcpy(comment.Buf, text.data(), n);
  comment.Buf[n] = '\0';
  comment.State = n < text.size() ? ACE_COMMENT_SMALLBUF : ACE_COMMENT_OK;
}

std::string CallbackBridge::ConfiguredPassword() const {
  if (!global_ || !global_->DecryptPassword) return {};
  // strnlen caps the scan at 4096 bytes, so a password without a terminator yields at most 4096
  // characters.
  return std::string(global_->DecryptPassword, strnlen(global_->DecryptPassword, 4096));
}

uint32_t CallbackBridge::SearchLimit() const {
  // A limit of 0 in the block means "use the default", not "search nothing".
  if (!global_ || global_->MaxArchiveTestBytes == 0) return kDefaultSearchLimit;
  return global_->MaxArchiveTestBytes;
}

}  // namespace velmor::ace
