/*
 * Runs one decoder handle. Open parses the archive's entry list and keeps UTF-16 copies of the
 * names and comments, whose pointers FillHeader hands out. Run walks the entries in order through
 * ExtractOne. Every exchange with the caller goes through Send and the event callback: output
 * paths, entry start and finish, and the password queries the PasswordKeeper makes through
 * AskPassword. Decoder exceptions become Outcome values at each entry, and a busy flag refuses a
 * second Run while one is active.
 */
#include "decoder_session.h"

#include <algorithm>
#include <cstring>

#include "archive_parser.h"
#include "common/atomic_file_write.h"
#include "common/text_utf.h"
#include "entry_decoder.h"
#include "output_file.h"
#include "output_target.h"
#include "volume_set.h"

namespace velmor::egg {

namespace {

// Discards decoded data (testing).
class NullSink final : public OutputSink {
 public:
  void Write(std::span<const uint8_t>) override {}
};

// Clears the busy flag on every way out.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
};

std::u16string TextOf(const EggCallbackData& data) {
  const char16_t* begin = data.text;
  // Stops at the first NUL but reads no more than capacity - 1 characters, so text the callback
  // left unterminated is cut there.
  const char16_t* end = std::find(begin, begin + EGG_TEXT_CAPACITY - 1, u'\0');
  return std::u16string(begin, end);
}

EggCallbackData NewCallbackData(uint32_t index) {
  EggCallbackData data;
  // Zeroes every field, including text and result, before setting only index and capacity.
  std::memset(&data, 0, sizeof(data));
  data.index = index;
  data.textCapacity = EGG_TEXT_CAPACITY;
  return data;
}

}  // namespace

DecoderSession::DecoderSession(EggEventProc eventProc, void* user)
    : eventProc_(eventProc), user_(user), passwords_([this](uint32_t index) { return AskPassword(index); }) {}

Outcome DecoderSession::Open(const std::filesystem::path& archive) {
  // Closes first, so a failed Open leaves the session closed rather than still holding the
  // previous archive.
  Close();
  try {
    std::unique_ptr<ByteSource> source = OpenVolumeSet(archive);
    ArchiveListing listing = ParseArchive(*source);
    // A listing that was cut short still opens if it yielded any entries; DamageFlags then reports
    // how the listing ended.
    if (!listing.complete() && listing.entries.empty()) return Outcome::Damaged;
    std::vector<std::u16string> names, comments;
    for (const ArchiveEntry& e : listing.entries) {
      names.push_back(common::Utf8ToUtf16(e.name));
      comments.push_back(common::Utf8ToUtf16(e.comment));
    }
    // Members are assigned only after every conversion has succeeded, so an exception leaves the
    // session closed with empty lists.
    source_ = std::move(source);
    listing_ = std::move(listing);
    names_ = std::move(names);
    comments_ = std::move(comments);
    return Outcome::Success;
  } catch (const DecodeError& e) {
    return e.outcome();
  } catch (const std::bad_alloc&) {
    return Outcome::Fail;
  }
}

void DecoderSession::Close() {
  source_.reset();
  listing_ = ArchiveListing{};
  names_.clear();
  comments_.clear();
  passwords_.Forget();
}

uint32_t DecoderSession::DamageFlags() const {
  switch (listing_.end) {
    case ListingEnd::Complete: return EGG_DAMAGE_NONE;
    case ListingEnd::Truncated: return EGG_DAMAGE_UNEXPECTED_END;
    case ListingEnd::Damaged: return EGG_DAMAGE_HEADERS;
  }
  // Reached only for a value outside the three listed ends.
  return EGG_DAMAGE_HEADERS;
}

bool DecoderSession::FillHeader(uint32_t index, EggFileHeader* header) const {
  if (index >= listing_.entries.size()) return false;
  const ArchiveEntry& e = listing_.entries[index];
  std::memset(header, 0, sizeof(*header));
  header->size = sizeof(EggFileHeader);
  // These pointers stay valid until Close or the next Open clears names_ and comments_.
  header->fileName = names_[index].c_str();
  header->comment = comments_[index].c_str();
  header->packedSize = e.packedSize;
  header->unpackedSize = e.unpackedSize;
  header->attribute = e.windowsAttributes;
  header->crc = e.crc;
  header->method = e.method;
  header->lastModified = e.fileTime;
  header->encrypted = e.encryption.cipher != Cipher::None ? 1 : 0;
  return true;
}

uint32_t DecoderSession::Send(uint32_t message, EggCallbackData& data) const {
  // Without a callback every query answers skip: no password is supplied and, when writing files,
  // every entry is passed over.
  if (eventProc_ == nullptr) return EGG_RESULT_SKIP;
  return eventProc_(user_, message, &data);
}

PasswordAnswer DecoderSession::AskPassword(uint32_t index) const {
  EggCallbackData data = NewCallbackData(index);
  const uint32_t answer = Send(EGG_EVENT_QUERY_PASSWORD, data);
  if (answer == EGG_RESULT_CANCEL) return {Outcome::Cancel, {}};
  // Any answer other than success or cancel, including the answer when there is no callback, skips
  // the entry's password.
  if (answer != EGG_RESULT_SUCCESS) return {Outcome::Skip, {}};
  return {Outcome::Success, TextOf(data)};
}

void DecoderSession::WriteEntry(uint32_t index, const std::string& outputPath) {
  const ArchiveEntry& entry = listing_.entries[index];
  std::optional<common::ExtractionRoot> extraction;
  const std::filesystem::path target = PrepareOutputPath(entry.name, outputPath, entry.isDirectory, extraction);
  // A directory entry has nothing to decode once PrepareOutputPath has run.
  if (entry.isDirectory) return;
  OutputFileMode mode;
  mode.readOnly = (entry.windowsAttributes & kAttrReadOnly) != 0;
  mode.permissions = common::ExtractedFileMode(entry.posixMode, umask_);
  try {
    AtomicOutputFile file(target, mode);
    DecodeEntry(*source_, entry, index, passwords_, file);
    // Commit runs only after the whole entry has decoded without throwing.
    file.Commit(entry.fileTime);
  } catch (...) {
    extraction->RemoveFolders();  // the temporary file is gone by now: a failed entry leaves nothing
    throw;
  }
}

Outcome DecoderSession::ExtractOne(uint32_t index, bool writeFiles, bool* cancelled) {
  std::string outputPath;
  if (writeFiles) {
    EggCallbackData ask = NewCallbackData(index);
    const uint32_t answer = Send(EGG_EVENT_OUTPUT_PATH, ask);
    if (answer == EGG_RESULT_CANCEL) {
      *cancelled = true;
      return Outcome::Cancel;
    }
    // An entry the caller did not choose counts as success and sends no start or finish event.
    if (answer != EGG_RESULT_SUCCESS) return Outcome::Success;  // not chosen: nothing to report
    outputPath = common::Utf16ToUtf8(TextOf(ask));
  }

  EggCallbackData start = NewCallbackData(index);
  Send(EGG_EVENT_ENTRY_START, start);
  Outcome outcome = Outcome::Success;
  try {
    if (writeFiles) {
      WriteEntry(index, outputPath);
    } else {
      NullSink sink;
      DecodeEntry(*source_, listing_.entries[index], index, passwords_, sink);
    }
  } catch (const DecodeError& e) {
    outcome = e.outcome();
  } catch (const std::bad_alloc&) {
    outcome = Outcome::MemoryLimit;  // needs more memory than there is: refused, not damaged
  } catch (const std::exception&) {
    outcome = Outcome::Fail;
  }
  // A Cancel outcome from the decode stops the run just as a cancelled path query does.
  if (outcome == Outcome::Cancel) *cancelled = true;
  EggCallbackData finish = NewCallbackData(index);
  finish.result = static_cast<int32_t>(outcome);
  // The finish event is sent for every entry that was started, whatever its outcome.
  Send(EGG_EVENT_ENTRY_FINISH, finish);
  return outcome;
}

Outcome DecoderSession::Run(bool writeFiles) {
  if (!IsOpen() || busy_) return Outcome::Fail;
  BusyScope busy(busy_);
  // The umask is read once per run and used for the mode of every extracted file.
  umask_ = common::CurrentUmask();
  Outcome overall = Outcome::Success;
  for (uint32_t index = 0; index < Count(); ++index) {
    bool cancelled = false;
    const Outcome outcome = ExtractOne(index, writeFiles, &cancelled);
    // A cancel ends the run at once, with no events for the remaining entries.
    if (cancelled) return Outcome::Cancel;
    // The first failure is kept: the outcomes Success, Damaged and WrongPassword give Damaged.
    if (outcome != Outcome::Success && overall == Outcome::Success) overall = outcome;
  }
  return overall;
}

}  // namespace velmor::egg
