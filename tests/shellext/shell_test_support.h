#pragma once
// Drives velmorshell.so as the file manager does: dlopen, the exports, the interfaces. Also an
// in-memory picture that implements the canvas, and a stand-in for Velmor that records how it
// was started.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shellext/recording_menu.h"
#include "shellext/shell_interfaces.h"

namespace velmor::test {

// The library, loaded once per process from the program folder.
struct ShellExports {
  void* handle = nullptr;
  shell::DllGetClassObjectFn getClassObject = nullptr;
  shell::DllCanUnloadNowFn canUnloadNow = nullptr;
  shell::DllRegisterServerFn registerServer = nullptr;
  shell::DllUnregisterServerFn unregisterServer = nullptr;
  shell::DllInstallFn install = nullptr;
};
const ShellExports& Shell();

// A data object over a list of paths.
class PathsData final : public shell::IDataObject {
 public:
  explicit PathsData(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  shell::HRESULT QueryInterface(const shell::IID&, void** out) override {
    *out = this;
    return shell::S_OK;
  }
  shell::ULONG AddRef() override { return 1; }
  shell::ULONG Release() override { return 1; }
  uint32_t QueryFile(uint32_t index, char* buffer, uint32_t size) override;

 private:
  std::vector<std::string> paths_;
};

// A menu object made through the class factory, initialised with paths; released at the end.
class MenuObject {
 public:
  explicit MenuObject(const std::vector<std::string>& paths);
  ~MenuObject();
  MenuObject(const MenuObject&) = delete;
  MenuObject& operator=(const MenuObject&) = delete;

  shell::HRESULT initResult = shell::E_FAIL;
  shell::IContextMenu3* menu = nullptr;

  // QueryContextMenu into `recorded`.
  shell::HRESULT Query(uint32_t flags = shell::CMF_EXPLORE, uint32_t index = 0, uint32_t first = 100);
  shell::HRESULT Invoke(uint32_t offset);
  shell::RecordingMenu recorded;
};

// The layout as text: "-" a separator, "P" an owner-drawn entry, otherwise the command offset
// (its identifier minus first); "(host)" entries are left out.
std::string Layout(const shell::RecordingMenu& menu, uint32_t first = 100);
// The caption of the string entry with this identifier ("" when none).
std::string CaptionOf(const shell::RecordingMenu& menu, uint32_t id);

// A picture in memory: text is painted as a solid block 7 pixels per character and 12 high,
// a file icon as a 16x16 green square, and every call that writes text is recorded.
class PictureCanvas final : public shell::ICanvas {
 public:
  PictureCanvas(int width, int height);

  bool metricsAvailable = false;
  int menuHeightMetric = 0;

  static constexpr uint32_t kMenu = 0xF0F0F0, kMenuText = 0x101010, kHighlight = 0x3399FF, kHighlightText = 0xFFFFFE;
  static constexpr uint32_t kIconColour = 0x00AA00;
  static constexpr int kGlyphWidth = 7, kTextHeight = 12;

  struct TextCall {
    int x, y;
    std::string text;
    uint32_t colour;
  };
  std::vector<TextCall> texts;
  std::vector<std::pair<std::string, int>> fonts;  // family, height, in order selected

  bool MenuFontMetrics(int* menuHeight) override;
  void SelectFont(const char* family, int height) override { fonts.emplace_back(family, height); }
  int TextWidth(const char* text) override;
  int TextHeight(const char*) override { return kTextHeight; }
  uint32_t Colour(shell::SystemColour which) override;
  void FillRect(const shell::Rect& rect, uint32_t colour) override;
  void DrawText(int x, int y, const char* text, uint32_t colour, uint32_t background) override;
  void SetPixel(int x, int y, uint32_t colour) override;
  uint32_t GetPixel(int x, int y) override;
  void DrawFileIcon(int x, int y, const char* fileName) override;
  int CheckMarkWidth() override { return 15; }
  int FrameWidth() override { return 4; }

  int width, height;
  std::vector<uint32_t> pixels;
};

// Puts a stand-in for Velmor at its fixed path (<program-files>/Kestrune/Velmor/Velmor): a
// script that appends its arguments, one a line, to the returned file, then writes "done".
std::filesystem::path InstallRecordingVelmor();
// Removes whatever stands at Velmor's path.
void RemoveVelmor();
// Waits (up to 20 s) until the file holds "done"; its lines before that, or nothing.
std::vector<std::string> WaitForRecordedStart(const std::filesystem::path& record);

// The hand-off list file of this process's application-data folder.
std::filesystem::path ListFile();

// Writes the settings file's language key (UTF-8 ini).
void SetMenuLanguage(const std::string& code);

}  // namespace velmor::test
