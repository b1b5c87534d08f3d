#pragma once
// Velmor's context-menu object: composes the menu for a selection (the commands that fit it and,
// for one archive, a preview of its first file names), paints the owner-drawn entries and hands
// a chosen command to Velmor through the hand-off list file.
#include <filesystem>
#include <string>
#include <vector>

#include "shellext/context_menu.h"
#include "shellext/menu_catalogue.h"

namespace velmor::shell {

// Where the object finds what it starts; tests and the benchmark point these elsewhere.
struct MenuEnvironment {
  std::filesystem::path libraryFolder;  // holds velmor-cli, 7z.so and locale/
  std::filesystem::path program;        // Velmor itself
  bool ownerDrawn = false;              // owner-drawn commands (never on Linux: no such system version)
};

// The environment of the loaded library: its own folder and Velmor's fixed path.
MenuEnvironment DefaultMenuEnvironment();

class TMyContextMenu final : public TOwnerDrawContextMenu {
 public:
  explicit TMyContextMenu(MenuEnvironment environment = DefaultMenuEnvironment());

  // The catalogue language (empty: the system's); see MenuCatalogue::SetLanguage.
  void SetLanguage(std::string_view value);
  // The caption's translation, or the message id itself.
  std::string T(std::string_view msgid) const { return catalogue_.T(msgid); }

  const std::vector<std::string>& PreviewNames() const { return FStrList; }

 protected:
  uint32_t AddMenuItems(IMenu* menu, uint32_t menuIndex, uint32_t idCmdFirst, uint32_t idCmdLast) override;
  void ExecuteCommand(uint32_t idCmdOffset) override;
  void MeasureMenuItem(uint32_t idCmd, uint32_t& width, uint32_t& height, ICanvas& canvas) override;
  void DrawMenuItem(IMenu* menu, uint32_t idCmd, ICanvas& canvas, const Rect& rect, uint32_t state) override;

 private:
  bool CanStartProgram() const;
  std::filesystem::path Lister() const;

  MenuEnvironment environment_;
  MenuCatalogue catalogue_;
  std::vector<std::string> FStrList;
  uint32_t Fpreviewid = 0;
  uint32_t FpreviewidN[11] = {};  // the owner-drawn command identifiers by offset (2..10)
  int FMenuHeight = 0;
};

}  // namespace velmor::shell
