#pragma once
// The file manager's side of the context-menu handshake, in the shape the Windows shell gives
// it: IShellExtInit receives the selection, IContextMenu fills a menu and runs a command,
// IContextMenu2/3 forward the measuring and painting requests of owner-drawn entries. The menu,
// the data object and the drawing surface are small interfaces of our own that the host (the
// GNOME Files module, or a test) implements.
#include <cstdint>

#include "shellext/com_types.h"

namespace velmor::shell {

// The selection as the file manager hands it over (the file-drop list): QueryFile(kFileCount)
// answers the number of paths; QueryFile(i, nullptr, 0) the byte length of path i (UTF-8, no
// terminating NUL); QueryFile(i, buffer, size) copies at most size - 1 bytes and a NUL and
// answers the bytes copied. An index out of range answers 0.
class IDataObject : public IUnknown {
 public:
  static constexpr uint32_t kFileCount = 0xFFFFFFFFu;
  virtual uint32_t QueryFile(uint32_t index, char* buffer, uint32_t size) = 0;

 protected:
  ~IDataObject() = default;
};

inline constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// One entry of a menu.
enum class MenuItemKind : uint32_t { String = 0, Separator = 1, OwnerDraw = 2 };

// Bitmaps the extension carries; a host shows them as it can (GNOME Files: an icon name).
enum class MenuBitmap : uint32_t { None = 0, Normal = 1, Admin = 2 };

struct MenuItem {
  MenuItemKind kind = MenuItemKind::String;
  uint32_t id = 0;              // command identifier (0 for separators)
  const char* text = nullptr;   // UTF-8; the host copies it
  bool enabled = true;          // false: shown greyed out
};

// A menu handle: entries inserted by position, as InsertMenuItem does (a position at or past
// the end appends).
class IMenu {
 public:
  virtual bool InsertItem(uint32_t position, const MenuItem& item) = 0;
  // Both check-mark bitmaps of the entry at position (marked and unmarked state).
  virtual bool SetItemBitmaps(uint32_t position, MenuBitmap checked, MenuBitmap unchecked) = 0;
  virtual uint32_t ItemCount() const = 0;

 protected:
  ~IMenu() = default;
};

class IShellExtInit : public IUnknown {
 public:
  // folder: the folder shown (may be null or empty); data: the selection.
  virtual HRESULT Initialize(const char* folder, IDataObject* data, void* programKey) = 0;

 protected:
  ~IShellExtInit() = default;
};

// QueryContextMenu flags.
inline constexpr uint32_t CMF_NORMAL = 0x0;
inline constexpr uint32_t CMF_DEFAULTONLY = 0x1;
inline constexpr uint32_t CMF_VERBSONLY = 0x2;
inline constexpr uint32_t CMF_EXPLORE = 0x4;
inline constexpr uint32_t CMF_EXTENDEDVERBS = 0x100;

struct CommandInfo {
  // The low 16 bits: a command offset; anything in the high 16 bits means a verb string.
  uintptr_t verb = 0;
  const char* verbText = nullptr;
};

inline constexpr HRESULT MakeSuccessCount(uint32_t count) { return static_cast<HRESULT>(count & 0xFFFF); }

class IContextMenu : public IUnknown {
 public:
  virtual HRESULT QueryContextMenu(IMenu* menu, uint32_t index, uint32_t idCmdFirst, uint32_t idCmdLast,
                                   uint32_t flags) = 0;
  virtual HRESULT InvokeCommand(const CommandInfo* info) = 0;
  virtual HRESULT GetCommandString(uintptr_t idCmd, uint32_t type, uint32_t* reserved, char* buffer,
                                   uint32_t size) = 0;

 protected:
  ~IContextMenu() = default;
};

// ---- Owner-drawing ----

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Colours are 0xRRGGBB.
enum class SystemColour : uint32_t { Menu, MenuText, Highlight, HighlightText };

// A drawing surface (the device context of an owner-drawn entry). Text is UTF-8.
class ICanvas {
 public:
  // The menu font's metrics; false when the system cannot say (then the stock font is used).
  virtual bool MenuFontMetrics(int* menuHeight) = 0;
  // Selects a font by family name and pixel height; empty family and 0: the menu font.
  virtual void SelectFont(const char* family, int height) = 0;
  virtual int TextWidth(const char* text) = 0;
  virtual int TextHeight(const char* text) = 0;
  virtual uint32_t Colour(SystemColour which) = 0;
  virtual void FillRect(const Rect& rect, uint32_t colour) = 0;
  virtual void DrawText(int x, int y, const char* text, uint32_t colour, uint32_t background) = 0;
  virtual void SetPixel(int x, int y, uint32_t colour) = 0;
  virtual uint32_t GetPixel(int x, int y) = 0;
  // The 16x16 icon of a file type, chosen by the file name alone.
  virtual void DrawFileIcon(int x, int y, const char* fileName) = 0;
  virtual int CheckMarkWidth() = 0;
  virtual int FrameWidth() = 0;

 protected:
  ~ICanvas() = default;
};

inline constexpr uint32_t WM_DRAWITEM = 0x002B;
inline constexpr uint32_t WM_MEASUREITEM = 0x002C;
inline constexpr uint32_t ODS_SELECTED = 0x0001;

struct MeasureItem {
  uint32_t itemID = 0;
  uint32_t itemWidth = 0;
  uint32_t itemHeight = 0;
  ICanvas* canvas = nullptr;  // where text is measured (the menu font)
};

struct DrawItem {
  IMenu* menu = nullptr;
  uint32_t itemID = 0;
  uint32_t itemState = 0;
  ICanvas* canvas = nullptr;
  Rect rect;
};

class IContextMenu2 : public IContextMenu {
 public:
  // msg WM_MEASUREITEM: lParam points at a MeasureItem; WM_DRAWITEM: at a DrawItem.
  virtual HRESULT HandleMenuMsg(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;

 protected:
  ~IContextMenu2() = default;
};

class IContextMenu3 : public IContextMenu2 {
 public:
  virtual HRESULT HandleMenuMsg2(uint32_t msg, uintptr_t wParam, intptr_t lParam, intptr_t* result) = 0;

 protected:
  ~IContextMenu3() = default;
};

// The library's exports, as the host looks them up with dlsym.
extern "C" {
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
using DllInstallFn = HRESULT (*)(bool install, const char* cmdLine);
}

}  // namespace velmor::shell
