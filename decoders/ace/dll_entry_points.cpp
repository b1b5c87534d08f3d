// The C entry points of UNACEV2.so. They only translate between the caller's records and
// the session; no exception ever leaves them.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "common/temp_registry.h"
#include "decoders/ace/ace_error.h"
#include "decoders/ace/archive_headers.h"
#include "decoders/ace/archive_session.h"
#include "decoders/ace/callback_bridge.h"
#include "decoders/ace/comment_decoder.h"
#include "decoders/ace/name_codepage.h"
#include "decoders/ace/name_selection.h"
#include "decoders/ace/volume_source.h"
#include "unacev2_api.h"

namespace {

using velmor::ace::CallbackBridge;

// The configuration block of the latest ACEInitDll; its owner keeps it alive.
std::atomic<tACEInitDllStruc*> g_config{nullptr};

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

template <typename Operation>
int32_t Guarded(Operation&& operation) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return ACE_ERROR_MEM;
  } catch (...) {
    return ACE_ERROR_OTHER;
  }
}

int32_t RunExtract(const char* archiveName, const tACEFilesStruc& files, uint32_t operation,
                   velmor::ace::ExtractRequest request) {
  if (!archiveName || !*archiveName) return ACE_ERROR_PARAM;
  CallbackBridge bridge(g_config.load(), operation);
  const velmor::ace::FileVolumeProvider volumes(archiveName);
  const velmor::ace::NameSelection selection(files.FileList, files.ExcludeList);
  return velmor::ace::ExtractArchive(volumes, bridge, selection, request);
}

}  // namespace

extern "C" {

ACE_API int32_t ACEInitDll(tACEInitDllStruc* DllData) {
  g_config.store(DllData);
  return ACE_ERROR_NOERROR;
}

ACE_API int32_t ACEReadArchiveData(const char* ArchiveName, tACEReadArchiveDataStruc* ArchiveData) {
  return Guarded([&]() -> int32_t {
    if (ArchiveData) ArchiveData->ArchiveData = nullptr;
    if (!ArchiveName || !ArchiveData) return ACE_ERROR_PARAM;
    static thread_local tACEArchiveDataStruc record;
    static thread_local std::string name;
    static thread_local std::string advert;
    const auto volume = velmor::ace::FileVolume::Open(ArchiveName);
    if (!volume) return errno == ENOENT ? ACE_ERROR_FOUND : ACE_ERROR_OPEN;
    CallbackBridge bridge(g_config.load(), ACE_CALLBACK_OPERATION_LIST);
    const auto main = velmor::ace::FindMainHeader(*volume, bridge.SearchLimit());
    if (!main) return ACE_ERROR_OTHER;
    name = ArchiveName;
    advert = main->advert;
    record = {};
    record.ArchiveName = name.data();
    record.VolumeNumber = main->volumeNumber;
    record.Flags = main->flags;
    record.HostCreated = main->host;
    record.TimeCreated = main->time;
    record.VersionCreated = main->versionCreated;
    record.VersionExtract = main->versionExtract;
    record.AV = advert.data();
    std::string comment;
    bool hasComment = false;
    if (!main->packedComment.empty()) {
      try {
        comment = velmor::ace::OemToUtf8(velmor::ace::DecodeComment(main->packedComment));
        hasComment = true;
      } catch (const velmor::ace::AceError&) {
      }
    }
    bridge.SetComment(comment, hasComment);
    ArchiveData->ArchiveData = &record;
    return ACE_ERROR_NOERROR;
  });
}

ACE_API int32_t ACEList(const char* ArchiveName, tACEListStruc* List) {
  return Guarded([&]() -> int32_t {
    if (!ArchiveName || !*ArchiveName) return ACE_ERROR_PARAM;
    CallbackBridge bridge(g_config.load(), ACE_CALLBACK_OPERATION_LIST);
    const velmor::ace::FileVolumeProvider volumes(ArchiveName);
    const velmor::ace::NameSelection selection(List ? List->Files.FileList : nullptr,
                                               List ? List->Files.ExcludeList : nullptr);
    return velmor::ace::ListArchive(volumes, bridge, selection);
  });
}

ACE_API int32_t ACETest(const char* ArchiveName, tACETestStruc* Test) {
  return Guarded([&]() -> int32_t {
    if (!Test) return ACE_ERROR_PARAM;
    velmor::ace::ExtractRequest request;
    request.password = Text(Test->DecryptPassword);
    return RunExtract(ArchiveName, Test->Files, ACE_CALLBACK_OPERATION_TEST, request);
  });
}

ACE_API int32_t ACEExtract(const char* ArchiveName, tACEExtractStruc* Extract) {
  return Guarded([&]() -> int32_t {
    if (!Extract) return ACE_ERROR_PARAM;
    velmor::ace::ExtractRequest request;
    request.write = true;
    request.destination = Text(Extract->DestinationDir);
    if (request.destination.empty()) request.destination = ".";
    request.flatten = Extract->ExcludePath != 0;
    request.password = Text(Extract->DecryptPassword);
    return RunExtract(ArchiveName, Extract->Files, ACE_CALLBACK_OPERATION_EXTRACT, request);
  });
}


// Hands this library's temporary-file registrations to the loading program's table, so that
// the program's signal handler also removes the part files this library is writing.
ACE_API void VelmorForwardTempNames(int (*registerName)(const char*), void (*release)(int)) {
  velmor::common::ForwardTempRegistrations(registerName, release);
}

}  // extern "C"
