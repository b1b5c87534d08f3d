#pragma once
// The operations behind the entry points: listing, testing and extracting one archive,
// reported through the caller's callbacks. Each answers an ACE_ERROR_* code.
#include <cstdint>
#include <string>

#include "decoders/ace/callback_bridge.h"
#include "decoders/ace/name_selection.h"
#include "decoders/ace/volume_source.h"

namespace velmor::ace {

struct ExtractRequest {
  bool write = false;       // false: test only
  std::string destination;  // folder written below, when writing
  bool flatten = false;     // drop the stored folders
  std::string password;     // "" = ask when needed
};

int32_t ListArchive(const VolumeProvider& volumes, CallbackBridge& bridge, const NameSelection& selection);
int32_t ExtractArchive(const VolumeProvider& volumes, CallbackBridge& bridge, const NameSelection& selection,
                       const ExtractRequest& request);

}  // namespace velmor::ace
