#pragma once
// The temporary files and folders this process has made and not yet put in place or removed,
// kept in a fixed table that a signal handler reads without allocating. On SIGINT, SIGTERM or
// SIGHUP the handler removes them (files first, then the folders, which must be empty by
// then) with async-signal-safe calls only, restores the default action and raises the signal
// again, so that the process still ends as the signal asks.
#include <string>

namespace velmor::common {

// Registers a file that exists now. The handler removes the path only while it still names
// the same file (device and inode), so a temporary file already renamed over its target is
// never removed in its place. Returns a slot, or -1 when the file is gone or the table full.
int RegisterTempFile(const std::string& path);

// Registers the name of a temporary file about to be made (a name of this process's own, so
// no other file can stand there): the handler removes a regular file found under it. Made
// before the file, so that no signal can fall between its making and its registration.
int RegisterTempName(const std::string& path);

// Registers a folder; the handler removes it after the files, when it is empty.
int RegisterTempFolder(const std::string& path);

// Forgets a slot (-1 is ignored).
void UnregisterTemp(int slot);

// A registration that ends with its scope.
class TTempRegistration {
 public:
  TTempRegistration() = default;
  explicit TTempRegistration(int slot) : slot_(slot) {}
  TTempRegistration(TTempRegistration&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  TTempRegistration& operator=(TTempRegistration&& other) noexcept;
  TTempRegistration(const TTempRegistration&) = delete;
  TTempRegistration& operator=(const TTempRegistration&) = delete;
  ~TTempRegistration() { UnregisterTemp(slot_); }

 private:
  int slot_ = -1;
};

// A decoder library carries its own copy of this table, which no signal handler reads. The
// program hands it its own registration functions (through the library's entry point
// VelmorForwardTempNames, called on loading), and from then on the library's registrations
// go into the program's table, so that the program's handler removes its temporary files too.
using TempNameRegistrar = int (*)(const char* path);
using TempSlotRelease = void (*)(int slot);
void ForwardTempRegistrations(TempNameRegistrar registerName, TempSlotRelease release);

// The program's own registration functions in the form that ForwardTempRegistrations takes.
int RegisterTempNameForLibrary(const char* path);
void UnregisterTempForLibrary(int slot);

// Installs the handler for SIGINT, SIGTERM and SIGHUP (once; later calls do nothing).
void RemoveTempsOnSignals();

// What the handler does, without the signal: removes every registered file and folder.
void RemoveRegisteredTemps();

}  // namespace velmor::common
