#pragma once
// The server's COM plumbing: the count of live objects and factory locks that decides whether
// the library may be unloaded, a reference-counted base, and the guard that keeps every
// exception on our side of a call from the file manager.
#include <atomic>
#include <new>

#include "shellext/com_types.h"

namespace velmor::shell {

// Objects alive plus factory locks; DllCanUnloadNow answers S_OK only at 0.
std::atomic<long>& ServerReferences();

// Runs f and answers its result; an exception becomes E_OUTOFMEMORY (allocation) or onError.
template <class F>
HRESULT Guarded(F&& f, HRESULT onError = E_FAIL) noexcept {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return onError;
  }
}

// Counts itself among the server's references for its whole life, and counts its own
// references; the object deletes itself when the last one is released.
class RefCounted {
 public:
  RefCounted() { ++ServerReferences(); }
  virtual ~RefCounted() { --ServerReferences(); }
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

 protected:
  ULONG AddRefImpl() { return static_cast<ULONG>(++refs_); }
  ULONG ReleaseImpl() {
    const long left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 private:
  std::atomic<long> refs_{1};
};

}  // namespace velmor::shell
