#include "common/temp_registry.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace velmor::common {
namespace {

constexpr int kSlots = 256;
constexpr size_t kPathBytes = 4096;

enum SlotState : int { kFree = 0, kFilling = 1, kLive = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  bool folder = false;
  bool anyFile = false;  // registered by name before it was made: any regular file there goes
  dev_t device = 0;
  ino_t inode = 0;
  char path[kPathBytes];
};

constinit Slot g_slots[kSlots];
std::atomic<bool> g_installed{false};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

int Claim(const std::string& path, bool folder, dev_t device, ino_t inode, bool anyFile = false) {
  if (path.empty() || path.size() >= kPathBytes) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    Slot& slot = g_slots[i];
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.folder = folder;
    slot.anyFile = anyFile;
    slot.device = device;
    slot.inode = inode;
    slot.state.store(kLive, std::memory_order_release);
    return i;
  }
  return -1;
}

// Async-signal-safe: lstat, unlink and rmdir only.
void RemoveAll() {
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) != kLive || slot.folder) continue;
    struct stat st {};
    if (::lstat(slot.path, &st) != 0) continue;
    const bool same = slot.anyFile ? S_ISREG(st.st_mode) : st.st_dev == slot.device && st.st_ino == slot.inode;
    if (same) ::unlink(slot.path);
  }
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) == kLive && slot.folder) ::rmdir(slot.path);
  }
}

// Set in a decoder library's copy of this table: its name registrations go to the program's.
// Only names are forwarded (the decoders register nothing else), so a slot number released
// through g_forwardRelease always came from the program's table.
std::atomic<TempNameRegistrar> g_forwardName{nullptr};
std::atomic<TempSlotRelease> g_forwardRelease{nullptr};

void OnSignal(int sig) {
  const int savedErrno = errno;
  RemoveAll();
  errno = savedErrno;
  // SA_RESETHAND has put the default action back; the signal is delivered again on return.
  ::raise(sig);
}

}  // namespace

TTempRegistration& TTempRegistration::operator=(TTempRegistration&& other) noexcept {
  if (this != &other) {
    UnregisterTemp(slot_);
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

int RegisterTempFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return -1;
  return Claim(path, false, st.st_dev, st.st_ino);
}

int RegisterTempName(const std::string& path) {
  if (const TempNameRegistrar forward = g_forwardName.load(std::memory_order_acquire)) return forward(path.c_str());
  return Claim(path, false, 0, 0, /*anyFile=*/true);
}

void ForwardTempRegistrations(TempNameRegistrar registerName, TempSlotRelease release) {
  if (registerName == nullptr || release == nullptr) return;
  g_forwardRelease.store(release, std::memory_order_release);
  g_forwardName.store(registerName, std::memory_order_release);
}

int RegisterTempNameForLibrary(const char* path) {
  try {
    return path != nullptr ? RegisterTempName(path) : -1;
  } catch (...) {
    return -1;
  }
}

void UnregisterTempForLibrary(int slot) { UnregisterTemp(slot); }

int RegisterTempFolder(const std::string& path) { return Claim(path, true, 0, 0); }

void UnregisterTemp(int slot) {
  if (slot < 0) return;
  if (const TempSlotRelease forward = g_forwardRelease.load(std::memory_order_acquire)) {
    forward(slot);
    return;
  }
  if (slot >= kSlots) return;
  g_slots[slot].state.store(kFree, std::memory_order_release);
}

void RemoveTempsOnSignals() {
  if (g_installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SIGXFSZ ends a process that writes past its file-size limit (ulimit -f).
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&action.sa_mask, sig);
  action.sa_flags = SA_RESETHAND;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
    struct sigaction previous {};
    // A signal that was ignored when the process started (nohup) stays ignored.
    if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

void RemoveRegisteredTemps() { RemoveAll(); }

}  // namespace velmor::common
