// GNOME Files module: offers Velmor's context-menu entries through NautilusMenuProvider. The
// entries come from the registered menu library (velmorshell.so), driven as the Windows shell
// drives a context-menu handler; the preview becomes a submenu of file names.
#include <gio/gio.h>
#include <glib-object.h>
// Its module entry points are declared without C linkage; the file manager looks them up by
// their C names.
extern "C" {
#include <nautilus-extension.h>
}

#include <memory>
#include <string>
#include <vector>

#include "shellext/nautilus/shell_host.h"

namespace {

using velmor::shell::HostMenu;
using velmor::shell::MenuBitmap;
using velmor::shell::MenuLibrary;

// Set by RegisterType; stays 0 when registration never ran, and then nautilus_module_list_types
// reports no types.
GType gProviderType = 0;

// The last loaded menu library and its path, shared by every menu request so a library is loaded
// once per registered path.
struct ProviderState {
  std::shared_ptr<MenuLibrary> library;
  std::string libraryPath;
};

ProviderState& State() {
  static ProviderState state;
  return state;
}

// The selection's local paths; empty when any item is not a local file.
std::vector<std::string> LocalPaths(GList* files) {
  std::vector<std::string> paths;
  for (GList* l = files; l; l = l->next) {
    GFile* location = nautilus_file_info_get_location(NAUTILUS_FILE_INFO(l->data));
    char* path = location ? g_file_get_path(location) : nullptr;
    if (location) g_object_unref(location);
    // A remote or virtual item has no local path; one such item drops the whole selection, so the
    // menu never acts on part of it.
    if (!path) return {};
    paths.emplace_back(path);
    g_free(path);
  }
  return paths;
}

// Held by the activate signal's closure: it keeps the composed menu, and through it the library,
// alive while any item built from it is.
struct Activation {
  std::shared_ptr<HostMenu> menu;
  uint32_t offset;
};

void OnActivate(NautilusMenuItem*, gpointer data) {
  // Exceptions are swallowed because they must not unwind into GLib's C signal emission.
  try {
    const auto* activation = static_cast<Activation*>(data);
    activation->menu->Invoke(activation->offset);
  } catch (...) {
  }
}

void FreeActivation(gpointer data, GClosure*) { delete static_cast<Activation*>(data); }

NautilusMenuItem* MakeItem(const std::shared_ptr<HostMenu>& menu, const std::string& name, const std::string& label,
                           uint32_t offset, bool enabled, MenuBitmap icon) {
  // Admin entries get the stock password icon; every other entry, including ones without a bitmap,
  // gets the "velmor" theme icon.
  const char* iconName = icon == MenuBitmap::Admin ? "dialog-password" : "velmor";
  NautilusMenuItem* item = nautilus_menu_item_new(name.c_str(), label.c_str(), nullptr, iconName);
  g_object_set(item, "sensitive", enabled ? TRUE : FALSE, nullptr);
  // FreeActivation runs when the handler is disconnected or the item is finalised, deleting the
  // Activation and its menu reference.
  g_signal_connect_data(item, "activate", G_CALLBACK(OnActivate), new Activation{menu, offset}, FreeActivation,
                        GConnectFlags(0));
  return item;
}

GList* GetFileItems(NautilusMenuProvider*, GList* files) {
  try {
    const std::vector<std::string> paths = LocalPaths(files);
    if (paths.empty()) return nullptr;
    const auto file = velmor::shell::RegisteredMenuLibrary();
    if (!file) return nullptr;
    ProviderState& state = State();
    // Reload when nothing is loaded, including after a failed load, which clears the path and is
    // retried on every request, or when registration now points elsewhere; menus from the old
    // library keep it loaded through their own references.
    if (!state.library || state.libraryPath != file->string()) {
      state.library = MenuLibrary::Load(*file);
      state.libraryPath = state.library ? file->string() : std::string();
    }
    const std::shared_ptr<HostMenu> menu = HostMenu::Compose(state.library, paths);
    if (!menu) return nullptr;
    GList* items = nullptr;
    for (const auto& entry : menu->Entries()) {
      // Names must differ within the menu; e.g. offset 3 gives "Velmor::command3" and its preview
      // rows "Velmor::command3::0", "::1" and so on.
      const std::string name = "Velmor::command" + std::to_string(entry.offset);
      NautilusMenuItem* item = MakeItem(menu, name, entry.label, entry.offset, entry.enabled, entry.icon);
      if (!entry.children.empty()) {
        NautilusMenu* submenu = nautilus_menu_new();
        int n = 0;
        for (const std::string& child : entry.children) {
          // Each file-name row carries the parent's offset, so choosing any of them runs the
          // parent entry's command.
          NautilusMenuItem* row =
              MakeItem(menu, name + "::" + std::to_string(n++), child, entry.offset, entry.enabled, MenuBitmap::None);
          nautilus_menu_append_item(submenu, row);
          g_object_unref(row);
        }
        nautilus_menu_item_set_submenu(item, submenu);
        g_object_unref(submenu);
      }
      items = g_list_append(items, item);
    }
    return items;
  } catch (...) {
    return nullptr;
  }
}

// No entries for the folder background; only selected files get a menu.
GList* GetBackgroundItems(NautilusMenuProvider*, NautilusFileInfo*) { return nullptr; }

void ProviderInterfaceInit(gpointer iface, gpointer) {
  auto* provider = static_cast<NautilusMenuProviderInterface*>(iface);
  provider->get_file_items = GetFileItems;
  provider->get_background_items = GetBackgroundItems;
}

void RegisterType(GTypeModule* module) {
  // A plain GObject subclass with no fields of its own; its only behaviour comes from the
  // menu-provider interface added below.
  static const GTypeInfo info = {sizeof(GObjectClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                                 sizeof(GObject),      0,       nullptr, nullptr};
  gProviderType = g_type_module_register_type(module, G_TYPE_OBJECT, "VelmorMenuProvider", &info, GTypeFlags(0));
  static const GInterfaceInfo menuProvider = {ProviderInterfaceInit, nullptr, nullptr};
  g_type_module_add_interface(module, gProviderType, NAUTILUS_TYPE_MENU_PROVIDER, &menuProvider);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void nautilus_module_initialize(GTypeModule* module) {
  try {
    RegisterType(module);
  } catch (...) {
  }
}

__attribute__((visibility("default"))) void nautilus_module_shutdown(void) {
  try {
    // Drops the cached library; menus still alive keep their own references to it.
    State().library.reset();
  } catch (...) {
  }
}

__attribute__((visibility("default"))) void nautilus_module_list_types(const GType** types, int* count) {
  // Static because the file manager reads the array after this call returns.
  static GType list[1];
  list[0] = gProviderType;
  *types = list;
  *count = gProviderType ? 1 : 0;
}

}
