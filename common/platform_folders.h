#pragma once
// The folders Velmor works with, resolved from the environment so that tests never
// touch a real home: the XDG folders, TMPDIR, VELMOR_PROGRAM_FILES and HOME.
#include <filesystem>
#include <vector>

namespace velmor::common {

// The user's application-data folder ($XDG_CONFIG_HOME, default ~/.config).
std::filesystem::path AppDataDir();

// The temporary folder ($TMPDIR, default /tmp).
std::filesystem::path TempDir();

// The user's runtime folder ($XDG_RUNTIME_DIR), empty when it is not set. Whether it may be
// used is decided by common::UserWorkFolder (private_folder.h).
std::filesystem::path RuntimeDir();

// The user's cache folder ($XDG_CACHE_HOME, default ~/.cache).
std::filesystem::path CacheHomeDir();

// The program-files folder ($VELMOR_PROGRAM_FILES, default /opt).
std::filesystem::path ProgramFilesDir();

// The running executable's own path and folder (from /proc/self/exe).
std::filesystem::path ProgramPath();
std::filesystem::path ProgramDir();

// The user's home folder ($HOME).
std::filesystem::path HomeDir();

// The user's data folder ($XDG_DATA_HOME, default ~/.local/share).
std::filesystem::path DataHomeDir();

// The system's data folders ($XDG_DATA_DIRS, default /usr/local/share:/usr/share), in order.
std::vector<std::filesystem::path> SystemDataDirs();

// The system's configuration folders ($XDG_CONFIG_DIRS, default /etc/xdg), in order.
std::vector<std::filesystem::path> SystemConfigDirs();

}  // namespace velmor::common
