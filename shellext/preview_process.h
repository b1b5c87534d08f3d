#pragma once
// The preview's names come from a separate process of ours (velmor-cli), so that the file
// manager's process never decodes an archive: a crash, a hang or a hostile archive there costs
// the menu its preview and nothing else.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace velmor::shell {

inline constexpr int kPreviewNames = 6;
inline constexpr std::chrono::milliseconds kPreviewTimeLimit{300};

// The time the menu gives the preview: kPreviewTimeLimit, or the milliseconds in the
// environment's VELMOR_PREVIEW_TIME_LIMIT_MS (50 to 10,000; anything else is ignored), for a
// slow machine or a sanitizer build where starting a process alone can take longer.
std::chrono::milliseconds PreviewTimeLimit() noexcept;

// Runs `lister l --names <limit> <archive>` without a terminal, with standard input from
// /dev/null and no inherited descriptors, reads its standard output until it ends or the time
// limit passes (then the process is killed), and answers the names it printed, each without
// its folder part. Empty when the lister cannot be started, fails, prints nothing in time or
// prints more than a few kilobytes. Never throws.
std::vector<std::string> PreviewNames(const std::filesystem::path& lister, const std::string& archive,
                                      int limit = kPreviewNames,
                                      std::chrono::milliseconds timeLimit = kPreviewTimeLimit) noexcept;

}  // namespace velmor::shell
