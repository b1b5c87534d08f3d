// libFuzzer target for the ACE decoder: the input is one archive volume in memory. It is
// listed, its comments decoded, and every entry decoded and CRC-checked (with a password,
// so that encrypted entries are exercised too), nothing written to disk.
#include <cstddef>
#include <cstdint>
#include <span>

#include "decoders/ace/archive_session.h"
#include "decoders/ace/callback_bridge.h"
#include "decoders/ace/name_selection.h"
#include "decoders/ace/volume_source.h"

namespace {

// Callbacks that accept everything and keep no state.
int32_t AcceptInfo(tACEInfoCallbackProcStruc*) { return ACE_CALLBACK_RETURN_OK; }
int32_t AcceptError(tACEErrorCallbackProcStruc*) { return ACE_CALLBACK_RETURN_OK; }
int32_t AcceptState(tACEStateCallbackProcStruc*) { return ACE_CALLBACK_RETURN_OK; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char comment[512];
  tACEInitDllStruc config{};
  config.GlobalData.MaxArchiveTestBytes = 0x1FFFF;
  config.GlobalData.Comment.Buf = comment;
  config.GlobalData.Comment.BufSize = sizeof comment;
  config.GlobalData.InfoCallbackProc = &AcceptInfo;
  config.GlobalData.ErrorCallbackProc = &AcceptError;
  config.GlobalData.StateCallbackProc = &AcceptState;
  // No request callback: a password or volume question ends the operation.
  const velmor::ace::MemoryVolumeProvider volumes(std::span(data, size));
  const velmor::ace::NameSelection all(nullptr, nullptr);
  {
    velmor::ace::CallbackBridge bridge(&config, ACE_CALLBACK_OPERATION_LIST);
    velmor::ace::ListArchive(volumes, bridge, all);
  }
  {
    velmor::ace::CallbackBridge bridge(&config, ACE_CALLBACK_OPERATION_TEST);
    velmor::ace::ExtractRequest test;
    test.password = "1234";
    velmor::ace::ExtractArchive(volumes, bridge, all, test);
  }
  return 0;
}
