/*
 * Runs the menu extension for a file manager that draws its own menus. It finds the registered
 * library, loads it, creates the menu object through its class factory with the selection, and
 * records what QueryContextMenu inserts. Owner-drawn entries are turned back into text by
 * measuring and drawing them onto TextRowsCanvas, whose rows become a label and child entries.
 * HostMenu keeps the library and the menu object alive together, and Invoke passes a chosen offset
 * back to the object.
 */
#include "shellext/nautilus/shell_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

#include "common/platform_folders.h"
#include "common/registry_store.h"

namespace velmor::shell {
namespace {

// The registry key whose default value names the handler's class identifier.
constexpr const char* kAllFilesHandler = "*\\shellex\\ContextMenuHandlers\\Velmor";

class SelectionData final : public IDataObject {
 public:
  // Keeps only a reference, so the vector must outlive this object; CreateMenu keeps it on the
  // stack for the Initialize call.
  explicit SelectionData(const std::vector<std::string>& paths) : paths_(paths) {}
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = (iid == IID_IUnknown || iid == IID_IDataObject) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  // No reference counting: the object is not heap-owned, so both answer 1 and nothing is freed.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  uint32_t QueryFile(uint32_t index, char* buffer, uint32_t size) override {
    // The kFileCount index answers the count; any other out-of-range index answers 0.
    if (index == kFileCount) return static_cast<uint32_t>(paths_.size());
    if (index >= paths_.size()) return 0;
    const std::string& p = paths_[index];
    // A null buffer asks for the length, without the terminating zero.
    if (!buffer) return static_cast<uint32_t>(p.size());
    if (size == 0) return 0;
    // Truncates to leave room for the terminator: a 20-byte path into a 10-byte buffer copies 9
    // bytes and answers 9.
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(p.size()), size - 1);
    std::memcpy(buffer, p.data(), n);
    buffer[n] = '\0';
    return n;
  }

 private:
  const std::vector<std::string>& paths_;
};

// A canvas that keeps the text drawn, by row: the host paints nothing itself (GNOME Files
// draws its own items), it reads the rows the extension paints into a submenu.
class TextRowsCanvas final : public ICanvas {
 public:
  bool MenuFontMetrics(int* menuHeight) override {
    *menuHeight = 0;
    // Reporting no metrics makes MeasurePreview use 18-pixel rows.
    return false;
  }
  void SelectFont(const char*, int) override {}
  // A fixed 8 pixels per byte gives consistent sizes; nothing is displayed.
  int TextWidth(const char* text) override { return static_cast<int>(std::strlen(text)) * 8; }
  int TextHeight(const char*) override { return 14; }
  uint32_t Colour(SystemColour) override { return 0; }
  void FillRect(const Rect&, uint32_t) override {}
  // Keyed by (y, x), so Rows returns text top to bottom, then left to right, and a second text at
  // the same spot replaces the first. With the plain preview and 18-pixel rows the title lands at
  // y 2 and names at y 20, 38 and on, so the title comes first.
  void DrawText(int x, int y, const char* text, uint32_t, uint32_t) override { rows_[{y, x}] = text; }
  void SetPixel(int, int, uint32_t) override {}
  uint32_t GetPixel(int, int) override { return 0; }
  void DrawFileIcon(int, int, const char*) override {}
  // DrawCommandOwnerDrawn places its text after these two widths.
  int CheckMarkWidth() override { return 16; }
  int FrameWidth() override { return 4; }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const auto& [where, text] : rows_) rows.push_back(text);
    return rows;
  }

 private:
  std::map<std::pair<int, int>, std::string> rows_;
};

}  // namespace

std::optional<std::filesystem::path> RegisteredMenuLibrary() {
  const common::RegistryStore store;
  const auto clsid = store.ReadValue(common::RegistryRoot::ClassesRoot, kAllFilesHandler, "");
  // No handler key, or an empty class identifier, means no menu library is registered.
  if (!clsid || clsid->empty()) return std::nullopt;
  if (auto server = store.ReadValue(common::RegistryRoot::ClassesRoot, "CLSID\\" + *clsid + "\\InprocServer32", "");
      server && !server->empty()) {
    return std::filesystem::path(*server);
  }
  // A registered handler without a server path falls back to the fixed install location.
  return common::ProgramFilesDir() / "Kestrune" / "Velmor" / "velmorshell.so";
}

std::shared_ptr<MenuLibrary> MenuLibrary::Load(const std::filesystem::path& file) {
  // RTLD_NOW resolves every symbol at load, so an unresolved one fails here; RTLD_LOCAL keeps the
  // library's symbols from resolving other libraries' references.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  auto library = std::shared_ptr<MenuLibrary>(new MenuLibrary());
  // Set before the lookup so that, on the failure below, the destructor still sees the handle.
  library->handle_ = handle;
  library->getClassObject_ = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
  if (!library->getClassObject_) return nullptr;
  return library;
}

MenuLibrary::~MenuLibrary() {
  if (!handle_) return;
  const auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle_, "DllCanUnloadNow"));
  // The library stays loaded unless it exports DllCanUnloadNow and that answers S_OK.
  if (canUnload && canUnload() == S_OK) ::dlclose(handle_);
}

IContextMenu3* MenuLibrary::CreateMenu(const std::vector<std::string>& paths) const {
  void* out = nullptr;
  if (getClassObject_(CLSID_VelmorContextMenu, IID_IClassFactory, &out) != S_OK || !out) return nullptr;
  auto* factory = static_cast<IClassFactory*>(out);
  void* object = nullptr;
  const HRESULT created = factory->CreateInstance(nullptr, IID_IShellExtInit, &object);
  // The factory is released once the instance exists; the instance holds its own reference.
  factory->Release();
  if (created != S_OK || !object) return nullptr;
  auto* init = static_cast<IShellExtInit*>(object);
  SelectionData data(paths);
  void* menu = nullptr;
  // Both failure paths release the init interface; on success the reference from QueryInterface is
  // what the caller receives and must release.
  if (init->Initialize(nullptr, &data, nullptr) != S_OK || init->QueryInterface(IID_IContextMenu3, &menu) != S_OK) {
    init->Release();
    return nullptr;
  }
  init->Release();
  return static_cast<IContextMenu3*>(menu);
}

std::shared_ptr<HostMenu> HostMenu::Compose(std::shared_ptr<MenuLibrary> library, const std::vector<std::string>& paths) {
  if (!library || paths.empty()) return nullptr;
  IContextMenu3* object = library->CreateMenu(paths);
  if (!object) return nullptr;
  auto host = std::shared_ptr<HostMenu>(new HostMenu());
  host->library_ = std::move(library);
  // Stored before QueryContextMenu so that, on failure, the destructor releases the object.
  host->menu_ = object;
  RecordingMenu menu;
  // Identifiers run from kHostFirstId up to 0x7FFF; an entry's offset is its identifier minus
  // kHostFirstId.
  const HRESULT hr = object->QueryContextMenu(&menu, 0, kHostFirstId, 0x7FFF, CMF_EXPLORE);
  if (!Succeeded(hr)) return nullptr;
  for (const RecordedItem& item : menu.Items()) {
    // Separators and entries outside the host's identifier range are dropped.
    if (item.kind == MenuItemKind::Separator || item.id < kHostFirstId) continue;
    HostEntry entry;
    entry.offset = item.id - kHostFirstId;
    entry.enabled = item.enabled;
    entry.icon = item.unchecked;
    if (item.kind == MenuItemKind::String) {
      entry.label = item.text;
    } else {
      MeasureItem measure{item.id, 0, 0, nullptr};
      TextRowsCanvas canvas;
      measure.canvas = &canvas;
      // Measuring comes first: the extension keeps the row height then, and the draw rectangle is
      // built from the measured size.
      object->HandleMenuMsg2(WM_MEASUREITEM, 0, reinterpret_cast<intptr_t>(&measure), nullptr);
      DrawItem draw{&menu, item.id, 0, &canvas,
                    Rect{0, 0, static_cast<int>(measure.itemWidth), static_cast<int>(measure.itemHeight)}};
      object->HandleMenuMsg2(WM_DRAWITEM, 0, reinterpret_cast<intptr_t>(&draw), nullptr);
      std::vector<std::string> rows = canvas.Rows();
      // An owner-drawn entry that painted no text is dropped.
      if (rows.empty()) continue;
      entry.label = rows.front();
      entry.children.assign(rows.begin() + 1, rows.end());
      entry.icon = MenuBitmap::Normal;
    }
    host->entries_.push_back(std::move(entry));
  }
  return host;
}

HostMenu::~HostMenu() {
  if (menu_) menu_->Release();
}

void HostMenu::Invoke(uint32_t offset) const {
  CommandInfo info{offset, nullptr};
  // The object receives the offset and maps it to its command.
  menu_->InvokeCommand(&info);
}

}  // namespace velmor::shell
