#pragma once
// Whether an offered version is taken: the roll-out draw and the version compare.
#include <string>

#include "app/update/update_document.h"

namespace velmor::update {

// Why no update is offered (uaNoError: one is).
enum class TUpdateAbort { uaNoError, uaOffline, uaEmpty, uaVersion, uaRatio };

// True when offered is not to be offered to a client running `running`: unless it is a newer
// version. Both are read as their first four parts (split at ".", each an integer, 0 when
// absent or not a number) and compared in order, the first differing part deciding: 2.1.0.0
// is newer than 1.9.0.0, and 1.0 is the same version as 1.0.0.0.
bool OfferedVersionRefused(const std::string& offered, const std::string& running);

// The decision for a document already read: draw is a number from 0 to 99 drawn for this run.
// A draw above the ratio gives uaRatio; otherwise a refused version gives uaVersion.
TUpdateAbort DecideUpdate(const TUpdateInfo& info, const std::string& running, int draw);

// The running version in four parts, "MAJOR.MINOR.PATCH.0", from the build's version.
std::string RunningFileVersion();

}  // namespace velmor::update
