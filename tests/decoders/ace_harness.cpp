/*
 * Drives the UNACEV2.so decoder for the tests and builds small stored archives for them. Library
 * loads the shared object once per process and resolves its entry points. AceSession fills a
 * global configuration whose Obj points back at the session, so the static callbacks can record
 * errors, requests, listed entries and CRC results into its log. They answer requests from the
 * session's overwrite and password fields. Each operation re-initialises the library with that
 * configuration before calling it, and BuildStoredAce writes uncompressed members with the block
 * and entry CRCs ACE expects.
 */
#include "tests/decoders/ace_harness.h"

#include <cstdio>
#include <stdexcept>

#include <dlfcn.h>

#include "support/test_support.h"

namespace velmor::test {
namespace {

struct Library {
  decltype(&ACEInitDll) init = nullptr;
  decltype(&ACEReadArchiveData) readArchiveData = nullptr;
  decltype(&ACEList) list = nullptr;
  decltype(&ACETest) test = nullptr;
  decltype(&ACEExtract) extract = nullptr;

  static const Library& Get() {
    // A function-local static is initialised once even with several threads; if Load throws, the
    // next call tries again.
    static const Library library = Load();
    return library;
  }

 private:
  static Library Load() {
    const std::string path = BinPath("UNACEV2.so").string();
    // The handle is never closed, so the resolved pointers stay valid for the rest of the process.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(std::string("cannot load ") + path + ": " + dlerror());
    Library l;
    l.init = reinterpret_cast<decltype(&ACEInitDll)>(dlsym(handle, "ACEInitDll"));
    l.readArchiveData = reinterpret_cast<decltype(&ACEReadArchiveData)>(dlsym(handle, "ACEReadArchiveData"));
    l.list = reinterpret_cast<decltype(&ACEList)>(dlsym(handle, "ACEList"));
    l.test = reinterpret_cast<decltype(&ACETest)>(dlsym(handle, "ACETest"));
    l.extract = reinterpret_cast<decltype(&ACEExtract)>(dlsym(handle, "ACEExtract"));
    // Any missing symbol fails the whole load rather than leaving a null pointer for a later call
    // to hit.
    if (!l.init || !l.readArchiveData || !l.list || !l.test || !l.extract) {
      throw std::runtime_error("UNACEV2.so lacks an entry point");
    }
    return l;
  }
};

}  // namespace

AceSession::AceSession() {
  tACEGlobalDataStruc& g = config_.GlobalData;
  // Obj is how From finds this session inside the static callbacks, so the session must not move
  // while the library can still call back.
  g.Obj = this;
  g.MaxArchiveTestBytes = 0x1FFFF;
  g.MaxFileBufSize = 0x2FFFF;
  g.Comment.Buf = commentBuffer_;
  // One byte less than the buffer keeps its last byte out of the library's reach, leaving room for
  // a terminator when OnState copies Buf as a C string.
  g.Comment.BufSize = sizeof commentBuffer_ - 1;
  g.InfoCallbackProc = &OnInfo;
  g.ErrorCallbackProc = &OnError;
  g.RequestCallbackProc = &OnRequest;
  g.StateCallbackProc = &OnState;
  Library::Get().init(&config_);
}

AceSession* AceSession::From(const tACEGlobalDataStruc* global) { return static_cast<AceSession*>(global->Obj); }

int32_t AceSession::OnInfo(tACEInfoCallbackProcStruc*) { return ACE_CALLBACK_RETURN_OK; }

int32_t AceSession::OnError(tACEErrorCallbackProcStruc* error) {
  AceSession* self = From(error->Global.GlobalData);
  self->log.errors.emplace_back(error->StructureType, error->Global.Code);
  return ACE_CALLBACK_RETURN_OK;
}

int32_t AceSession::OnRequest(tACERequestCallbackProcStruc* request) {
  AceSession* self = From(request->Global.GlobalData);
  const uint32_t code = request->Global.Code;
  self->log.requests.push_back(code);
  switch (code) {
    // Accepting a volume change lets multi-volume samples continue into their next part.
    case ACE_CALLBACK_REQUEST_CHANGEVOLUME: return ACE_CALLBACK_RETURN_OK;
    case ACE_CALLBACK_REQUEST_OVERWRITE: return self->overwriteAnswer;
    case ACE_CALLBACK_REQUEST_PASSWORD:
      // The copy keeps the pointer handed to the library valid after this callback returns, even
      // if the caller later changes offeredPassword.
      self->offeredStorage_ = self->offeredPassword;
      request->ArchivedFile.GlobalData->DecryptPassword = self->offeredStorage_.data();
      return self->passwordAnswer;
    // Any other request cancels the operation.
    default: return ACE_CALLBACK_RETURN_CANCEL;
  }
}

int32_t AceSession::OnState(tACEStateCallbackProcStruc* state) {
  AceSession* self = From(state->Archive.GlobalData);
  // Entries are recorded only at the start of each file during a listing, so extracting or testing
  // adds nothing to listed.
  if (state->StructureType == ACE_CALLBACK_TYPE_ARCHIVEDFILE && state->ArchivedFile.Code == ACE_CALLBACK_STATE_STARTFILE &&
      state->ArchivedFile.Operation == ACE_CALLBACK_OPERATION_LIST) {
    const tACEFileDataStruc& f = *state->ArchivedFile.FileData;
    ListedEntry e;
    e.name = f.SourceFileName;
    e.flags = f.Flags;
    e.crc = f.CRC32;
    e.time = f.Time;
    e.attributes = f.Attributes;
    e.packedSize = f.CompressedSize;
    e.size = f.Size;
    const tACECommentStruc& c = state->ArchivedFile.GlobalData->Comment;
    // A truncated comment from a small buffer is still kept; any other state leaves the entry's
    // comment empty.
    if (c.State == ACE_COMMENT_OK || c.State == ACE_COMMENT_SMALLBUF) e.comment = c.Buf;
    self->log.listed.push_back(e);
  }
  // CRC results are recorded for whichever operation runs, which is how Test reports each entry.
  if (state->StructureType == ACE_CALLBACK_TYPE_CRCCHECK) {
    self->log.crcChecks.emplace_back(state->CRCCheck.FileData->SourceFileName, state->CRCCheck.CRCOk != 0);
  }
  return ACE_CALLBACK_RETURN_OK;
}

int AceSession::List(const std::filesystem::path& archive) {
  // Handing config_ to the library again makes the call below report to this session even if
  // another session was initialised after this one.
  Library::Get().init(&config_);
  static char empty[] = "";
  // The library takes non-const char pointers, hence writable statics and a zeroed buffer instead
  // of string literals.
  char fileList[32768] = {};
  tACEListStruc list{};
  list.Files.SourceDir = empty;
  list.Files.FileList = fileList;
  list.Files.ExcludeList = empty;
  list.Files.FullMatch = -1;
  list.Files.RecurseSubDirs = -1;
  return Library::Get().list(archive.c_str(), &list);
}

int AceSession::Extract(const std::filesystem::path& archive, const std::filesystem::path& destination,
                        const std::string& names, const std::string& password, bool excludePath) {
  Library::Get().init(&config_);
  static char empty[] = "";
  // The copies give writable buffers that live until the library returns; name lists are separated
  // by carriage returns, as the tests pass them.
  std::string nameList = names;
  std::string dest = destination.string();
  std::string pass = password;
  tACEExtractStruc extract{};
  extract.Files.SourceDir = empty;
  extract.Files.FileList = nameList.data();
  extract.Files.ExcludeList = empty;
  extract.Files.FullMatch = -1;
  extract.DestinationDir = dest.data();
  extract.ExcludePath = excludePath ? 1 : 0;
  extract.DecryptPassword = pass.data();
  return Library::Get().extract(archive.c_str(), &extract);
}

int AceSession::Test(const std::filesystem::path& archive, const std::string& password) {
  Library::Get().init(&config_);
  static char empty[] = "";
  static char all[] = "*";
  std::string pass = password;
  tACETestStruc test{};
  test.Files.SourceDir = empty;
  test.Files.FileList = all;
  test.Files.ExcludeList = empty;
  test.DecryptPassword = pass.data();
  return Library::Get().test(archive.c_str(), &test);
}

int AceSession::ReadArchiveData(const std::filesystem::path& archive, const tACEArchiveDataStruc** record) {
  Library::Get().init(&config_);
  tACEReadArchiveDataStruc data{};
  const int result = Library::Get().readArchiveData(archive.c_str(), &data);
  *record = data.ArchiveData;
  return result;
}

namespace {

void PutLe(std::string* out, uint64_t value, int bytes) {
  // Little-endian: the value 0x1234 with two bytes appends 0x34, then 0x12; bits beyond the byte
  // count are dropped.
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A block: CRC-16 (low half of the ACE CRC-32 of the body), size, body.
std::string Block(const std::string& body) {
  std::string out;
  PutLe(&out, ~Crc32(body) & 0xFFFF, 2);
  // The size counts only the body, not the four-byte prefix, and takes two bytes, so a body must
  // stay below 65536 bytes.
  PutLe(&out, body.size(), 2);
  return out + body;
}

}  // namespace

// The main header block comes first, then each member's file-header block directly followed by its
// raw bytes; an empty list gives an archive holding only the main header.
std::string BuildStoredAce(const std::vector<StoredMember>& members) {
  std::string main;
  PutLe(&main, 0, 1);  // type: main header
  PutLe(&main, 0, 2);  // flags
  main += "**ACE**";
  main += std::string("\x0a\x0a\x02\x00", 4);  // versions, host Win32, volume 0
  PutLe(&main, 0x52A64C21, 4);                  // 2021-05-06 09:33:02
  main += std::string(8, '\0');
  PutLe(&main, 0, 1);  // no advert
  std::string archive = Block(main);
  for (const StoredMember& m : members) {
    std::string file;
    PutLe(&file, 1, 1);       // type: file header
    PutLe(&file, 0x0001, 2);  // flags: data follows
    // For stored data the packed and original sizes are the same.
    PutLe(&file, m.data.size(), 4);
    PutLe(&file, m.data.size(), 4);
    PutLe(&file, 0x52A64C21, 4);
    PutLe(&file, m.attributes, 4);
    // The entry CRC is the inverted CRC-32 that the extract tests compare against.
    PutLe(&file, ~Crc32(m.data), 4);
    PutLe(&file, 0, 1);       // stored
    PutLe(&file, 0, 1);
    PutLe(&file, 0x000A, 2);  // dictionary 2^20
    PutLe(&file, 0, 2);
    // Names are written raw with a two-byte length, so OEM code-page bytes reach the decoder
    // untouched.
    PutLe(&file, m.rawName.size(), 2);
    file += m.rawName;
    archive += Block(file) + m.data;
  }
  return archive;
}

std::string FormatDosTime(uint32_t dos) {
  char text[32];
  // The fields are packed from the top: years since 1980 in seven bits, then month, day, hour and
  // minute, then seconds in two-second units, so a low field of 15 prints as 30 seconds.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", ((dos >> 25) & 0x7F) + 1980, (dos >> 21) & 0x0F,
                (dos >> 16) & 0x1F, (dos >> 11) & 0x1F, (dos >> 5) & 0x3F, (dos & 0x1F) * 2);
  return text;
}

}  // namespace velmor::test
