/*
 * Backs the options dialog. It loads the offered extension lines, works out who opens an
 * extension, builds a line's icon value, and toggles one extension or all of them through the
 * file-type registration, committing the store after each change.
 */
#include "integration/option_list.h"

#include "common/desktop_entry.h"
#include "common/shell_api.h"
#include "integration/file_types.h"
#include "integration/icon_list.h"

namespace velmor::integration {

OptionExtensions LoadOptionExtensions(const std::filesystem::path& programDir) {
  OptionExtensions list;
  list.library = IconLibraryPath(programDir);
  // The library's list is used only when it is read and yields at least one line. Otherwise the
  // fixed list is used and fromLibrary stays false, which later makes OptionIconValue answer
  // empty.
  if (auto lines = ReadIconList(list.library); lines && !lines->empty()) {
    list.lines = std::move(*lines);
    list.fromLibrary = true;
  } else {
    list.lines = FixedExtensionList();
  }
  return list;
}

ExtensionOwner OwnerOf(DesktopIntegration& target, std::string_view extension, std::string_view language) {
  ExtensionOwner owner;
  owner.desktopFile = GetAssociatedProgram(target, extension);
  // The store's takeover record is consulted only when no program is associated and the globs know
  // no MIME type for the extension.
  if (owner.desktopFile.empty() && target.Globs().TypesOf(extension).empty() && IsTakenOver(target, extension)) {
    owner.desktopFile = common::FindDesktopFile(kOwnDesktopId);
    owner.velmor = true;
  }
  owner.velmor = owner.velmor || IsOwnProgram(owner.desktopFile);
  if (const auto entry = common::ReadDesktopEntry(owner.desktopFile, language)) {
    owner.name = entry->name;
    owner.icon = entry->icon;
  }
  return owner;
}

std::string OptionIconValue(const OptionExtensions& list, size_t index) {
  std::error_code ec;
  if (!list.fromLibrary || !std::filesystem::is_regular_file(list.library, ec)) return {};
  return "\"" + list.library.string() + "\"," + std::to_string(index);
}

bool ToggleExtension(DesktopIntegration& target, const OptionExtensions& list, size_t index) {
  if (index >= list.lines.size()) return false;
  const std::string& line = list.lines[index];
  const std::string extension = line.substr(0, line.find('='));
  if (extension.empty()) return false;
  // Ownership is read from the store at each click instead of being cached, so the click flips
  // whatever state the store holds now.
  const bool velmorNow = OwnerOf(target, extension, {}).velmor;
  if (!velmorNow) {
    RegisterFileType(target, FileTypeIdentifier(extension), "", OptionIconValue(list, index), true);
    target.Commit();
    return true;
  }
  RegisterFileType(target, FileTypeIdentifier(extension), "", "", false);
  target.Commit();
  common::NotifyAssociationsChanged();
  return false;
}

void SetAllExtensions(DesktopIntegration& target, bool takeOver) {
  RegisterAllFileTypes(target, takeOver);
  target.Commit();
  common::NotifyAssociationsChanged();
}

}  // namespace velmor::integration
