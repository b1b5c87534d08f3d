#pragma once
// Loads bin/Unlzx.wcx by path, as the WCX adapter does, and offers the calls the tests need.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "decoders/lzx/unlzx_api.h"
#include "support/test_support.h"

namespace velmor::test::lzx {

struct WcxPlugin {
  void* module = nullptr;
  decltype(&::OpenArchive) OpenArchive = nullptr;
  decltype(&::ReadHeader) ReadHeader = nullptr;
  decltype(&::ProcessFile) ProcessFile = nullptr;
  decltype(&::CloseArchive) CloseArchive = nullptr;
  decltype(&::SetChangeVolProc) SetChangeVolProc = nullptr;
  decltype(&::SetProcessDataProc) SetProcessDataProc = nullptr;
  decltype(&::GetPackerCaps) GetPackerCaps = nullptr;
  decltype(&::PackSetDefaultParams) PackSetDefaultParams = nullptr;

  // Loaded once per process; the module stays until the process ends, as in the program.
  static const WcxPlugin& Get() {
    static const WcxPlugin plugin = Load();
    return plugin;
  }

  bool complete() const {
    return OpenArchive && ReadHeader && ProcessFile && CloseArchive && SetChangeVolProc && SetProcessDataProc &&
           GetPackerCaps && PackSetDefaultParams;
  }

 private:
  template <typename F>
  static void Resolve(void* module, const char* name, F* out) {
    *out = reinterpret_cast<F>(dlsym(module, name));
  }

  static WcxPlugin Load() {
    WcxPlugin p;
    p.module = dlopen(BinPath("Unlzx.wcx").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (p.module == nullptr) return p;
    Resolve(p.module, "OpenArchive", &p.OpenArchive);
    Resolve(p.module, "ReadHeader", &p.ReadHeader);
    Resolve(p.module, "ProcessFile", &p.ProcessFile);
    Resolve(p.module, "CloseArchive", &p.CloseArchive);
    Resolve(p.module, "SetChangeVolProc", &p.SetChangeVolProc);
    Resolve(p.module, "SetProcessDataProc", &p.SetProcessDataProc);
    Resolve(p.module, "GetPackerCaps", &p.GetPackerCaps);
    Resolve(p.module, "PackSetDefaultParams", &p.PackSetDefaultParams);
    return p;
  }
};

// An archive opened the way the adapter opens it: the open record with mode 0 (list), a
// 256-byte comment buffer, and the handle closed again at the end of the scope.
class OpenedArchive {
 public:
  explicit OpenedArchive(const std::filesystem::path& path, int mode = PK_OM_LIST) : name_(path.string()) {
    comment_.assign(256, '\0');
    record_.ArcName = name_.data();
    record_.OpenMode = mode;
    record_.CmtBuf = comment_.data();
    record_.CmtBufSize = 256;
    handle_ = WcxPlugin::Get().OpenArchive(&record_);
  }
  ~OpenedArchive() {
    if (handle_ != nullptr) WcxPlugin::Get().CloseArchive(handle_);
  }
  OpenedArchive(const OpenedArchive&) = delete;
  OpenedArchive& operator=(const OpenedArchive&) = delete;

  void* handle() const { return handle_; }
  int openResult() const { return record_.OpenResult; }

  // The entry nodes, walked from the handle as the adapter walks them.
  std::vector<const LzxEntryNode*> Nodes() const {
    std::vector<const LzxEntryNode*> nodes;
    if (handle_ == nullptr) return nodes;
    for (const LzxEntryNode* n = static_cast<const LzxArchiveHandle*>(handle_)->FirstEntry; n; n = n->Next) {
      if (std::string(n->Path) != "*START*") nodes.push_back(n);
    }
    return nodes;
  }

 private:
  std::string name_;
  std::string comment_;
  tOpenArchiveData record_{};
  void* handle_ = nullptr;
};

}  // namespace velmor::test::lzx
