#pragma once
// Reference counting and QueryInterface for the objects we hand to the format library.
// A class derives from ComObject<Self, I1, I2, ...> and lists the interfaces it answers; the
// object deletes itself when its last reference goes. No exception may cross into the library,
// so every override runs its body through Guarded (com_guard.h) and answers an HRESULT.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/com_guard.h"
#include "engine/com_ptr.h"
#include "engine/sevenzip_interfaces.h"

namespace velmor::engine {

template <class I>
struct InterfaceId;

#define VELMOR_INTERFACE_ID(I) \
  template <>                  \
  struct InterfaceId<I> {      \
    static constexpr const GUID& id = IID_##I; \
  }

VELMOR_INTERFACE_ID(ISequentialInStream);
VELMOR_INTERFACE_ID(ISequentialOutStream);
VELMOR_INTERFACE_ID(IInStream);
VELMOR_INTERFACE_ID(IOutStream);
VELMOR_INTERFACE_ID(IStreamGetSize);
VELMOR_INTERFACE_ID(IProgress);
VELMOR_INTERFACE_ID(ICompressProgressInfo);
VELMOR_INTERFACE_ID(ICryptoGetTextPassword);
VELMOR_INTERFACE_ID(ICryptoGetTextPassword2);
VELMOR_INTERFACE_ID(ISetProperties);
VELMOR_INTERFACE_ID(IArchiveOpenCallback);
VELMOR_INTERFACE_ID(IArchiveExtractCallback);
VELMOR_INTERFACE_ID(IArchiveOpenVolumeCallback);
VELMOR_INTERFACE_ID(IInArchiveGetStream);
VELMOR_INTERFACE_ID(IInArchive);
VELMOR_INTERFACE_ID(IArchiveUpdateCallback);
VELMOR_INTERFACE_ID(IArchiveUpdateCallback2);
VELMOR_INTERFACE_ID(IOutArchive);
#undef VELMOR_INTERFACE_ID

template <class Self, class... Interfaces>
class ComObject : public Interfaces... {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (iid == IID_IUnknown) {
      *out = static_cast<IUnknown*>(static_cast<FirstOf<Interfaces...>*>(this));
    } else {
      (TryOne<Interfaces>(iid, out) || ...);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    const uint32_t left = --refs_;
    if (left == 0) delete static_cast<Self*>(this);
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  template <class First, class...>
  struct FirstOfImpl {
    using type = First;
  };
  template <class... Ts>
  using FirstOf = typename FirstOfImpl<Ts...>::type;

  // Answers an interface and, through the inheritance chain, the bases it derives from.
  template <class I>
  bool TryOne(const GUID& iid, void** out) {
    if (iid == InterfaceId<I>::id) {
      *out = static_cast<I*>(this);
      return true;
    }
    return TryBases<I>(iid, out);
  }
  template <class I>
  bool TryBases(const GUID& iid, void** out) {
    if constexpr (std::is_same_v<I, IInStream>) {
      return TryOne<ISequentialInStream>(iid, out);
    } else if constexpr (std::is_same_v<I, IOutStream>) {
      return TryOne<ISequentialOutStream>(iid, out);
    } else if constexpr (std::is_same_v<I, IArchiveUpdateCallback2>) {
      return TryOne<IArchiveUpdateCallback>(iid, out);
    } else if constexpr (std::is_same_v<I, IArchiveExtractCallback> || std::is_same_v<I, IArchiveUpdateCallback>) {
      return TryOne<IProgress>(iid, out);
    } else {
      return false;
    }
  }

  std::atomic<uint32_t> refs_{0};
};

// Creates a ComObject-derived object and returns it with one reference held by the pointer.
template <class T, class... Args>
ComPtr<T> MakeCom(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}
}  // namespace velmor::engine
