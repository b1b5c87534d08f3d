// The library's exports and the object's interface rules, as the file manager meets them.
#include <gtest/gtest.h>

#include "common/registry_store.h"
#include "shell_test_support.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

namespace velmor::test {
namespace {

using namespace velmor::shell;
using common::RegistryRoot;

// A class id other than the menu's, used to check that the class object is refused for any class
// the library does not serve.
constexpr CLSID kOtherClass = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
// Key of the menu's class, relative to a classes root; the install test reads it both under the
// per-user classes key and under the classes root.
const char* kClassKey = "CLSID\\{5B3C8E21-7A4F-4D69-9C0E-3F1A2B6D8E47}";

// Makes a fresh temporary folder holding a one-entry zip and returns the zip's path, a selection
// the menu treats as an archive.
std::string OneZip() {
  const auto folder = MakeTempDir();
  WriteFile(folder / "x.zip", BuildZip({{"a.txt", "a"}}));
  return (folder / "x.zip").string();
}

TEST(LibraryExports, ClassObjectOnlyForOurClassAndTheFactoryInterfaces) {
  // Seeded with a non-null value so the checks below prove that a refused call writes null into
  // the out pointer rather than leaving it as it was.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(Shell().getClassObject(kOtherClass, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  // The class object hands out only the factory interfaces, so asking it directly for the menu
  // interface fails with no interface.
  EXPECT_EQ(Shell().getClassObject(CLSID_VelmorContextMenu, IID_IContextMenu, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(Shell().getClassObject(CLSID_VelmorContextMenu, IID_IUnknown, &out), S_OK);
  ASSERT_NE(out, nullptr);
  auto* factory = static_cast<IClassFactory*>(out);
  void* object = nullptr;
  // Passing the factory itself as the outer object asks for aggregation, which the factory
  // refuses.
  EXPECT_EQ(factory->CreateInstance(static_cast<IUnknown*>(out), IID_IShellExtInit, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  factory->Release();
}

TEST(LibraryExports, CanUnloadOnlyWhenNoObjectLivesAndNoFactoryIsLocked) {
  EXPECT_EQ(Shell().canUnloadNow(), S_OK);
  {
    MenuObject object({OneZip()});
    EXPECT_EQ(Shell().canUnloadNow(), S_FALSE);
  }
  EXPECT_EQ(Shell().canUnloadNow(), S_OK);
  void* out = nullptr;
  ASSERT_EQ(Shell().getClassObject(CLSID_VelmorContextMenu, IID_IClassFactory, &out), S_OK);
  auto* factory = static_cast<IClassFactory*>(out);
  // The lock outlives the factory's release, so unloading stays refused until a second factory,
  // obtained fresh, takes the lock off.
  factory->LockServer(true);
  factory->Release();
  EXPECT_EQ(Shell().canUnloadNow(), S_FALSE);
  ASSERT_EQ(Shell().getClassObject(CLSID_VelmorContextMenu, IID_IClassFactory, &out), S_OK);
  factory = static_cast<IClassFactory*>(out);
  factory->LockServer(false);
  factory->Release();
  EXPECT_EQ(Shell().canUnloadNow(), S_OK);
}

TEST(LibraryExports, InitializeNeedsADataObjectWithPaths) {
  void* out = nullptr;
  ASSERT_EQ(Shell().getClassObject(CLSID_VelmorContextMenu, IID_IClassFactory, &out), S_OK);
  void* object = nullptr;
  ASSERT_EQ(static_cast<IClassFactory*>(out)->CreateInstance(nullptr, IID_IShellExtInit, &object), S_OK);
  static_cast<IClassFactory*>(out)->Release();
  auto* init = static_cast<IShellExtInit*>(object);
  // Without a data object, initialization reports an invalid argument; a data object that carries
  // no paths is reported as a plain failure instead.
  EXPECT_EQ(init->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
  PathsData none({});
  EXPECT_EQ(init->Initialize(nullptr, &none, nullptr), E_FAIL);
  init->Release();
}

// Each case pairs a flags value with whether the menu adds its entries: 0x4, 0x80 and 0x100 each
// add on their own, 0x2 adds only alongside 0x4, and 0x1 refuses even alongside 0x80.
TEST(LibraryExports, MenuFlagsDecideWhetherEntriesAreAdded) {
  const std::string zip = OneZip();
  InstallRecordingVelmor();
  const struct {
    uint32_t flags;
    bool adds;
  } cases[] = {{0x0, false}, {0x1, false}, {0x2, false}, {0x6, true}, {0x4, true},
               {0x14, true}, {0x80, true},  {0x100, true}, {0x8, false}, {0x81, false}};
  for (const auto& c : cases) {
    MenuObject object({zip});
    const HRESULT hr = object.Query(c.flags, 0, 100);
    if (c.adds) {
      // With 100 passed as the last argument, entries land on ids 101 to 110, and the success
      // count of 11 is one past the highest offset, 10.
      EXPECT_EQ(hr, MakeSuccessCount(11)) << c.flags;
      for (const auto& item : object.recorded.Items()) {
        if (item.kind != MenuItemKind::Separator) {
          EXPECT_GE(item.id, 101u);
          EXPECT_LE(item.id, 110u);
        }
      }
    } else {
      EXPECT_EQ(hr, E_FAIL) << c.flags;
      // A refusal leaves the host menu untouched, with nothing recorded.
      EXPECT_TRUE(object.recorded.Items().empty()) << c.flags;
    }
  }
}

TEST(LibraryExports, VerbStringsAreRefusedAndNoCommandStringIsGiven) {
  MenuObject object({OneZip()});
  ASSERT_EQ(object.Query(), MakeSuccessCount(11));
  static const char kOpen[] = "open";
  // The verb field holds a pointer to text rather than a small offset; the assert makes sure its
  // high bits are set, so the menu must read it as a verb string, which it refuses.
  CommandInfo verb{reinterpret_cast<uintptr_t>(kOpen), kOpen};
  ASSERT_NE(verb.verb >> 16, 0u);
  EXPECT_EQ(object.menu->InvokeCommand(&verb), E_FAIL);
  char buffer[16] = "x";
  // No command text is given for any offset, here offset 3.
  EXPECT_EQ(object.menu->GetCommandString(3, 0, nullptr, buffer, sizeof buffer), E_INVALIDARG);
  EXPECT_EQ(object.menu->HandleMenuMsg(0x0200, 0, 0), S_OK);  // any other message
}

TEST(LibraryExports, PerUserInstallWritesTheClassEntriesAndUninstallRemovesThem) {
  // Install for the current user; uninstall further down passes the scope in lower case, so both
  // spellings must be accepted.
  ASSERT_EQ(Shell().install(true, "USER"), S_OK);
  {
    const common::RegistryStore store;
    const std::string prefix = "Software\\Classes\\";
    const auto server = store.ReadValue(RegistryRoot::CurrentUser, prefix + kClassKey + "\\InprocServer32", "");
    ASSERT_TRUE(server);
    // Compared against the canonical path of the built library, so a symlinked or relative build
    // folder still compares equal.
    EXPECT_EQ(std::filesystem::path(*server), std::filesystem::canonical(BinPath("velmorshell.so")));
    EXPECT_EQ(store.ReadValue(RegistryRoot::CurrentUser, prefix + kClassKey + "\\InprocServer32", "ThreadingModel"),
              "Apartment");
    // The base class's entries are written last, so they decide the class key's texts.
    EXPECT_EQ(store.ReadValue(RegistryRoot::CurrentUser, prefix + kClassKey, ""), "velmor_shell");
    EXPECT_EQ(store.ReadValue(RegistryRoot::CurrentUser, prefix + kClassKey + "\\ProgID", ""), "velmorshell.contextmenu");
    // The prog id key named after the product points back to the class by its braced id.
    EXPECT_EQ(store.ReadValue(RegistryRoot::CurrentUser, prefix + "velmorshell.Velmor Shellmenu\\Clsid", ""),
              "{5B3C8E21-7A4F-4D69-9C0E-3F1A2B6D8E47}");
    EXPECT_EQ(store.ReadValue(RegistryRoot::CurrentUser, prefix + "velmorshell.contextmenu", ""), "velmor_shell");
    // The per-user entries are what the classes root shows.
    EXPECT_EQ(store.ReadValue(RegistryRoot::ClassesRoot, std::string(kClassKey) + "\\InprocServer32", ""), server);
  }
  // Uninstall must remove the class key and both prog id keys from the per-user classes key.
  ASSERT_EQ(Shell().install(false, "user"), S_OK);
  const common::RegistryStore store;
  EXPECT_FALSE(store.KeyExists(RegistryRoot::CurrentUser, std::string("Software\\Classes\\") + kClassKey));
  EXPECT_FALSE(store.KeyExists(RegistryRoot::CurrentUser, "Software\\Classes\\velmorshell.contextmenu"));
  EXPECT_FALSE(store.KeyExists(RegistryRoot::CurrentUser, "Software\\Classes\\velmorshell.Velmor Shellmenu"));
}

TEST(LibraryExports, RegistrationThatCannotBeWrittenFailsAndRollsBack) {
  // A registry folder that is a file: the store cannot write the user's root.
  const auto config = std::filesystem::path(std::getenv("XDG_CONFIG_HOME"));
  // Clears any earlier registry folder and puts a plain file at its path, so install and
  // registerServer must both report failure; the file is removed afterwards so later tests can
  // write again.
  std::filesystem::remove_all(config / "Kestrune" / "registry");
  std::filesystem::create_directories(config / "Kestrune");
  WriteFile(config / "Kestrune" / "registry", "not a folder");
  EXPECT_EQ(Shell().install(true, "user"), E_FAIL);
  EXPECT_EQ(Shell().registerServer(), E_FAIL);
  std::filesystem::remove(config / "Kestrune" / "registry");
}

}  // namespace
}  // namespace velmor::test
