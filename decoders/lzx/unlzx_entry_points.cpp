// The WCX entry points of Unlzx.wcx. Each one catches everything: no exception crosses
// into the host.
#include <memory>
#include <new>

#include "byte_source.h"
#include "common/temp_registry.h"
#include "lzx_session.h"
#include "unlzx_api.h"

using velmor::lzx::LzxSession;

#define UNLZX_EXPORT extern "C" __attribute__((visibility("default")))

UNLZX_EXPORT void* OpenArchive(tOpenArchiveData* ArchiveData) {
  if (ArchiveData == nullptr) return nullptr;
  ArchiveData->CmtSize = 0;
  ArchiveData->CmtState = 0;
  if (ArchiveData->CmtBuf != nullptr && ArchiveData->CmtBufSize > 0) ArchiveData->CmtBuf[0] = '\0';
  try {
    if (ArchiveData->ArcName == nullptr) {
      ArchiveData->OpenResult = E_EOPEN;
      return nullptr;
    }
    auto source = velmor::lzx::OpenFileSource(ArchiveData->ArcName);
    if (source == nullptr) {
      ArchiveData->OpenResult = E_EOPEN;
      return nullptr;
    }
    int error = E_SUCCESS;
    std::unique_ptr<LzxSession> session = LzxSession::Open(std::move(source), ArchiveData->ArcName, &error);
    ArchiveData->OpenResult = error;
    if (session == nullptr) return nullptr;
    // The host owns the session through its handle until CloseArchive.
    return session.release()->handle();
  } catch (const std::bad_alloc&) {
    ArchiveData->OpenResult = E_NO_MEMORY;
  } catch (...) {
    ArchiveData->OpenResult = E_BAD_ARCHIVE;
  }
  return nullptr;
}

UNLZX_EXPORT int ReadHeader(void* hArcData, tHeaderData* HeaderData) {
  LzxSession* session = LzxSession::FromHandle(hArcData);
  if (session == nullptr) return E_BAD_ARCHIVE;
  try {
    return session->ReadHeader(HeaderData);
  } catch (...) {
    return E_BAD_ARCHIVE;
  }
}

UNLZX_EXPORT int ProcessFile(void* hArcData, int Operation, char* DestPath, char* DestName) {
  LzxSession* session = LzxSession::FromHandle(hArcData);
  if (session == nullptr) return E_BAD_ARCHIVE;
  try {
    return session->ProcessFile(Operation, DestPath, DestName);
  } catch (const std::bad_alloc&) {
    return E_NO_MEMORY;
  } catch (...) {
    return E_BAD_DATA;
  }
}

UNLZX_EXPORT int CloseArchive(void* hArcData) {
  LzxSession* session = LzxSession::FromHandle(hArcData);
  if (session == nullptr) return E_ECLOSE;
  // Takes back the ownership handed out by OpenArchive.
  std::unique_ptr<LzxSession> owned(session);
  return E_SUCCESS;
}

UNLZX_EXPORT void SetChangeVolProc(void* hArcData, tChangeVolProc pChangeVolProc) {
  if (LzxSession* session = LzxSession::FromHandle(hArcData)) session->SetChangeVolProc(pChangeVolProc);
}

UNLZX_EXPORT void SetProcessDataProc(void* hArcData, tProcessDataProc pProcessDataProc) {
  if (LzxSession* session = LzxSession::FromHandle(hArcData)) session->SetProcessDataProc(pProcessDataProc);
}

UNLZX_EXPORT int GetPackerCaps(void) { return PK_CAPS_MULTIPLE; }

UNLZX_EXPORT void PackSetDefaultParams(PackDefaultParamStruct* /*dps*/) {}

// The entry list's layout is what the adapter reads; on LP64 these offsets are fixed.
#include <cstddef>
#if UINTPTR_MAX == UINT64_MAX
static_assert(offsetof(LzxEntryNode, Path) == 8);
static_assert(offsetof(LzxEntryNode, Comment) == 264);
static_assert(offsetof(LzxEntryNode, PackedSize) == 272);
static_assert(offsetof(LzxEntryNode, UnpackedSize) == 276);
static_assert(offsetof(LzxEntryNode, Year) == 280);
static_assert(offsetof(LzxEntryNode, Month) == 282);
static_assert(offsetof(LzxEntryNode, Second) == 286);
static_assert(offsetof(LzxEntryNode, Attributes) == 287);
static_assert(offsetof(LzxArchiveHandle, FirstEntry) == 264);
static_assert(sizeof(tHeaderData) == 584 && offsetof(tHeaderData, CmtBuf) == 560);
static_assert(sizeof(tOpenArchiveData) == 40);
#endif

// Hands this library's temporary-file registrations to the loading program's table, so that
// the program's signal handler also removes the part files this library is writing.
UNLZX_EXPORT void VelmorForwardTempNames(int (*registerName)(const char*), void (*release)(int)) {
  velmor::common::ForwardTempRegistrations(registerName, release);
}
