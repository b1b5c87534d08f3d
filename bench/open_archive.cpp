// Opens an archive through the session and builds the browser's folder tree, as the window
// does on load, and reports the wall time and the heap the session and the browser add per
// entry beyond what 7z.so itself holds for the same archive.
//   open_archive ARCHIVE [REPEAT]
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/browser/folder_tree.h"
#include "app/session/zip_dm_unit.h"
#include "engine/compression_archive.h"
#include "engine/file_streams.h"
#include "engine/format_registry.h"
#include "engine/sevenzip_library.h"

namespace {

class QuietUI : public velmor::app::TSessionUI {
 public:
  bool AskPassword(std::string&) override { return false; }
};

size_t HeapInUse() { return mallinfo2().uordblks; }

// The heap 7z.so needs to hold the archive open: its reader alone, no items of ours.
size_t LibraryHeap(const std::string& path) {
  using namespace velmor::engine;
  const auto* format = TJclCompressionArchiveFormats::Instance().FindDecompressFormat(path);
  if (!format) return 0;
  const size_t before = HeapInUse();
  auto reader = SevenZipLibrary::Instance()->Create<IInArchive>(format->ClassID, IID_IInArchive);
  auto stream = InFileStream::Open(path);
  const uint64_t maxCheck = 1 << 22;
  reader->Open(stream.Get(), &maxCheck, nullptr);
  const size_t after = HeapInUse();
  reader->Close();
  return after - before;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ARCHIVE [REPEAT]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int repeat = argc > 2 ? std::stoi(argv[2]) : 5;
  QuietUI ui;
  velmor::app::Tzip_dm session(ui);

  double best = 1e9;
  size_t entries = 0;
  size_t totalHeap = 0;
  for (int r = 0; r < repeat; ++r) {
    session.CloseArchive();
    const size_t before = HeapInUse();
    const auto start = std::chrono::steady_clock::now();
    session.OpenArchive(path, false);
    if (!session.Archive()) {
      std::fprintf(stderr, "cannot open %s\n", path.c_str());
      return 1;
    }
    const auto tree = velmor::browser::BuildFolderTree(path, session.SortedItems());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
    entries = session.SortedItems().size();
    totalHeap = HeapInUse() - before;
    if (tree.NodeCount() == 0) return 1;
  }
  session.CloseArchive();
  const size_t libraryHeap = LibraryHeap(path);
  const double ours = entries ? (static_cast<double>(totalHeap) - static_cast<double>(libraryHeap)) / entries : 0;
  std::printf("entries=%zu best_seconds=%.4f heap_total=%zu heap_7z=%zu bytes_per_entry_ours=%.1f\n", entries, best,
              totalHeap, libraryHeap, ours);
  return 0;
}
