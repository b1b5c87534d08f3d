/*
 * Implements listing and extraction on top of the scanner. Scan builds the listing and reports it
 * through the CallbackBridge. ListArchive sends each selected entry's comment and name, then the
 * archive comment. ExtractArchive marks the selected entries and runs an Extractor, which walks
 * entries in archive order up to the last selected one. In a solid archive, unselected, skipped or
 * refused files are still decoded into a discarding sink, because one MemberDecoder and its window
 * serve every entry. Each entry is decoded through a CheckedSink that computes the CRC and reports
 * progress, then is committed from a PartFile or dropped; the first failure recorded becomes the
 * result.
 */
#include "decoders/ace/archive_session.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

#include "common/atomic_file_write.h"
#include "common/extraction_root.h"
#include "decoders/ace/ace_cipher.h"
#include "decoders/ace/ace_crc.h"
#include "decoders/ace/ace_error.h"
#include "decoders/ace/archive_scanner.h"
#include "decoders/ace/comment_decoder.h"
#include "decoders/ace/extraction_target.h"
#include "decoders/ace/member_decoder.h"
#include "decoders/ace/name_codepage.h"
#include "decoders/ace/segment_input.h"

namespace velmor::ace {
namespace {

// This counts questions per encrypted entry. password_ persists across entries, so a password that
// worked is tried first on the next entry without asking.
constexpr int kMaxPasswordQuestions = 3;

// The comment text in the ANSI code page; nullopt when there is none or it is damaged.
std::optional<std::string> CommentText(const std::vector<uint8_t>& packed) {
  // An empty block means no comment. A damaged one also gives nullopt, and ShowComment then passes
  // an empty string with false.
  if (packed.empty()) return std::nullopt;
  try {
    return OemToUtf8(DecodeComment(packed));
  } catch (const AceError&) {
    return std::nullopt;
  }
}

void ShowComment(CallbackBridge& bridge, const std::vector<uint8_t>& packed) {
  const auto text = CommentText(packed);
  bridge.SetComment(text.value_or(""), text.has_value());
}

// Reports a failure of the whole archive and answers the matching result.
int32_t ReportArchiveFailure(CallbackBridge& bridge, const AceError& e) {
  switch (e.failure()) {
    case AceFailure::Cancelled:
      return ACE_ERROR_USER;
    case AceFailure::NotAnArchive:
      bridge.ArchiveError(ACE_CALLBACK_ERROR_ISNOTANARCHIVE);
      return ACE_ERROR_OTHER;
    case AceFailure::MissingVolume:
      bridge.ArchiveError(ACE_CALLBACK_ERROR_OPENARCHIVEREAD);
      // errno is whatever the last failing call left, and it tells a volume that does not exist
      // apart from one that cannot be opened.
      return errno == ENOENT ? ACE_ERROR_FOUND : ACE_ERROR_OPEN;
    case AceFailure::ReadError:
      bridge.ArchiveError(ACE_CALLBACK_ERROR_READARCHIVE);
      return ACE_ERROR_READ;
    case AceFailure::WriteError:
      // No archive-level callback is sent for a write failure.
      return ACE_ERROR_WRITE;
    case AceFailure::UnknownMethod:
    case AceFailure::Damaged:
    case AceFailure::Truncated:
      bridge.ArchiveError(ACE_CALLBACK_ERROR_ARCHIVEBROKEN);
      return ACE_ERROR_OTHER;
  }
  // Reached only for a value outside the enumeration.
  return ACE_ERROR_OTHER;
}

std::optional<ArchiveListing> Scan(const VolumeProvider& volumes, CallbackBridge& bridge, int32_t* result) {
  try {
    ArchiveListing listing = ScanArchive(volumes, bridge, bridge.SearchLimit());
    // ScanArchive always stores the first volume's name before walking, so front() has an element.
    bridge.SetArchive(listing.main, listing.volumeNames.front());
    return listing;
  } catch (const AceError& e) {
    *result = ReportArchiveFailure(bridge, e);
    return std::nullopt;
  }
}

// Forwards decoded bytes to the real sink while keeping the CRC and reporting progress.
class CheckedSink : public OutputSink {
 public:
  CheckedSink(OutputSink& target, CallbackBridge& bridge, const ArchiveEntry& entry, const std::string& name,
              bool report)
      : target_(target), bridge_(bridge), entry_(entry), name_(name), report_(report) {}
  // The CRC is updated before forwarding, so it covers exactly the bytes handed to the target.
  // done_ counts decoded bytes for progress.
  void Write(std::span<const uint8_t> bytes) override {
    crc_.Update(bytes);
    target_.Write(bytes);
    done_ += bytes.size();
    if (report_) {
      bridge_.Progress(entry_, name_, bytes.data(), static_cast<uint32_t>(bytes.size()), done_, done_,
                       entry_.header.originalSize);
    }
  }
  uint32_t crc() const { return crc_.value(); }

 private:
  OutputSink& target_;
  CallbackBridge& bridge_;
  const ArchiveEntry& entry_;
  // This is a reference to the caller's name, so the sink must not outlive it; every CheckedSink
  // here is a local built next to its name.
  const std::string& name_;
  bool report_;
  AceCrc crc_;
  uint64_t done_ = 0;
};

enum class DecodeOutcome { Ok, BadData, Unsupported, Truncated };

class Extractor {
 public:
  // An empty request password falls back to the password configured on the bridge.
  Extractor(const ArchiveListing& listing, CallbackBridge& bridge, const ExtractRequest& request)
      : listing_(listing), bridge_(bridge), request_(request), folder_(request.destination),
        password_(request.password.empty() ? bridge.ConfiguredPassword() : request.password) {}

  // Entries after the last chosen one are never decoded. For example, choosing entries 1 and 3 of
  // 6 processes 0 through 3 only.
  int32_t Run(const std::vector<bool>& chosen) {
    size_t last = 0;
    bool any = false;
    for (size_t i = 0; i < chosen.size(); ++i) {
      if (chosen[i]) {
        last = i;
        any = true;
      }
    }
    // With nothing chosen, Run returns ACE_ERROR_NOERROR without decoding anything.
    if (!any) return result_;
    for (size_t i = 0; i <= last; ++i) {
      const ArchiveEntry& entry = listing_.entries[i];
      if (chosen[i]) {
        ProcessEntry(entry);
      } else if (listing_.solid() && !entry.isFolder()) {
        CarryDictionary(entry);
      }
    }
    return result_;
  }

 private:
  // Only the first failure becomes the result; later ones reach the callbacks alone.
  void Fail(int32_t code) {
    if (result_ == ACE_ERROR_NOERROR) result_ = code;
  }

  std::string NameOf(const ArchiveEntry& entry) const { return OemToUtf8(entry.header.rawName); }

  // Decodes an entry nobody asked for, so that the solid dictionary is right for the next.
  void CarryDictionary(const ArchiveEntry& entry) {
    NullSink sink;
    const std::string name = NameOf(entry);
    CheckedSink checked(sink, bridge_, entry, name, false);
    // This uses password_ without asking for one, and its outcome is not reported.
    Decode(entry, password_, checked);
  }

  DecodeOutcome Decode(const ArchiveEntry& entry, const std::string& password, CheckedSink& sink) {
    // An entry with a missing part is not decoded at all.
    if (!entry.complete) return DecodeOutcome::Truncated;
    MemberFormat format{entry.header.method, entry.header.params, entry.header.originalSize};
    SegmentInput packed(listing_.volumes, entry.segments);
    try {
      if (entry.isEncrypted()) {
        DecryptingInput plain(packed, password);
        decoder_.Decode(format, plain, sink, listing_.solid());
      } else {
        decoder_.Decode(format, packed, sink, listing_.solid());
      }
    } catch (const AceError& e) {
      switch (e.failure()) {
        case AceFailure::UnknownMethod: return DecodeOutcome::Unsupported;
        // The parts are known to be complete, so data that runs out early is bad data
        // (or the wrong password), like data that does not decode.
        case AceFailure::Truncated:
        case AceFailure::Damaged: return DecodeOutcome::BadData;
        // Cancelled, ReadError and other failures leave the Extractor, and ExtractArchive turns
        // them into a result.
        default: throw;
      }
    }
    // A CRC mismatch counts as bad data, which for an encrypted entry leads to another password
    // attempt.
    return sink.crc() == entry.crc ? DecodeOutcome::Ok : DecodeOutcome::BadData;
  }

  void ProcessEntry(const ArchiveEntry& entry) {
    folder_.KeepFolders();  // what earlier entries made is theirs
    const std::string name = NameOf(entry);
    std::filesystem::path target;
    if (request_.write) {
      // A name that Resolve rejects is still announced, with an empty destination, before its
      // error.
      const auto verdict = folder_.Resolve(name, request_.flatten, &target);
      if (verdict != common::PathVerdict::Ok) {
        bridge_.StartFile(entry, name, "");
        RefuseEntry(entry, name, ACE_CALLBACK_ERROR_CREATION);
        return;
      }
    }
    const std::string destination = target.string();
    bridge_.StartFile(entry, name, destination);

    if (entry.isFolder()) {
      // With flatten, a folder entry creates nothing and is only announced.
      if (request_.write && !(request_.flatten) && folder_.PrepareFolders(target, /*isFolder=*/true) != common::FolderOutcome::Ok) {
        RefuseEntry(entry, name, ACE_CALLBACK_ERROR_CREATION);
        return;
      }
      bridge_.EndFile(entry, name, destination);
      return;
    }

    std::unique_ptr<PartFile> part;
    if (request_.write) {
      struct stat st {};
      // lstat does not follow links, so a symbolic link at the target is treated as an existing
      // file to ask about, not as whatever it points to.
      if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
          RefuseEntry(entry, name, ACE_CALLBACK_ERROR_CREATIONNAMEINUSE);
          return;
        }
        const Answer answer = bridge_.AskOverwrite(entry, name, destination);
        if (answer == Answer::Cancel) throw AceError(AceFailure::Cancelled, "cancelled by the caller");
        if (answer == Answer::No) {
          // Declining to overwrite still decodes the entry in a solid archive, so later entries
          // find the right window.
          if (listing_.solid()) CarryDictionary(entry);
          return;
        }
      }
      if (folder_.PrepareFolders(target, /*isFolder=*/false) != common::FolderOutcome::Ok) {
        RefuseEntry(entry, name, ACE_CALLBACK_ERROR_CREATION);
        return;
      }
      part = PartFile::Create(target, fileMode_);
      if (!part) {
        RefuseEntry(entry, name, ACE_CALLBACK_ERROR_OPENWRITE);
        return;
      }
    }
    NullSink discard;
    // Without write, data is decoded into a NullSink, so the CRC is still checked.
    OutputSink& output = part ? static_cast<OutputSink&>(*part) : discard;

    const DecodeOutcome outcome = DecodeWithPasswords(entry, name, output);
    if (outcome == DecodeOutcome::Unsupported) {
      // The part file is dropped before RefuseEntry, as RefuseEntry requires.
      part.reset();
      RefuseEntry(entry, name, ACE_CALLBACK_ERROR_METHOD);
      return;
    }
    if (outcome == DecodeOutcome::Truncated) {
      part.reset();
      folder_.RemoveFolders();
      // A false answer to the archive-error callback stops the whole extraction as a cancel.
      if (!bridge_.ArchiveError(ACE_CALLBACK_ERROR_ARCHIVEBROKEN)) throw AceError(AceFailure::Cancelled, "stopped");
      Fail(ACE_ERROR_OTHER);
      return;
    }
    if (outcome == DecodeOutcome::BadData) {
      part.reset();
      folder_.RemoveFolders();
      bridge_.CrcChecked(entry, name, destination, false);
      Fail(ACE_ERROR_CRC);
      return;
    }
    // Commit receives the header time and bit 0 of the DOS attributes, the read-only bit.
    if (part && !part->Commit(entry.header.time, (entry.header.attributes & 1) != 0)) {
      // Both ENOSPC and EDQUOT are reported as a full disk.
      const bool full = part->WriteError() == ENOSPC || part->WriteError() == EDQUOT;
      part.reset();
      RefuseEntry(entry, name, full ? ACE_CALLBACK_ERROR_DISKFULL : ACE_CALLBACK_ERROR_WRITE, /*decoded=*/true);
      return;
    }
    bridge_.CrcChecked(entry, name, destination, true);
  }

  // Decodes with the known password, and for an encrypted entry that fails, with the ones
  // the request callback supplies.
  DecodeOutcome DecodeWithPasswords(const ArchiveEntry& entry, const std::string& name, OutputSink& output) {
    // Non-null only when writing; it rewinds the output file before a retry.
    PartFile* part = dynamic_cast<PartFile*>(&output);
    if (!entry.isEncrypted()) {
      CheckedSink checked(output, bridge_, entry, name, true);
      return Decode(entry, password_, checked);
    }
    // The window is saved before the first attempt so every retry starts from the same dictionary;
    // a failed attempt leaves it changed.
    const SlidingWindow before = decoder_.window();
    std::string tried;
    bool triedAny = false;
    for (int questions = 0;; ) {
      // A question is asked when there is no password, or when the current one has just failed.
      // With a configured password, the first pass runs without asking and the second pass asks.
      if (password_.empty() || (triedAny && password_ == tried)) {
        // After three questions without success, the entry counts as bad data.
        if (questions == kMaxPasswordQuestions) return DecodeOutcome::BadData;
        ++questions;
        std::string offered;
        const Answer answer = bridge_.AskPassword(entry, name, &offered);
        if (answer == Answer::Cancel) throw AceError(AceFailure::Cancelled, "cancelled by the caller");
        // Answering No, giving an empty password or repeating the one that just failed ends the
        // attempts.
        if (answer == Answer::No || offered.empty() || (triedAny && offered == tried)) return DecodeOutcome::BadData;
        password_ = offered;
      }
      if (triedAny) {
        decoder_.window() = before;
        if (part) part->Restart();
      }
      CheckedSink checked(output, bridge_, entry, name, true);
      const DecodeOutcome outcome = Decode(entry, password_, checked);
      tried = password_;
      triedAny = true;
      // Only BadData is retried; Ok, Unsupported and Truncated return at once.
      if (outcome != DecodeOutcome::BadData) return outcome;
    }
  }

  // Reports a refused entry; the folders made for it go again (its part file is gone by
  // then: every caller drops it first or never made one). decoded: the entry's data was
  // decoded already (it could not be stored), so a solid archive's dictionary has moved past it.
  void RefuseEntry(const ArchiveEntry& entry, const std::string& name, uint32_t code, bool decoded = false) {
    folder_.RemoveFolders();
    const bool goOn = bridge_.FileError(code, entry, name);
    // CREATION, CREATIONNAMEINUSE and METHOD all map to ACE_ERROR_OTHER.
    Fail(code == ACE_CALLBACK_ERROR_METHOD ? ACE_ERROR_OTHER
         : code == ACE_CALLBACK_ERROR_WRITE ? ACE_ERROR_WRITE
         : code == ACE_CALLBACK_ERROR_DISKFULL ? ACE_ERROR_FULL
         : code == ACE_CALLBACK_ERROR_OPENWRITE ? ACE_ERROR_OPEN
                                                : ACE_ERROR_OTHER);
    // Throwing Cancelled ends Run, and ExtractArchive turns it into ACE_ERROR_USER.
    if (!goOn) throw AceError(AceFailure::Cancelled, "stopped after an error");
    // A solid archive needs the refused entry's data to go on with the next ones.
    if (listing_.solid() && !entry.isFolder() && !decoded) CarryDictionary(entry);
  }

  const ArchiveListing& listing_;
  CallbackBridge& bridge_;
  const ExtractRequest& request_;
  common::ExtractionRoot folder_;
  // ACE stores no Unix permission bits: files get the default ones less the umask.
  const mode_t fileMode_ = common::ExtractedFileMode(std::nullopt, common::CurrentUmask());
  std::string password_;
  MemberDecoder decoder_;
  int32_t result_ = ACE_ERROR_NOERROR;
};

}  // namespace

int32_t ListArchive(const VolumeProvider& volumes, CallbackBridge& bridge, const NameSelection& selection) {
  int32_t result = ACE_ERROR_NOERROR;
  try {
    auto listing = Scan(volumes, bridge, &result);
    // Scan has already reported the failure and set result.
    if (!listing) return result;
    bridge.StartArchive();
    for (const ArchiveEntry& entry : listing->entries) {
      const std::string name = OemToUtf8(entry.header.rawName);
      if (!selection.Matches(name)) continue;
      // Each entry's comment goes out before its StartFile, and the archive comment follows all
      // entries.
      ShowComment(bridge, entry.header.packedComment);
      bridge.StartFile(entry, name, "");
      bridge.EndFile(entry, name, "");
    }
    ShowComment(bridge, listing->main.packedComment);
    // Damage found while scanning is reported only after the entries before it have been listed.
    if (listing->damage) return ReportArchiveFailure(bridge, *listing->damage);
    return result;
  } catch (const AceError& e) {
    return ReportArchiveFailure(bridge, e);
  } catch (const std::bad_alloc&) {
    bridge.GlobalError(ACE_CALLBACK_ERROR_MEMORY);
    return ACE_ERROR_MEM;
  }
}

int32_t ExtractArchive(const VolumeProvider& volumes, CallbackBridge& bridge, const NameSelection& selection,
                       const ExtractRequest& request) {
  int32_t result = ACE_ERROR_NOERROR;
  try {
    auto listing = Scan(volumes, bridge, &result);
    if (!listing) return result;
    ShowComment(bridge, listing->main.packedComment);
    bridge.StartArchive();
    bridge.Info(ACE_CALLBACK_INFO_FILELISTCREATE);
    std::vector<bool> chosen(listing->entries.size(), false);
    bool any = false;
    for (size_t i = 0; i < chosen.size(); ++i) {
      const std::string name = OemToUtf8(listing->entries[i].header.rawName);
      if (!selection.Matches(name)) continue;
      chosen[i] = true;
      any = true;
      bridge.InfoFileListAdd(name);
    }
    bridge.Info(ACE_CALLBACK_INFO_FILELISTCREATEEND);
    // When the selection matches nothing and is not the select-everything case, no extraction is
    // attempted.
    if (!any && !selection.everything()) {
      bridge.ArchiveError(ACE_CALLBACK_ERROR_NOFILES);
      return ACE_ERROR_FILES;
    }
    Extractor extractor(*listing, bridge, request);
    result = extractor.Run(chosen);
    if (listing->damage) {
      const int32_t damage = ReportArchiveFailure(bridge, *listing->damage);
      // A per-entry failure wins over the scan's damage as the result, though the damage callback
      // still fires.
      if (result == ACE_ERROR_NOERROR) result = damage;
    }
    return result;
  } catch (const AceError& e) {
    return ReportArchiveFailure(bridge, e);
  } catch (const std::bad_alloc&) {
    bridge.GlobalError(ACE_CALLBACK_ERROR_MEMORY);
    return ACE_ERROR_MEM;
  }
}

}  // namespace velmor::ace
