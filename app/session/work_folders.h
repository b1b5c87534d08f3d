#pragma once
// The session's working folders. The hand-off list lies in NestedArchiveFolder itself; what
// a process extracts goes into folders of its own, named with its process id, so that a
// second window never removes the first one's files, and the folders of a process that has
// ended (a crash) are removed by the next session (see RemoveStaleWorkFolders). They are made
// 0700, since they hold archive contents (decrypted ones too), and none lies in the shared
// temporary folder, where another user could take a name first.
#include <filesystem>

namespace velmor::app {

std::filesystem::path NestedArchiveFolder();      // AppData/Velmor
std::filesystem::path NestedArchiveWorkFolder();  // AppData/Velmor/<pid>: the inner tar of a .tar.gz
std::filesystem::path PreviewFolder();            // AppData/Velmor/img/<pid>
std::filesystem::path OpenTempFolder();           // UserWorkFolder()/<pid>: entries opened from the list

// Makes a working folder and the one it lies in, both private to this user; false when that
// fails (a link, a folder of another user, or one that others may enter stands there).
bool EnsureWorkFolder(const std::filesystem::path& folder);

// Whether a file lies below a folder, judged by the names alone.
bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder);

// Removes the working folders of processes that have ended.
void RemoveStaleWorkFolders();

}  // namespace velmor::app
