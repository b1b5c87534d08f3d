#pragma once
// The server's class registrations and the registry entries they write: the class identifier's
// key with its in-process server (this library's path) and threading model, and a ProgID
// ("velmorshell.<class name>") for each registration. The file manager's handler keys are
// written by Velmor's setup, not here.
#include <functional>
#include <string>
#include <vector>

#include "common/registry_store.h"
#include "shellext/com_types.h"

namespace velmor::shell {

struct ClassRegistration {
  CLSID clsid;
  std::string className;
  std::string description;
  // Makes a new object with one reference; null for a class that only adds registry entries.
  std::function<IUnknown*()> create;
};

// Newest first: "Velmor Shellmenu" (the menu object), then "contextmenu" (its base class, whose
// entries are written last and so give the class key its description "velmor_shell").
const std::vector<ClassRegistration>& Registrations();

// "{5B3C8E21-7A4F-4D69-9C0E-3F1A2B6D8E47}".
std::string GuidText(const GUID& guid);

// Writes the entries of every registration below the classes root (perUser: the user's
// Software\Classes). libraryPath: the full path of this library. False when a write failed.
bool RegisterServer(common::RegistryStore& store, const std::string& libraryPath, bool perUser);
// Deletes them; deletion errors are ignored. False only when the store could not be written.
bool UnregisterServer(common::RegistryStore& store, bool perUser);

}  // namespace velmor::shell
