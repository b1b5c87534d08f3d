// Composing the file manager's menu, through the library's exports as GNOME Files does it:
// create the object, Initialize with one path, QueryContextMenu, release. The archive cases
// include the preview, read by velmor-cli in a separate process.
//   menu_compose_bench CORPUS_FOLDER [benchmark options]
// CORPUS_FOLDER holds entries100k.zip, solid1g.7z and notes.txt (bench/menu_compose.sh makes them).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/platform_folders.h"
#include "shellext/recording_menu.h"
#include "shellext/shell_interfaces.h"

namespace {

using namespace velmor::shell;

std::filesystem::path gCorpus;
DllGetClassObjectFn gGetClassObject = nullptr;

class OnePath final : public IDataObject {
 public:
  explicit OnePath(std::string path) : path_(std::move(path)) {}
  HRESULT QueryInterface(const IID&, void** out) override {
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  uint32_t QueryFile(uint32_t index, char* buffer, uint32_t size) override {
    if (index == kFileCount) return 1;
    if (index != 0) return 0;
    if (!buffer) return static_cast<uint32_t>(path_.size());
    const size_t n = std::min<size_t>(path_.size(), size - 1);
    path_.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<uint32_t>(n);
  }

 private:
  std::string path_;
};

void Compose(benchmark::State& state, const std::string& name, size_t expectedItems) {
  const std::string path = (gCorpus / name).string();
  size_t items = 0;
  for (auto _ : state) {
    void* factory = nullptr;
    gGetClassObject(CLSID_VelmorContextMenu, IID_IClassFactory, &factory);
    void* object = nullptr;
    static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IShellExtInit, &object);
    static_cast<IClassFactory*>(factory)->Release();
    auto* init = static_cast<IShellExtInit*>(object);
    OnePath data(path);
    init->Initialize(nullptr, &data, nullptr);
    void* menu = nullptr;
    init->QueryInterface(IID_IContextMenu, &menu);
    RecordingMenu recorded;
    static_cast<IContextMenu*>(menu)->QueryContextMenu(&recorded, 0, 1, 0x7FFF, CMF_EXPLORE);
    items = recorded.ItemCount();
    static_cast<IContextMenu*>(menu)->Release();
    init->Release();
  }
  // The preview must be in the menu, or the case measured a failure rather than the work.
  if (items != expectedItems) state.SkipWithError(("menu has " + std::to_string(items) + " entries").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: menu_compose_bench CORPUS_FOLDER [benchmark options]\n");
    return 64;
  }
  gCorpus = argv[1];
  void* library = ::dlopen((velmor::common::ProgramDir() / "velmorshell.so").c_str(), RTLD_NOW);
  if (!library) {
    std::fprintf(stderr, "%s\n", ::dlerror());
    return 1;
  }
  gGetClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(library, "DllGetClassObject"));
  // Archive: separator, six commands, separator, preview, separator. Other file: 3 + 2.
  benchmark::RegisterBenchmark("compose/zip_100000_entries", Compose, "entries100k.zip", size_t{10})
      ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
  benchmark::RegisterBenchmark("compose/solid_7z_1GiB", Compose, "solid1g.7z", size_t{10})
      ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
  benchmark::RegisterBenchmark("compose/not_an_archive", Compose, "notes.txt", size_t{5})
      ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
  argv[1] = argv[0];
  int rest = argc - 1;
  benchmark::Initialize(&rest, argv + 1);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
