/*
 * Takes archive extensions over in the registry store, or gives them back, and hands each
 * extension's MIME types to DesktopIntegration for the desktop's side. RegisterAllFileTypes picks
 * the extension list and calls RegisterFileType for each extension. RegisterFileType records the
 * previous owner in a backup value, writes the Velmor type key, then calls TakeOverDefault or
 * GiveBackDefault per MIME type. Nothing is written to disk here; the caller commits the
 * DesktopIntegration.
 */
#include "integration/file_types.h"

#include "common/desktop_entry.h"
#include "common/text_utf.h"
#include "integration/default_application.h"
#include "integration/icon_list.h"

namespace velmor::integration {
namespace {

using common::RegistryRoot;

constexpr std::string_view kClasses = "Software\\Classes\\";

std::string Classes(std::string_view name) { return std::string(kClasses) + std::string(name); }

bool SameName(std::string_view a, std::string_view b) { return common::AsciiLower(a) == common::AsciiLower(b); }

// Whether another taken-over extension than `except` stands for the MIME type too
// (.GZ and .GZIP are both application/gzip): then the type stays Velmor's.
bool TypeStillWanted(DesktopIntegration& target, const std::string& mimeType, std::string_view except) {
  for (const std::string& name : target.Registry().SubKeyNames(RegistryRoot::CurrentUser, "Software\\Classes")) {
    // Only names with a dot and at least one more character are extension keys; the extension
    // being given back is skipped whatever its case, and so is any extension no longer taken over.
    if (name.size() < 2 || name[0] != '.' || SameName(name, except) || !IsTakenOver(target, name)) continue;
    for (const std::string& type : target.Globs().TypesOf(name)) {
      if (type == mimeType) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> FixedExtensionList() {
  std::vector<std::string> lines;
  std::string_view rest = kFixedExtensions;
  while (true) {
    const size_t bar = rest.find('|');
    // For the last segment find returns npos, so substr takes the rest and the loop ends after
    // pushing it: ".001|.7Z" gives ".001=0", then ".7Z=0".
    lines.push_back(std::string(rest.substr(0, bar)) + "=0");
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  return lines;
}

std::string FileTypeIdentifier(std::string_view extension) { return "Velmor" + std::string(extension); }

std::string BackupValueName(std::string_view identifier) {
  // Only the part before the first dot is kept, so "Velmor.ZIP" and "Velmor.7Z" both give
  // "VelmorBackup", each kept under its own extension's key.
  return std::string(identifier.substr(0, identifier.find('.'))) + "Backup";
}

std::string FileTypeDescription(std::string_view identifier) {
  const size_t dot = identifier.find('.');
  if (dot == std::string_view::npos) return std::string(identifier);
  return std::string(identifier.substr(0, dot)) + " " + std::string(identifier.substr(dot + 1)) + " File";
}

std::string UserChoiceKey(std::string_view extension) {
  return "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + std::string(extension) + "\\UserChoice";
}

std::string DefaultOpenCommand(const std::filesystem::path& program) {
  return "\"" + program.string() + "\" \"%1\"";
}

void RegisterFileType(DesktopIntegration& target, std::string_view identifier, std::string_view command,
                      std::string_view icon, bool takeOver) {
  const size_t dot = identifier.find('.');
  if (dot == std::string_view::npos) return;
  const std::string id(identifier);
  const std::string ext(identifier.substr(dot));
  const std::string backupName = BackupValueName(identifier);
  common::RegistryStore& reg = target.Registry();
  // An empty or missing Progid counts as no choice.
  const std::string userChoice = reg.ReadValue(RegistryRoot::CurrentUser, UserChoiceKey(ext), "Progid").value_or("");
  const bool choiceNamesOther = !userChoice.empty() && userChoice != id;

  if (takeOver) {
    if (reg.OpenKey(RegistryRoot::CurrentUser, Classes(ext))) {
      // A choice naming another type becomes the backup; otherwise the old default does, unless it
      // is empty or already ours, so re-taking an extension that already names Velmor's type keeps
      // its earlier backup.
      if (choiceNamesOther) {
        reg.WriteValue(RegistryRoot::CurrentUser, Classes(ext), backupName, userChoice);
      } else {
        const std::string old = reg.ReadValue(RegistryRoot::CurrentUser, Classes(ext), "").value_or("");
        if (!old.empty() && old != id) reg.WriteValue(RegistryRoot::CurrentUser, Classes(ext), backupName, old);
      }
      reg.WriteValue(RegistryRoot::CurrentUser, Classes(ext), "", id);
    }
    // Icon and command go under the type's key only when its default value was written; an empty
    // command falls back to the program's quoted open command.
    if (reg.WriteValue(RegistryRoot::CurrentUser, Classes(id), "", FileTypeDescription(id))) {
      if (!icon.empty()) reg.WriteValue(RegistryRoot::CurrentUser, Classes(id) + "\\DefaultIcon", "", icon);
      reg.WriteValue(RegistryRoot::CurrentUser, Classes(id) + "\\Shell\\Open\\Command", "",
                     command.empty() ? DefaultOpenCommand(target.ProgramPath()) : std::string(command));
    }
    // Deleted only after its Progid was saved as the backup above, so the previous owner is kept.
    if (choiceNamesOther) reg.DeleteKey(RegistryRoot::CurrentUser, UserChoiceKey(ext));
    for (const std::string& type : target.Globs().TypesOf(ext)) target.TakeOverDefault(type);
    return;
  }

  // Without a backup the extension's default keeps naming Velmor's type; deleting the type key
  // next is what makes IsTakenOver false.
  if (const auto backup = reg.ReadValue(RegistryRoot::CurrentUser, Classes(ext), backupName)) {
    reg.WriteValue(RegistryRoot::CurrentUser, Classes(ext), "", *backup);
    reg.DeleteValue(RegistryRoot::CurrentUser, Classes(ext), backupName);
  }
  reg.DeleteKey(RegistryRoot::CurrentUser, Classes(id));
  if (userChoice == id) reg.DeleteKey(RegistryRoot::CurrentUser, UserChoiceKey(ext));
  for (const std::string& type : target.Globs().TypesOf(ext)) {
    // This extension's backup is already restored, so only other taken-over extensions can keep a
    // shared MIME type.
    if (!TypeStillWanted(target, type, ext)) target.GiveBackDefault(type);
  }
}

void RegisterAllFileTypes(DesktopIntegration& target, bool takeOver) {
  const std::filesystem::path library = IconLibraryPath(target.ProgramPath().parent_path());
  std::optional<std::vector<std::string>> list = ReadIconList(library);
  // A library without [DEFAULTICON] yields an empty list and falls back to the fixed list, as a
  // missing file does.
  const bool fromLibrary = list && !list->empty();
  if (!fromLibrary) list = FixedExtensionList();
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string& line = (*list)[i];
    // Lines the library's [DEFAULTICON] did not name are empty, so the identifier is just
    // "Velmor", has no dot, and RegisterFileType does nothing.
    const std::string ext = line.substr(0, line.find('='));
    if (takeOver) {
      // Position i is the icon's index in the library: ".ZIP=102" as the second line gives
      // "\"<library>\",1".
      const std::string icon = fromLibrary ? "\"" + library.string() + "\"," + std::to_string(i)
                                           : "\"" + target.ProgramPath().string() + "\",0";
      RegisterFileType(target, FileTypeIdentifier(ext), "", icon, true);
    } else {
      RegisterFileType(target, FileTypeIdentifier(ext), "", "", false);
    }
  }
}

bool IsTakenOver(DesktopIntegration& target, std::string_view extension) {
  // Giving back without a previous owner leaves the extension's default naming Velmor's type,
  // but the type's own key is gone: both together mean taken over.
  const std::string id = FileTypeIdentifier(extension);
  const auto value = target.Registry().ReadValue(RegistryRoot::CurrentUser, Classes(extension), "");
  return value && SameName(*value, id) && target.Registry().KeyExists(RegistryRoot::CurrentUser, Classes(id));
}

std::filesystem::path GetAssociatedProgram(DesktopIntegration& target, std::string_view extension) {
  for (const std::string& type : target.Globs().TypesOf(extension)) {
    // The first MIME type with a named default decides, even when FindDesktopFile finds no file
    // for it.
    const std::string id = DefaultApplicationFor(type);
    if (!id.empty()) return common::FindDesktopFile(id);
  }
  return {};
}

bool IsOwnProgram(const std::filesystem::path& desktopFile) {
  return !desktopFile.empty() && desktopFile.filename() == kOwnDesktopId;
}

}  // namespace velmor::integration
