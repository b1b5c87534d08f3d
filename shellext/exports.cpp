// The library's exported entry points, as the file manager's host module looks them up.
#include <dlfcn.h>
#include <strings.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "common/registry_store.h"
#include "shellext/com_object.h"
#include "shellext/server_registration.h"
#include "shellext/shell_interfaces.h"

namespace velmor::shell {
namespace {

// Whether registration writes per-user entries. DllInstall sets it only for the length of one call
// and then restores the earlier value.
std::atomic<bool> gPerUser{false};

// Hands out objects of one registration and counts as a server reference while alive.
// registration_ refers to an entry of Registrations(), which must outlive the factory.
class ClassFactory final : public RefCounted, public IClassFactory {
 public:
  explicit ClassFactory(const ClassRegistration& registration) : registration_(registration) {}

  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }

  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    return Guarded([&]() -> HRESULT {
      if (!out) return E_POINTER;
      *out = nullptr;
      if (outer) return CLASS_E_NOAGGREGATION;
      if (!registration_.create) return E_NOINTERFACE;
      // The new object starts with one reference. QueryInterface adds one on success and Release
      // drops the creator's, so a failed query deletes the object.
      IUnknown* object = registration_.create();
      const HRESULT hr = object->QueryInterface(iid, out);
      object->Release();
      return hr;
    });
  }

  HRESULT LockServer(bool lock) override {
    // Locks count in the same total as live objects, so DllCanUnloadNow answers S_FALSE while any
    // lock is held.
    if (lock) {
      ++ServerReferences();
    } else {
      --ServerReferences();
    }
    return S_OK;
  }

 private:
  const ClassRegistration& registration_;
};

std::string LibraryPath() {
  Dl_info info{};
  // dladdr on a function of this library finds the library's own file. A path that cannot be made
  // canonical is answered as reported, and a lookup failure answers empty.
  if (!::dladdr(reinterpret_cast<void*>(&LibraryPath), &info) || !info.dli_fname) return {};
  std::error_code ec;
  const auto path = std::filesystem::canonical(info.dli_fname, ec);
  return ec ? std::string(info.dli_fname) : path.string();
}

}  // namespace

}  // namespace velmor::shell

using namespace velmor::shell;

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
  return Guarded([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The first registration whose class identifier matches is used.
    for (const ClassRegistration& r : Registrations()) {  // newest first
      if (!(r.clsid == clsid)) continue;
      auto* factory = new ClassFactory(r);
      const HRESULT hr = factory->QueryInterface(iid, out);
      factory->Release();
      return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
  });
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return ServerReferences().load() > 0 ? S_FALSE : S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  return Guarded([]() -> HRESULT {
    velmor::common::RegistryStore store;
    return RegisterServer(store, LibraryPath(), gPerUser.load()) ? S_OK : E_FAIL;
  });
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return Guarded([]() -> HRESULT {
    velmor::common::RegistryStore store;
    return UnregisterServer(store, gPerUser.load()) ? S_OK : E_FAIL;
  });
}

extern "C" __attribute__((visibility("default"))) HRESULT DllInstall(bool install, const char* cmdLine) {
  return Guarded([&]() -> HRESULT {
    // Only a command line of "user", in any letter case, selects per-user registration.
    const bool previous = gPerUser.exchange(cmdLine && ::strcasecmp(cmdLine, "user") == 0);
    HRESULT hr;
    if (install) {
      hr = DllRegisterServer();
      // Only exactly E_FAIL removes what the failed install wrote; other failures, such as
      // E_OUTOFMEMORY, are answered without cleanup.
      if (hr == E_FAIL) {
        DllUnregisterServer();
        hr = E_FAIL;
      }
    } else {
      hr = DllUnregisterServer();
    }
    gPerUser.store(previous);
    return hr;
  });
}
