#pragma once
// The context-menu object classes. Tcontextmenu receives the selection (IShellExtInit) and
// answers menu requests and commands (IContextMenu) by calling two operations its derived class
// supplies; TOwnerDrawContextMenu adds the measuring and painting requests (IContextMenu2/3).
#include <string>
#include <vector>

#include "shellext/com_object.h"
#include "shellext/shell_interfaces.h"

namespace velmor::shell {

class Tcontextmenu : public RefCounted, public IShellExtInit, public IContextMenu {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override;
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }

  // Reads every path of the selection in order; the folder shown, or the first path's folder.
  HRESULT Initialize(const char* folder, IDataObject* data, void* programKey) override;

  // Entries are added for CMF_EXPLORE, or for flags other than 0 and 1 whose low four bits
  // are clear; the answer is the count of identifiers used (11), or E_FAIL.
  HRESULT QueryContextMenu(IMenu* menu, uint32_t index, uint32_t idCmdFirst, uint32_t idCmdLast,
                           uint32_t flags) override;
  // A command offset runs ExecuteCommand; a verb string is refused.
  HRESULT InvokeCommand(const CommandInfo* info) override;
  // No verb or help text: E_INVALIDARG for every offset but 0.
  HRESULT GetCommandString(uintptr_t idCmd, uint32_t type, uint32_t* reserved, char* buffer,
                           uint32_t size) override;

  const std::vector<std::string>& FileNames() const { return fileNames_; }
  const std::string& FolderName() const { return folderName_; }
  uint32_t IdCmdFirstOffset() const { return idCmdFirstOffset_; }
  bool ExtendedMode() const { return extendedMode_; }

 protected:
  // Fills the menu; answers idCmdFirst + 10, or 0 when nothing could be composed.
  virtual uint32_t AddMenuItems(IMenu* menu, uint32_t menuIndex, uint32_t idCmdFirst, uint32_t idCmdLast) = 0;
  // Carries out a command; every error is swallowed.
  virtual void ExecuteCommand(uint32_t idCmdOffset) = 0;

  std::vector<std::string> fileNames_;
  std::string folderName_;
  uint32_t idCmdFirstOffset_ = 0;
  bool extendedMode_ = false;
};

class TOwnerDrawContextMenu : public Tcontextmenu, public IContextMenu3 {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override;
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }

  HRESULT QueryContextMenu(IMenu* menu, uint32_t index, uint32_t idCmdFirst, uint32_t idCmdLast,
                           uint32_t flags) override {
    return Tcontextmenu::QueryContextMenu(menu, index, idCmdFirst, idCmdLast, flags);
  }
  HRESULT InvokeCommand(const CommandInfo* info) override { return Tcontextmenu::InvokeCommand(info); }
  HRESULT GetCommandString(uintptr_t idCmd, uint32_t type, uint32_t* reserved, char* buffer,
                           uint32_t size) override {
    return Tcontextmenu::GetCommandString(idCmd, type, reserved, buffer, size);
  }

  // WM_MEASUREITEM and WM_DRAWITEM reach MeasureMenuItem and DrawMenuItem; an error inside
  // either answers E_FAIL, everything else S_OK.
  HRESULT HandleMenuMsg(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
  // The same; result is never written.
  HRESULT HandleMenuMsg2(uint32_t msg, uintptr_t wParam, intptr_t lParam, intptr_t* result) override;

 protected:
  virtual void MeasureMenuItem(uint32_t idCmd, uint32_t& width, uint32_t& height, ICanvas& canvas) = 0;
  virtual void DrawMenuItem(IMenu* menu, uint32_t idCmd, ICanvas& canvas, const Rect& rect, uint32_t state) = 0;
};

}  // namespace velmor::shell
