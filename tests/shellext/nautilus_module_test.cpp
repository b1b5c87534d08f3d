// The GNOME Files module driven through its provider interface, with file-info objects of the
// test's own: the items it builds from the registered menu library, and a command carried out.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <gio/gio.h>
#include <glib-object.h>
extern "C" {
#include <nautilus-extension.h>
}

#include "common/registry_store.h"
#include "shell_test_support.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

namespace velmor::test {
namespace {

// ---- A type module, as the file manager gives one to each extension ----
struct TestTypeModule {
  // The GTypeModule must be the first member so that an instance of this type can be cast to
  // GTypeModule.
  GTypeModule parent;
};
struct TestTypeModuleClass {
  GTypeModuleClass parent;
};
// Loading always succeeds and unloading does nothing, because the test has already put the library
// in memory with dlopen.
gboolean ModuleLoad(GTypeModule*) { return TRUE; }
void ModuleUnload(GTypeModule*) {}
void TestTypeModuleClassInit(gpointer klass, gpointer) {
  G_TYPE_MODULE_CLASS(klass)->load = ModuleLoad;
  G_TYPE_MODULE_CLASS(klass)->unload = ModuleUnload;
}
// The function-local static registers the type only on the first call; later calls return the same
// GType.
GType TestTypeModuleType() {
  static GType type = g_type_register_static_simple(G_TYPE_TYPE_MODULE, "VelmorTestTypeModule", sizeof(TestTypeModuleClass),
                                                    TestTypeModuleClassInit, sizeof(TestTypeModule), nullptr, GTypeFlags(0));
  return type;
}

// ---- A file-info object: a path and nothing else ----
struct TestFileInfo {
  GObject parent;
  // Owned by the object: set with g_strdup after creation and released with g_free in
  // FileInfoFinalize.
  char* path;
};
struct TestFileInfoClass {
  GObjectClass parent;
};
// Only the location and URI entries of the file-info interface are filled in; the others stay
// null. The caller owns the returned GFile.
GFile* FileInfoLocation(NautilusFileInfo* info) { return g_file_new_for_path(reinterpret_cast<TestFileInfo*>(info)->path); }
char* FileInfoUri(NautilusFileInfo* info) {
  // Returns a newly allocated URI, or null when the path cannot be turned into one, for example a
  // relative path.
  return g_filename_to_uri(reinterpret_cast<TestFileInfo*>(info)->path, nullptr, nullptr);
}
void FileInfoInterfaceInit(gpointer iface, gpointer) {
  auto* i = static_cast<NautilusFileInfoInterface*>(iface);
  i->get_location = FileInfoLocation;
  i->get_uri = FileInfoUri;
}
void FileInfoFinalize(GObject* object) {
  g_free(reinterpret_cast<TestFileInfo*>(object)->path);
  // Chains to GObject's own finalize after freeing the path, so the instance itself is still
  // released.
  G_OBJECT_CLASS(g_type_class_peek(G_TYPE_OBJECT))->finalize(object);
}
void FileInfoClassInit(gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = FileInfoFinalize; }
// Registers the class and attaches the file-info interface in one step, so every object made from
// this type already answers NAUTILUS_FILE_INFO.
GType TestFileInfoType() {
  static GType type = [] {
    GType t = g_type_register_static_simple(G_TYPE_OBJECT, "VelmorTestFileInfo", sizeof(TestFileInfoClass), FileInfoClassInit,
                                            sizeof(TestFileInfo), nullptr, GTypeFlags(0));
    static const GInterfaceInfo info = {FileInfoInterfaceInit, nullptr, nullptr};
    g_type_add_interface_static(t, NAUTILUS_TYPE_FILE_INFO, &info);
    return t;
  }();
  return type;
}

// The module, loaded and initialised once; its provider object.
NautilusMenuProvider* Provider() {
  // Loads the module once per process, initialises it with the test's type module and makes one
  // provider from the single type it lists. The handle is never closed, so the registered types
  // stay valid; EXPECT rather than ASSERT is used because the lambda must return a value.
  static NautilusMenuProvider* provider = [] {
    void* handle = ::dlopen(BinPath("libvelmor-nautilus.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << ::dlerror();
    auto init = reinterpret_cast<void (*)(GTypeModule*)>(::dlsym(handle, "nautilus_module_initialize"));
    auto list = reinterpret_cast<void (*)(const GType**, int*)>(::dlsym(handle, "nautilus_module_list_types"));
    auto* module = G_TYPE_MODULE(g_object_new(TestTypeModuleType(), nullptr));
    // Calls ModuleLoad and keeps the use count above zero before the module registers its types on
    // it.
    g_type_module_use(module);
    init(module);
    const GType* types = nullptr;
    int count = 0;
    list(&types, &count);
    // Exactly one type is expected, the menu provider; types[0] is read without checking count.
    EXPECT_EQ(count, 1);
    return NAUTILUS_MENU_PROVIDER(g_object_new(types[0], nullptr));
  }();
  return provider;
}

struct Item {
  std::string name, label;
  bool sensitive;
  std::vector<std::string> submenu;
  // Borrowed from Items::list; valid only while the owning Items holder lives.
  NautilusMenuItem* object;
};

// The provider's items for the paths (the list is freed with the returned holder).
struct Items {
  // Owns the provider's returned items and their references; the destructor frees them, which is
  // why results are handed out through a unique_ptr and never copied.
  GList* list = nullptr;
  std::vector<Item> items;
  ~Items() {
    if (list) nautilus_menu_item_list_free(list);
  }
};

// Wraps each path in a TestFileInfo, asks the provider for file items, then reads each item's
// name, label, sensitivity and submenu labels into plain values.
std::unique_ptr<Items> FileItems(const std::vector<std::string>& paths) {
  GList* files = nullptr;
  for (const std::string& p : paths) {
    auto* info = static_cast<TestFileInfo*>(g_object_new(TestFileInfoType(), nullptr));
    info->path = g_strdup(p.c_str());
    files = g_list_append(files, info);
  }
  auto result = std::make_unique<Items>();
  result->list = nautilus_menu_provider_get_file_items(Provider(), files);
  // The file-info list and the test's references are dropped right after the call; the returned
  // items do not depend on them here.
  g_list_free_full(files, g_object_unref);
  for (GList* l = result->list; l; l = l->next) {
    Item item{};
    item.object = NAUTILUS_MENU_ITEM(l->data);
    char* name = nullptr;
    char* label = nullptr;
    gboolean sensitive = FALSE;
    NautilusMenu* submenu = nullptr;
    // g_object_get hands back copies of the strings and a new reference to the submenu, hence the
    // g_free and g_object_unref below.
    g_object_get(l->data, "name", &name, "label", &label, "sensitive", &sensitive, "menu", &submenu, nullptr);
    item.name = name ? name : "";
    item.label = label ? label : "";
    item.sensitive = sensitive;
    g_free(name);
    g_free(label);
    if (submenu) {
      // A new list holding references to the children; nautilus_menu_item_list_free releases both.
      GList* children = nautilus_menu_get_items(submenu);
      for (GList* c = children; c; c = c->next) {
        char* childLabel = nullptr;
        g_object_get(c->data, "label", &childLabel, nullptr);
        item.submenu.push_back(childLabel ? childLabel : "");
        g_free(childLabel);
      }
      nautilus_menu_item_list_free(children);
      g_object_unref(submenu);
    }
    result->items.push_back(std::move(item));
  }
  return result;
}

// The handler key's default value names the class identifier; the server key's default value gives
// the library's path.
const char* kHandlerKey = "Software\\Classes\\*\\shellex\\ContextMenuHandlers\\Velmor";
const char* kServerKey = "Software\\Classes\\CLSID\\{5B3C8E21-7A4F-4D69-9C0E-3F1A2B6D8E47}\\InprocServer32";

// Clears the current user's Software\Classes first so no entry from an earlier test survives;
// nothing is written until Commit succeeds.
void RegisterHandler(bool withServer) {
  common::RegistryStore store;
  store.DeleteKey(common::RegistryRoot::CurrentUser, "Software\\Classes");
  store.WriteValue(common::RegistryRoot::CurrentUser, kHandlerKey, "", "{5B3C8E21-7A4F-4D69-9C0E-3F1A2B6D8E47}");
  if (withServer) store.WriteValue(common::RegistryRoot::CurrentUser, kServerKey, "", BinPath("velmorshell.so").string());
  ASSERT_TRUE(store.Commit());
}

// Each call makes a fresh folder; the archive holds a folder entry plus two files, so a preview
// listing without folders shows a.txt and b.png.
std::string Zip(const std::string& name) {
  const auto folder = MakeTempDir();
  WriteFile(folder / name, BuildZip({{"docs/", ""}, {"docs/a.txt", "a"}, {"b.png", "b"}}));
  return (folder / name).string();
}

// Only the deletion is committed, so the module finds no handler at all.
TEST(NautilusModule, NoItemsUntilSetupRegisteredTheHandler) {
  common::RegistryStore store;
  store.DeleteKey(common::RegistryRoot::CurrentUser, "Software\\Classes");
  ASSERT_TRUE(store.Commit());
  EXPECT_TRUE(FileItems({Zip("x.zip")})->items.empty());
}

TEST(NautilusModule, OneArchiveGivesTheCommandsAndThePreviewSubmenu) {
  RegisterHandler(true);
  InstallRecordingVelmor();
  SetMenuLanguage("en-US");
  const auto items = FileItems({Zip("x.zip")});
  std::vector<std::string> labels;
  for (const Item& i : items->items) {
    labels.push_back(i.label);
    EXPECT_TRUE(i.sensitive) << i.label;
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Open with Velmor", "Extract with Velmor", "Extract here", "Extract to \"x/\"",
                                              "Extract with Velmor and Create a Folder", "Extract as administrator",
                                              "Preview a compressed file"}));
  // Checked before back() so that an empty result stops the test instead of reading past the list.
  ASSERT_EQ(items->items.size(), 7u);
  EXPECT_EQ(items->items.back().submenu, (std::vector<std::string>{"a.txt", "b.png"}));
}

// A folder gives the compress commands, labelled in the configured Korean with the folder's name
// as the archive name.
TEST(NautilusModule, OtherFilesAndFoldersGetTheCompressCommands) {
  RegisterHandler(true);
  InstallRecordingVelmor();
  SetMenuLanguage("ko-KR");
  const auto folder = MakeTempDir("photos");
  std::filesystem::create_directories(folder / "photos");
  const auto items = FileItems({(folder / "photos").string()});
  std::vector<std::string> labels;
  for (const Item& i : items->items) labels.push_back(i.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Velmor으로 압축하기", "\"photos.zip\"로 압축 하기", "관리자 권한으로 압축하기"}));
}

TEST(NautilusModule, WithoutARecordedServerTheInstalledLibraryIsUsedAndAMissingOneOffersNothing) {
  RegisterHandler(false);
  InstallRecordingVelmor();
  // <program-files>/Kestrune/Velmor/velmorshell.so does not exist in the test's sandbox.
  EXPECT_TRUE(FileItems({Zip("x.zip")})->items.empty());
}

TEST(NautilusModule, ActivatingAnItemHandsTheCommandToVelmor) {
  RegisterHandler(true);
  const auto record = InstallRecordingVelmor();
  SetMenuLanguage("en-US");
  const std::string zip = Zip("x.zip");
  // Removed first so the read after activation sees only what this activation wrote.
  std::filesystem::remove(ListFile());
  const auto items = FileItems({zip});
  const Item* extractHere = nullptr;
  for (const Item& i : items->items) {
    if (i.label == "Extract here") extractHere = &i;
  }
  ASSERT_NE(extractHere, nullptr);
  nautilus_menu_item_activate(extractHere->object);
  EXPECT_EQ(WaitForRecordedStart(record), std::vector<std::string>{"CTM_3"});
  EXPECT_EQ(ReadFile(ListFile()), zip + "\r\n" + std::filesystem::path(zip).parent_path().string() + "/\r\n");
}

}  // namespace
}  // namespace velmor::test
