/*
 * Implements interface lookup, selection reading, menu building and command dispatch for the
 * context-menu classes. Initialize stores the paths and folder that the derived AddMenuItems and
 * ExecuteCommand later read. QueryContextMenu records the command base and extended flag before
 * calling AddMenuItems.
 */
#include "shellext/context_menu.h"

namespace velmor::shell {

HRESULT Tcontextmenu::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IShellExtInit) {
    *out = static_cast<IShellExtInit*>(this);
  } else if (iid == IID_IContextMenu) {
    *out = static_cast<IContextMenu*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT Tcontextmenu::Initialize(const char* folder, IDataObject* data, void* /*programKey*/) {
  return Guarded([&]() -> HRESULT {
    if (!data) return E_INVALIDARG;
    // The kFileCount index asks for the number of paths; a per-index query without a buffer gives
    // that path's length.
    const uint32_t count = data->QueryFile(IDataObject::kFileCount, nullptr, 0);
    HRESULT result = S_OK;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t length = data->QueryFile(i, nullptr, 0);
      // An empty path or one over 1 MiB stops the loop with E_FAIL; paths read before it stay in
      // fileNames_.
      if (length == 0 || length > (1u << 20)) {
        result = E_FAIL;
        break;
      }
      // The extra byte leaves room for a terminator. The copy must report exactly length
      // characters, and resize then drops the spare byte.
      std::string path(length + 1, '\0');
      const uint32_t copied = data->QueryFile(i, path.data(), length + 1);
      if (copied != length) {
        result = E_FAIL;
        break;
      }
      path.resize(copied);
      fileNames_.push_back(std::move(path));
    }
    folderName_ = folder ? folder : "";
    // Without a folder, the first path's directory with its trailing slash is used: /a/b/c.zip
    // gives /a/b/.
    if (folderName_.empty() && !fileNames_.empty()) {
      const size_t slash = fileNames_[0].find_last_of('/');
      if (slash != std::string::npos) folderName_ = fileNames_[0].substr(0, slash + 1);
    }
    if (result != S_OK) return result;
    return fileNames_.empty() ? E_FAIL : S_OK;
  });
}

HRESULT Tcontextmenu::QueryContextMenu(IMenu* menu, uint32_t index, uint32_t idCmdFirst, uint32_t idCmdLast,
                                       uint32_t flags) {
  return Guarded([&]() -> HRESULT {
    idCmdFirstOffset_ = idCmdFirst;
    extendedMode_ = (flags & CMF_EXTENDEDVERBS) != 0;
    // Example: flags 0x10 (not 0 or 1, low four bits clear) adds entries. Flags 0, 1 or 2 add
    // nothing unless CMF_EXPLORE is set.
    const bool add = (flags & CMF_EXPLORE) != 0 || (flags != 0 && flags != 1 && (flags & 0xF) == 0);
    if (!add || !menu) return E_FAIL;
    const uint32_t r = AddMenuItems(menu, index, idCmdFirst, idCmdLast);
    if (r == 0) return E_FAIL;
    // With idCmdFirst 100 and AddMenuItems answering 110, the success count is 11.
    return MakeSuccessCount(r - idCmdFirst + 1);
  });
}

HRESULT Tcontextmenu::InvokeCommand(const CommandInfo* info) {
  // Because onError is S_OK, an exception thrown by ExecuteCommand is reported to the caller as
  // success.
  return Guarded([&]() -> HRESULT {
    if (!info) return E_INVALIDARG;
    // A verb with a non-zero high word is not a command offset and is refused.
    if ((info->verb >> 16) != 0) return E_FAIL;
    ExecuteCommand(static_cast<uint32_t>(info->verb & 0xFFFF));
    return S_OK;
  }, S_OK);
}

HRESULT Tcontextmenu::GetCommandString(uintptr_t idCmd, uint32_t, uint32_t*, char* buffer, uint32_t size) {
  if (idCmd != 0) return E_INVALIDARG;
  if (buffer && size > 0) buffer[0] = '\0';
  return S_OK;
}

HRESULT TOwnerDrawContextMenu::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  // Both newer identifiers answer the IContextMenu3 pointer; any other identifier goes to the base
  // lookup.
  if (iid == IID_IContextMenu2 || iid == IID_IContextMenu3) {
    *out = static_cast<IContextMenu3*>(this);
    AddRef();
    return S_OK;
  }
  return Tcontextmenu::QueryInterface(iid, out);
}

HRESULT TOwnerDrawContextMenu::HandleMenuMsg(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return HandleMenuMsg2(msg, wParam, lParam, nullptr);
}

HRESULT TOwnerDrawContextMenu::HandleMenuMsg2(uint32_t msg, uintptr_t, intptr_t lParam, intptr_t*) {
  return Guarded([&]() -> HRESULT {
    if (msg == WM_MEASUREITEM) {
      auto* item = reinterpret_cast<MeasureItem*>(lParam);
      if (!item || !item->canvas) return E_FAIL;
      MeasureMenuItem(item->itemID, item->itemWidth, item->itemHeight, *item->canvas);
    } else if (msg == WM_DRAWITEM) {
      auto* item = reinterpret_cast<DrawItem*>(lParam);
      if (!item || !item->canvas) return E_FAIL;
      DrawMenuItem(item->menu, item->itemID, *item->canvas, item->rect, item->itemState & 0xFFFF);
    }
    return S_OK;
  });
}

}  // namespace velmor::shell
