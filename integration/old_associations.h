#pragma once
// Setup's release of the associations that an earlier scheme of Velmor wrote into the merged
// classes root: the extension's saved owner is put back and the earlier type key removed.
#include <string_view>

#include "integration/desktop_integration.h"

namespace velmor::integration {

// The extensions setup releases, "|"-separated.
inline constexpr std::string_view kSetupReleaseExtensions =
    ".7Z|.ZIP|.BZ2|.RAR|.ARJ|.Z|.LZH|.CAB|.NSIS|.LZMA|.PE|.ELF|.MACHO|.UDF|.XAR|.MUB|.HFS|.DMG|.COMPOUND|.WIM|"
    ".ISO|.BKF|.001|.RPM|.DEB|.CPIO|.TAR|.GZ|.ALZ|.EGG|.JAR|.TGZ";

// For every non-empty extension E of the list: HKCR E (created when missing) gets its
// "VelmorBackup" as default when it has one; HKCR "Velmor" + E is deleted. The per-user
// choice keys are left alone. Afterwards (for a non-empty list) the desktop is told that
// associations changed. The registry changes are written before that notice.
void ReleaseOldAssociations(DesktopIntegration& target, std::string_view extensions);

}  // namespace velmor::integration
