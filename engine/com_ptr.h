#pragma once
// A reference-counting smart pointer for interfaces of the format library and of our own objects.
#include <utility>

#include "engine/sevenzip_interfaces.h"

namespace velmor::engine {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a new reference.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& o) {
    if (this != &o) {
      if (o.p_) o.p_->AddRef();
      Reset();
      p_ = o.p_;
    }
    return *this;
  }
  ComPtr& operator=(ComPtr&& o) noexcept {
    if (this != &o) {
      Reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }

  // Adopts a pointer that already carries a reference (as returned through an out parameter).
  static ComPtr Adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }

  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out parameters: releases the current pointer and returns the slot.
  T** Receive() {
    Reset();
    return &p_;
  }
  // Hands the reference to the caller (for out parameters of our own methods).
  T* Detach() { return std::exchange(p_, nullptr); }

  template <class U>
  ComPtr<U> Query(const GUID& iid) const {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(iid, reinterpret_cast<void**>(out.Receive()));
    return out;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace velmor::engine
