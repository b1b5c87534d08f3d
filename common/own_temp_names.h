#pragma once
// Names of the temporary files and folders Velmor makes beside its targets and in the
// temporary folder. Each carries the id of the process that made it, so that the leftovers of
// a process that was killed can be told from the files of one that still runs: only the
// former are ever removed.
#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace velmor::common {

// ".velmor-<pid>-<random hex>": put between a file's name and the ending of its temporary
// copy (".part" while extracting, ".tmp" while writing an archive).
std::string OwnTempTag();

// The process id in a temporary file's name ("." + name + tag + ".part" or ".tmp"), or 0 when
// the name is not of that form.
pid_t TempFileOwner(std::string_view fileName);

// True when no process with this id runs any more (the id is not ours and kill(pid, 0) finds
// none). A process of another user counts as running.
bool ProcessEnded(pid_t pid);

// Removes the temporary files in folder (not below it) that a process which has ended left:
// regular files of this user only. Errors are ignored.
void RemoveStaleTempFiles(const std::filesystem::path& folder);

// Removes the folders named "<prefix><pid>" or "<prefix><pid>-<anything>" directly in folder
// whose process has ended, with everything in them; folders of this user only.
void RemoveStaleProcessFolders(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace velmor::common
