// The C entry points of UnEGG32.so. Each one checks its arguments, forwards to the
// handle's DecoderSession and turns every exception into a result code.
#include "unegg32_api.h"

#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "archive_entry.h"
#include "archive_parser.h"
#include "common/temp_registry.h"
#include "common/text_utf.h"
#include "decode_error.h"
#include "decoder_session.h"

// This is the object behind an egg_handle: all of a handle's state lives in its session, built
// with the callback and its user pointer.
struct EggArchive {
  EggArchive(EggEventProc proc, void* user) : session(proc, user) {}
  velmor::egg::DecoderSession session;
};

namespace {

using velmor::egg::Outcome;

std::filesystem::path PathFromUtf16(const char16_t* text) {
  return std::filesystem::path(velmor::common::Utf16ToUtf8(std::u16string_view(text)));
}

// Result codes are the numeric values of Outcome, so this cast is the whole mapping.
uint32_t Code(Outcome outcome) { return static_cast<uint32_t>(outcome); }

// Runs body and returns its code. A DecodeError answers its outcome's code, and any other
// exception (bad_alloc included) answers EGG_RESULT_FAIL, so nothing is thrown across the C
// boundary.
template <typename Body>
uint32_t Guarded(Body&& body) {
  try {
    return body();
  } catch (const velmor::egg::DecodeError& e) {
    return Code(e.outcome());
  } catch (...) {
    return EGG_RESULT_FAIL;
  }
}

}  // namespace

extern "C" {

EGG_API uint32_t EGG_IsValidArchive(const char16_t* archivePath, int32_t* type) {
  // This is set before any check so that every failing return leaves *type at EGG_TYPE_INVALID.
  if (type != nullptr) *type = EGG_TYPE_INVALID;
  if (archivePath == nullptr) return EGG_RESULT_FAIL;
  return Guarded([&]() -> uint32_t {
    const std::filesystem::path path = PathFromUtf16(archivePath);
    std::error_code ec;
    // The error_code overload does not throw, so a missing path, a folder, or a path that cannot
    // be inspected answers EGG_RESULT_IO.
    if (!std::filesystem::is_regular_file(path, ec)) return EGG_RESULT_IO;
    const std::vector<uint8_t> head = velmor::egg::ReadFileRegion(path, 0, 4);
    velmor::egg::MemorySource source(head);
    const auto kind = velmor::egg::DetectArchiveKind(source);
    if (!kind) return EGG_RESULT_TYPE_MISMATCH;
    if (type != nullptr) *type = *kind == velmor::egg::ArchiveKind::Alz ? EGG_TYPE_ALZ : EGG_TYPE_EGG;
    return EGG_RESULT_SUCCESS;
  });
}

EGG_API uint32_t EGG_CreateEgg(egg_handle* handle, EggEventProc eventProc, void* user) {
  if (handle == nullptr) return EGG_RESULT_FAIL;
  *handle = nullptr;
  // *handle was nulled first so that a failed allocation leaves the caller holding NULL rather
  // than an old value.
  return Guarded([&]() -> uint32_t {
    *handle = new EggArchive(eventProc, user);  // owned by the caller until EGG_DestroyEgg
    return EGG_RESULT_SUCCESS;
  });
}

EGG_API uint32_t EGG_DestroyEgg(egg_handle* handle) {
  if (handle == nullptr || *handle == nullptr) return EGG_RESULT_FAIL;
  // A call made from inside the callback of a running Extract or Test is refused, because deleting
  // the session would remove it from under that run.
  if ((*handle)->session.Busy()) return EGG_RESULT_FAIL;
  // Ownership is taken before *handle is cleared, so the archive object and its session are
  // deleted when this returns.
  const std::unique_ptr<EggArchive> owned(*handle);
  *handle = nullptr;
  return EGG_RESULT_SUCCESS;
}

EGG_API uint32_t EGG_OpenArchive(egg_handle handle, const char16_t* archivePath) {
  if (handle == nullptr || archivePath == nullptr || handle->session.Busy()) return EGG_RESULT_FAIL;
  return Guarded([&] { return Code(handle->session.Open(PathFromUtf16(archivePath))); });
}

EGG_API uint32_t EGG_CloseArchive(egg_handle handle) {
  if (handle == nullptr || handle->session.Busy()) return EGG_RESULT_FAIL;
  handle->session.Close();
  return EGG_RESULT_SUCCESS;
}

EGG_API uint32_t EGG_Extract(egg_handle handle) {
  if (handle == nullptr) return EGG_RESULT_FAIL;
  // true writes the entries; EGG_Test passes false so that entries are only decoded and checked.
  return Guarded([&] { return Code(handle->session.Run(true)); });
}

EGG_API uint32_t EGG_Test(egg_handle handle) {
  if (handle == nullptr) return EGG_RESULT_FAIL;
  return Guarded([&] { return Code(handle->session.Run(false)); });
}

EGG_API uint32_t EGG_GetFileCount(egg_handle handle, uint32_t* count) {
  // Listing needs an open archive. Otherwise the call fails and *count is left untouched.
  if (handle == nullptr || count == nullptr || !handle->session.IsOpen()) return EGG_RESULT_FAIL;
  *count = handle->session.Count();
  return EGG_RESULT_SUCCESS;
}

EGG_API uint32_t EGG_GetFileHeader(egg_handle handle, uint32_t index, EggFileHeader* header) {
  if (handle == nullptr || header == nullptr || !handle->session.IsOpen()) return EGG_RESULT_FAIL;
  return handle->session.FillHeader(index, header) ? EGG_RESULT_SUCCESS : EGG_RESULT_FAIL;
}

EGG_API uint32_t EGG_GetArchiveDamage(egg_handle handle, uint32_t* flags) {
  if (handle == nullptr || flags == nullptr || !handle->session.IsOpen()) return EGG_RESULT_FAIL;
  *flags = handle->session.DamageFlags();
  return EGG_RESULT_SUCCESS;
}

// Hands this library's temporary-file registrations to the loading program's table, so that
// the program's signal handler also removes the part files this library is writing.
EGG_API void VelmorForwardTempNames(int (*registerName)(const char*), void (*release)(int)) {
  velmor::common::ForwardTempRegistrations(registerName, release);
}

}  // extern "C"
