/*
 * Describes the registered classes and writes or deletes their registry entries through a
 * RegistryStore, either machine-wide under the classes root or per user under Software\Classes.
 * Each registration gives a class key with its in-process server and threading model, plus a
 * ProgID whose Clsid points back to the class; changes are handed to the store's Commit at the
 * end.
 */
#include "shellext/server_registration.h"

#include <cstdio>

#include "shellext/my_context_menu.h"

namespace velmor::shell {
namespace {

constexpr const char* kServerName = "velmorshell";

struct Place {
  common::RegistryRoot root;
  std::string prefix;
};

Place PlaceFor(bool perUser) {
  if (perUser) return {common::RegistryRoot::CurrentUser, "Software\\Classes\\"};
  return {common::RegistryRoot::ClassesRoot, ""};
}

}  // namespace

const std::vector<ClassRegistration>& Registrations() {
  // The cast through IShellExtInit picks a single IUnknown base for the returned pointer.
  static const std::vector<ClassRegistration> registrations = {
      {CLSID_VelmorContextMenu, "Velmor Shellmenu", "",
       []() -> IUnknown* { return static_cast<IShellExtInit*>(new TMyContextMenu()); }},
      {CLSID_VelmorContextMenu, "contextmenu", "velmor_shell", nullptr},
  };
  return registrations;
}

std::string GuidText(const GUID& g) {
  char text[40];
  // 38 characters and a NUL fit the 40-byte buffer.
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

bool RegisterServer(common::RegistryStore& store, const std::string& libraryPath, bool perUser) {
  const Place place = PlaceFor(perUser);
  bool ok = true;
  for (const ClassRegistration& r : Registrations()) {
    const std::string clsid = GuidText(r.clsid);
    const std::string classKey = place.prefix + "CLSID\\" + clsid;
    const std::string progId = std::string(kServerName) + "." + r.className;
    // Once ok is false the remaining writes are skipped by short-circuit and the loop stops;
    // Commit still runs, and the answer is false.
    ok = ok && store.WriteValue(place.root, classKey, "", r.description);
    ok = ok && store.WriteValue(place.root, classKey + "\\InprocServer32", "", libraryPath);
    ok = ok && store.WriteValue(place.root, classKey + "\\InprocServer32", "ThreadingModel", "Apartment");
    ok = ok && store.WriteValue(place.root, place.prefix + progId, "", r.description);
    ok = ok && store.WriteValue(place.root, place.prefix + progId + "\\Clsid", "", clsid);
    ok = ok && store.WriteValue(place.root, classKey + "\\ProgID", "", progId);
    if (!ok) break;
  }
  return store.Commit() && ok;
}

bool UnregisterServer(common::RegistryStore& store, bool perUser) {
  const Place place = PlaceFor(perUser);
  for (const ClassRegistration& r : Registrations()) {
    const std::string classKey = place.prefix + "CLSID\\" + GuidText(r.clsid);
    const std::string progId = place.prefix + kServerName + "." + r.className;
    // Subkeys are deleted before their parents; since both registrations share one class
    // identifier, the second pass finds the class keys already gone, which is ignored.
    store.DeleteKey(place.root, classKey + "\\ProgID");
    store.DeleteKey(place.root, progId + "\\Clsid");
    store.DeleteKey(place.root, progId);
    store.DeleteKey(place.root, classKey + "\\InprocServer32");
    store.DeleteKey(place.root, classKey);
  }
  return store.Commit();
}

}  // namespace velmor::shell
