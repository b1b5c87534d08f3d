/*
 * Implements the context-menu object. AddMenuItems checks the selection, may run the lister for a
 * preview and inserts the preview and command entries; MeasureMenuItem and DrawMenuItem paint the
 * owner-drawn ones; ExecuteCommand turns a chosen offset into hand-off lines and a detached start.
 * FStrList, Fpreviewid, FpreviewidN and FMenuHeight carry state between these calls, so measuring
 * and drawing rely on an earlier AddMenuItems for the same selection.
 */
#include "shellext/my_context_menu.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <system_error>

#include "common/os_version.h"
#include "common/platform_folders.h"
#include "shellext/hand_off_file.h"
#include "shellext/menu_painter.h"
#include "shellext/menu_rules.h"
#include "shellext/preview_process.h"
#include "shellext/program_start.h"

namespace velmor::shell {
namespace {

std::filesystem::path OwnFolder() {
  Dl_info info{};
  // dladdr on one of its own functions yields the loaded library's file; canonical resolves
  // symlinks so the real folder is used. Any failure gives an empty path.
  if (::dladdr(reinterpret_cast<void*>(&OwnFolder), &info) && info.dli_fname) {
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(info.dli_fname, ec);
    if (!ec) return resolved.parent_path();
  }
  return {};
}

bool IsExecutable(const std::filesystem::path& file) {
  std::error_code ec;
  // access checks execute permission for this process, so a file that is present but not
  // executable counts as absent.
  return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

// The insertion order: each entry goes in above the ones before it.
constexpr std::array<uint32_t, 6> kArchiveOrder = {kExtractAsAdmin, kSmartExtract, kExtractToFolder,
                                                   kExtractHere,    kExtractWith,  kOpenWith};
// Same insertion rule: top to bottom the entries read CompressWith, CompressToZip,
// CompressAsAdmin.
constexpr std::array<uint32_t, 3> kOtherOrder = {kCompressAsAdmin, kCompressToZip, kCompressWith};

}  // namespace

MenuEnvironment DefaultMenuEnvironment() {
  MenuEnvironment e;
  e.libraryFolder = OwnFolder();
  e.program = VelmorProgram();
  const uint32_t version = common::OSTable().Version;
  // Only the two version values compared here turn owner-drawn commands on.
  e.ownerDrawn = version == 0x5100 || version == 0x6010;
  return e;
}

TMyContextMenu::TMyContextMenu(MenuEnvironment environment)
    : environment_(std::move(environment)), catalogue_(environment_.libraryFolder / "locale") {
  SetLanguage(ConfiguredLanguage());
}

void TMyContextMenu::SetLanguage(std::string_view value) { catalogue_.SetLanguage(value); }

std::filesystem::path TMyContextMenu::Lister() const {
  const auto lister = environment_.libraryFolder / "velmor-cli";
  std::error_code ec;
  // Without the format library beside it the lister can read nothing: no preview.
  if (!IsExecutable(lister) || !std::filesystem::exists(environment_.libraryFolder / "7z.so", ec)) return {};
  return lister;
}

bool TMyContextMenu::CanStartProgram() const { return IsExecutable(environment_.program); }

uint32_t TMyContextMenu::AddMenuItems(IMenu* menu, uint32_t menuIndex, uint32_t idCmdFirst, uint32_t) {
  try {
    // A single path unfit for the hand-off file removes every entry, not just one command.
    if (fileNames_.empty()) return 0;
    for (const std::string& path : fileNames_) {
      if (!CanHandOff(path)) return 0;
    }
    auto separator = [&]() {
      if (!menu->InsertItem(menuIndex, {MenuItemKind::Separator, 0, nullptr, true})) throw std::runtime_error("menu");
    };

    // Cleared on each call so a preview from an earlier selection is never measured or drawn.
    FStrList.clear();
    Fpreviewid = 0;
    const bool archives = IsArchiveSelection(fileNames_);
    // Only an archive is previewed: documents that are ZIPs inside (.docx, .xlsx) get the
    // compress commands alone, and no process is started for them.
    if (fileNames_.size() == 1 && archives) {
      if (const auto lister = Lister(); !lister.empty()) {
        // The lister runs within PreviewTimeLimit; an empty result leaves out both the preview and
        // its separator.
        std::vector<std::string> names = shell::PreviewNames(lister, fileNames_[0], shell::kPreviewNames, shell::PreviewTimeLimit());
        if (!names.empty()) {
          FStrList = std::move(names);
          separator();
          if (!menu->InsertItem(menuIndex, {MenuItemKind::OwnerDraw, idCmdFirst + kPreview, "preview", true})) {
            throw std::runtime_error("menu");
          }
          Fpreviewid = idCmdFirst + kPreview;
        }
      }
    }

    // Separators and the preview go in at menuIndex, each above what came before, so the preview
    // ends up below the commands between two separators.
    separator();
    // When the program cannot be started the commands still appear, but disabled.
    const bool enabled = CanStartProgram();
    auto insert = [&](uint32_t offset) {
      const uint32_t id = idCmdFirst + offset;
      if (environment_.ownerDrawn) {
        // Owner-drawn entries carry no text; the identifier is kept by offset so DrawMenuItem can
        // tell which caption to paint.
        if (!menu->InsertItem(menuIndex, {MenuItemKind::OwnerDraw, id, nullptr, enabled})) throw std::runtime_error("menu");
        FpreviewidN[offset] = id;
        return;
      }
      const std::string caption = Caption(offset, fileNames_, [this](std::string_view id) { return T(id); });
      // String entries go in at position 0, so SetItemBitmaps at 0 addresses the entry just
      // inserted; the administrator variants then get the shield icon in place of the normal one.
      if (!menu->InsertItem(0, {MenuItemKind::String, id, caption.c_str(), enabled})) throw std::runtime_error("menu");
      menu->SetItemBitmaps(0, MenuBitmap::Normal, MenuBitmap::Normal);
      if (offset == kCompressAsAdmin || offset == kExtractAsAdmin) menu->SetItemBitmaps(0, MenuBitmap::Admin, MenuBitmap::Admin);
    };
    if (archives) {
      for (uint32_t offset : kArchiveOrder) insert(offset);
    } else {
      for (uint32_t offset : kOtherOrder) insert(offset);
    }
    separator();
    // The same value whichever set was inserted; a failed insertion throws and the catch below
    // answers 0.
    return idCmdFirst + kLastOffset;
  } catch (...) {
    return 0;
  }
}

void TMyContextMenu::ExecuteCommand(uint32_t idCmdOffset) {
  try {
    if (fileNames_.empty()) return;
    for (const std::string& path : fileNames_) {
      if (!CanHandOff(path)) return;
    }
    const std::vector<std::string> lines = HandOffLines(idCmdOffset, fileNames_);
    const Launch launch = LaunchFor(idCmdOffset, fileNames_);
    // A command as administrator too: Velmor, started as the user, passes it on (see
    // VelmorCommandLine).
    if (!WriteHandOffFile(common::AppDataDir(), lines)) return;
    // The file is written even for preview and open, whose line list is empty; a failed write
    // starts nothing.
    if (launch.argument.empty()) return;
    StartDetached(VelmorCommandLine(launch.argument, launch.administrator));
  } catch (...) {
  }
}

void TMyContextMenu::MeasureMenuItem(uint32_t idCmd, uint32_t& width, uint32_t& height, ICanvas& canvas) {
  // Only the preview is measured; for any other identifier width and height stay as the caller
  // passed them.
  if (idCmd != Fpreviewid || Fpreviewid == 0 || FStrList.empty()) return;
  const PreviewSize size = MeasurePreview(canvas, T(CaptionId(kPreview, false)), FStrList);
  // Kept for DrawPreviewPlain, which lays its rows out by this height.
  FMenuHeight = size.rowHeight;
  width = static_cast<uint32_t>(size.width);
  height = static_cast<uint32_t>(size.height);
}

void TMyContextMenu::DrawMenuItem(IMenu*, uint32_t idCmd, ICanvas& canvas, const Rect& rect, uint32_t state) {
  try {
    if (fileNames_.empty()) return;
    const bool selected = (state & ODS_SELECTED) != 0;
    const std::string title = T(CaptionId(kPreview, false));
    if (Fpreviewid != 0 && idCmd == Fpreviewid) {
      if (environment_.ownerDrawn) {
        DrawPreviewOwnerDrawn(canvas, rect, selected, title, FStrList);
      } else {
        // Drawing before any measurement leaves FMenuHeight at 0, so the 18-pixel minimum is used.
        DrawPreviewPlain(canvas, rect, selected, title, FStrList, FMenuHeight > 0 ? FMenuHeight : kMinimumRowHeight);
      }
      return;
    }
    if (!environment_.ownerDrawn) return;
    // Offsets 2 to 10 are searched; the preview at 1 is handled above, and a zero entry means that
    // offset was never inserted.
    for (uint32_t offset = kExtractWith; offset <= kLastOffset; ++offset) {
      if (FpreviewidN[offset] != 0 && FpreviewidN[offset] == idCmd) {
        const std::string caption = Caption(offset, fileNames_, [this](std::string_view id) { return T(id); });
        DrawCommandOwnerDrawn(canvas, rect, selected, caption, offset == kCompressAsAdmin || offset == kExtractAsAdmin);
        return;
      }
    }
  } catch (...) {
  }
}

}  // namespace velmor::shell
