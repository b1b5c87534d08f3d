#include "shell_test_support.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "common/platform_folders.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

// The tests check what the preview shows, not how fast it comes: under a sanitizer on a busy
// machine, starting velmor-cli alone can take longer than the menu's 300 ms.
const bool kPatientPreview = [] { return setenv("VELMOR_PREVIEW_TIME_LIMIT_MS", "10000", 1) == 0; }();

}  // namespace

using namespace velmor::shell;

// Throws std::runtime_error when dlopen fails; any missing export is left null by dlsym and only
// fails when called.
const ShellExports& Shell() {
  static const ShellExports exports = [] {
    ShellExports e;
    e.handle = ::dlopen(BinPath("velmorshell.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!e.handle) throw std::runtime_error(::dlerror());
    e.getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(e.handle, "DllGetClassObject"));
    e.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(e.handle, "DllCanUnloadNow"));
    e.registerServer = reinterpret_cast<DllRegisterServerFn>(::dlsym(e.handle, "DllRegisterServer"));
    e.unregisterServer = reinterpret_cast<DllUnregisterServerFn>(::dlsym(e.handle, "DllUnregisterServer"));
    e.install = reinterpret_cast<DllInstallFn>(::dlsym(e.handle, "DllInstall"));
    return e;
  }();
  return exports;
}

// kFileCount asks for the count; an index past the end gives 0; a null buffer gives the full
// length. Otherwise at most size - 1 bytes are copied and terminated, returning the count copied:
// "abc" into size 3 gives "ab" and 2; size 0 gives 0 and writes nothing.
uint32_t PathsData::QueryFile(uint32_t index, char* buffer, uint32_t size) {
  if (index == kFileCount) return static_cast<uint32_t>(paths_.size());
  if (index >= paths_.size()) return 0;
  const std::string& p = paths_[index];
  if (!buffer) return static_cast<uint32_t>(p.size());
  if (size == 0) return 0;
  const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(p.size()), size - 1);
  std::memcpy(buffer, p.data(), n);
  buffer[n] = '\0';
  return n;
}

// On any failure menu stays null and initResult keeps E_FAIL unless Initialize ran. The factory
// and the IShellExtInit reference are released once used, leaving the IContextMenu3 reference as
// the only one this object holds.
MenuObject::MenuObject(const std::vector<std::string>& paths) {
  void* factory = nullptr;
  if (Shell().getClassObject(CLSID_VelmorContextMenu, IID_IClassFactory, &factory) != S_OK) return;
  void* object = nullptr;
  static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IShellExtInit, &object);
  static_cast<IClassFactory*>(factory)->Release();
  if (!object) return;
  auto* init = static_cast<IShellExtInit*>(object);
  // Lives only for the constructor; its AddRef and Release do nothing, so no Release call can free
  // it.
  PathsData data(paths);
  initResult = init->Initialize(nullptr, &data, nullptr);
  void* m = nullptr;
  init->QueryInterface(IID_IContextMenu3, &m);
  init->Release();
  menu = static_cast<IContextMenu3*>(m);
}

MenuObject::~MenuObject() {
  if (menu) menu->Release();
}

HRESULT MenuObject::Query(uint32_t flags, uint32_t index, uint32_t first) {
  // The identifier range runs from first to first + 0x7FFF; with the default first of 100 the last
  // allowed is 32867.
  return menu->QueryContextMenu(&recorded, index, first, first + 0x7FFF, flags);
}

HRESULT MenuObject::Invoke(uint32_t offset) {
  // The command is given as its offset from first, with nothing in the second field.
  CommandInfo info{offset, nullptr};
  return menu->InvokeCommand(&info);
}

// A separator, an owner-drawn entry and commands 100 and 101, with first 100, read "- P 0 1";
// spaces are added only between kept entries.
std::string Layout(const RecordingMenu& menu, uint32_t first) {
  std::string out;
  for (const RecordedItem& item : menu.Items()) {
    if (item.text == "(host)") continue;
    if (!out.empty()) out += ' ';
    if (item.kind == MenuItemKind::Separator) {
      out += '-';
    } else if (item.kind == MenuItemKind::OwnerDraw) {
      out += 'P';
    } else {
      out += std::to_string(item.id - first);
    }
  }
  return out;
}

std::string CaptionOf(const RecordingMenu& menu, uint32_t id) {
  for (const RecordedItem& item : menu.Items()) {
    // Only string entries match, so an owner-drawn entry with the same identifier yields "".
    if (item.kind == MenuItemKind::String && item.id == id) return item.text;
  }
  return {};
}

// Pixels start at 0, the same value GetPixel returns outside the canvas.
PictureCanvas::PictureCanvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}

bool PictureCanvas::MenuFontMetrics(int* menuHeight) {
  *menuHeight = menuHeightMetric;
  return metricsAvailable;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte character is
// still 7 pixels; the 25-character title gives 175.
int PictureCanvas::TextWidth(const char* text) {
  int characters = 0;
  for (const char* p = text; *p; ++p) {
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++characters;
  }
  return characters * kGlyphWidth;
}

uint32_t PictureCanvas::Colour(SystemColour which) {
  switch (which) {
    case SystemColour::Menu: return kMenu;
    case SystemColour::MenuText: return kMenuText;
    case SystemColour::Highlight: return kHighlight;
    case SystemColour::HighlightText: return kHighlightText;
  }
  // Reached only for a value outside the four handled colours.
  return 0;
}

// The rectangle is half-open, right and bottom excluded; parts off the canvas are dropped by
// SetPixel.
void PictureCanvas::FillRect(const Rect& rect, uint32_t colour) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) SetPixel(x, y, colour);
  }
}

void PictureCanvas::DrawText(int x, int y, const char* text, uint32_t colour, uint32_t) {
  // Recorded before painting; the background argument is ignored and the text is drawn as one
  // solid block.
  texts.push_back({x, y, text, colour});
  FillRect(Rect{x, y, x + TextWidth(text), y + kTextHeight}, colour);
}

void PictureCanvas::SetPixel(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  pixels[static_cast<size_t>(y) * width + x] = colour;
}

uint32_t PictureCanvas::GetPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return pixels[static_cast<size_t>(y) * width + x];
}

// The file name is ignored; every icon is the same 16x16 square.
void PictureCanvas::DrawFileIcon(int x, int y, const char*) { FillRect(Rect{x, y, x + 16, y + 16}, kIconColour); }

std::filesystem::path InstallRecordingVelmor() {
  const auto program = common::ProgramFilesDir() / "Kestrune" / "Velmor" / "Velmor";
  const auto record = MakeTempDir("velmor-started") / "arguments.txt";
  std::filesystem::create_directories(program.parent_path());
  std::filesystem::remove(program);
  WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> " + ShellQuote(record.string()) +
                         "; done\necho done >> " + ShellQuote(record.string()) + "\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  return record;
}

void RemoveVelmor() {
  std::error_code ec;
  std::filesystem::remove(common::ProgramFilesDir() / "Kestrune" / "Velmor" / "Velmor", ec);
}

// Polls every 10 ms up to 2000 times, about 20 s, and accepts the file only once it ends in
// "done\n", so a record still being written is not read. Because the text then ends in a newline,
// every find succeeds and the last line split off is "done".
std::vector<std::string> WaitForRecordedStart(const std::filesystem::path& record) {
  for (int i = 0; i < 2000; ++i) {
    std::error_code ec;
    if (std::filesystem::exists(record, ec)) {
      const std::string text = ReadFile(record);
      if (text.size() >= 5 && text.compare(text.size() - 5, 5, "done\n") == 0) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
          const size_t end = text.find('\n', start);
          lines.push_back(text.substr(start, end - start));
          start = end + 1;
        }
        lines.pop_back();  // "done"
        return lines;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

std::filesystem::path ListFile() { return common::AppDataDir() / "Velmor" / "VelmorTemp.temp"; }

void SetMenuLanguage(const std::string& code) {
  const auto file = common::AppDataDir() / "Kestrune" / "Velmor" / "Velmor.ini";
  std::filesystem::create_directories(file.parent_path());
  // Replaces the whole settings file with a single config section holding the language, each line
  // ending in CRLF.
  WriteFile(file, "[config]\r\nlanguage=" + code + "\r\n");
}

}  // namespace velmor::test
