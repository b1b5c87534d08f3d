/*
 * Loads the decoder library once, resolves its entry points into a table of function pointers, and
 * wraps one decoder handle so tests reach open, list, extract, test and the damage query through
 * the same C calls. EggHandle passes itself as the callback's user pointer, and every callback is
 * recorded in events and answered from outputPath and passwords. List caches the entry names in
 * index order; ExtractAllTo builds output paths from that cache, and Open clears it so a new
 * archive is listed again. DigestFile and LeftoverPartFiles inspect what an extraction left on
 * disk.
 */
#include "egg_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "common/text_utf.h"
#include "support/test_support.h"

namespace velmor::test {

namespace {

// Casts the dlsym result to the exact pointer type; a missing symbol leaves the pointer null and
// adds a non-fatal failure, so loading goes on and every missing name is reported in one run.
template <typename Fn>
void Resolve(void* module, const char* name, Fn* out) {
  *out = reinterpret_cast<Fn>(dlsym(module, name));
  if (*out == nullptr) ADD_FAILURE() << "UnEGG32.so lacks " << name;
}

// When dlopen fails the table comes back with every pointer null; the EggHandle constructor checks
// createEgg before calling it.
EggFunctions LoadFunctions() {
  EggFunctions f;
  const std::filesystem::path path = BinPath("UnEGG32.so");
  // RTLD_NOW resolves the library's own undefined symbols at load, so a missing dependency fails
  // here rather than in the middle of a test; RTLD_LOCAL keeps its symbols out of the global
  // namespace. No dlclose is ever made.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept loaded for the process
  if (module == nullptr) {
    ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
    return f;
  }
  Resolve(module, "EGG_IsValidArchive", &f.isValidArchive);
  Resolve(module, "EGG_CreateEgg", &f.createEgg);
  Resolve(module, "EGG_DestroyEgg", &f.destroyEgg);
  Resolve(module, "EGG_OpenArchive", &f.openArchive);
  Resolve(module, "EGG_CloseArchive", &f.closeArchive);
  Resolve(module, "EGG_Extract", &f.extract);
  Resolve(module, "EGG_Test", &f.test);
  Resolve(module, "EGG_GetFileCount", &f.getFileCount);
  Resolve(module, "EGG_GetFileHeader", &f.getFileHeader);
  Resolve(module, "EGG_GetArchiveDamage", &f.getArchiveDamage);
  return f;
}

}  // namespace

// A function-local static is initialised once, and thread-safely; a failed load is not retried, so
// every later caller sees the same null pointers.
const EggFunctions& EggLibrary() {
  static const EggFunctions functions = LoadFunctions();
  return functions;
}

std::u16string ToUtf16(const std::string& utf8) { return common::Utf8ToUtf16(utf8); }

// A null pointer, as for an entry with no comment, becomes an empty string.
std::string FromUtf16(const char16_t* text) {
  return text == nullptr ? std::string() : common::Utf16ToUtf8(std::u16string_view(text));
}

// Registers this object as the callback's user pointer, so the object must stay at one address for
// the handle's lifetime; copying is deleted for that reason.
EggHandle::EggHandle() {
  const EggFunctions& lib = EggLibrary();
  if (lib.createEgg == nullptr) return;
  EXPECT_EQ(lib.createEgg(&handle_, &EggHandle::OnEvent, this), 1u);
}

// The archive is closed before the handle is destroyed; destroyEgg takes the handle's address.
EggHandle::~EggHandle() {
  if (handle_ == nullptr) return;
  EggLibrary().closeArchive(handle_);
  EggLibrary().destroyEgg(&handle_);
}

// Clearing the cached names makes a later ExtractAllTo list the newly opened archive instead of
// reusing the previous one's names.
uint32_t EggHandle::Open(const std::filesystem::path& archive) {
  names_.clear();
  return EggLibrary().openArchive(handle_, ToUtf16(archive.string()).c_str());
}

uint32_t EggHandle::Close() { return EggLibrary().closeArchive(handle_); }

// Reads the count first, then each header into a zero-initialised record; entries keep the
// library's index order, which the callback's index relies on.
std::vector<EggEntryInfo> EggHandle::List() {
  std::vector<EggEntryInfo> entries;
  uint32_t count = 0;
  EXPECT_EQ(EggLibrary().getFileCount(handle_, &count), 1u);
  for (uint32_t i = 0; i < count; ++i) {
    EggFileHeader header{};
    EXPECT_EQ(EggLibrary().getFileHeader(handle_, i, &header), 1u) << "entry " << i;
    EggEntryInfo info;
    info.name = FromUtf16(header.fileName);
    info.comment = FromUtf16(header.comment);
    info.packedSize = header.packedSize;
    info.unpackedSize = header.unpackedSize;
    info.attribute = header.attribute;
    info.crc = header.crc;
    info.method = header.method;
    info.lastModified = header.lastModified;
    info.encrypted = header.encrypted;
    entries.push_back(info);
  }
  // The cache is replaced only after every header was read, in the same order, so names_[i] is
  // entry i's name.
  names_.clear();
  for (const auto& e : entries) names_.push_back(e.name);
  return entries;
}

uint32_t EggHandle::Extract() { return EggLibrary().extract(handle_); }
uint32_t EggHandle::Test() { return EggLibrary().test(handle_); }

// Flags start with every bit set, so a missing or failing query returns all bits rather than 0,
// which would read as an undamaged archive.
uint32_t EggHandle::Damage() {
  const auto query = EggLibrary().getArchiveDamage;
  uint32_t flags = 0xFFFFFFFFu;
  if (query == nullptr) {
    ADD_FAILURE() << "the library cannot say whether the archive is damaged";
  } else {
    EXPECT_EQ(query(handle_, &flags), 1u) << "no archive open";
  }
  return flags;
}

void EggHandle::ExtractAllTo(const std::filesystem::path& destination) {
  if (names_.empty()) List();
  outputPath = [this, destination](uint32_t index) -> std::optional<std::string> {
    return (destination / names_.at(index)).string();
  };
}

uint32_t EggHandle::OnEvent(void* user, uint32_t message, EggCallbackData* data) {
  return static_cast<EggHandle*>(user)->Handle(message, data);
}

// Every message is recorded, unknown ones too; the answer is 1 unless a question is declined with
// 2.
uint32_t EggHandle::Handle(uint32_t message, EggCallbackData* data) {
  EggEvent event{message, data->index, 0};
  uint32_t answer = 1;
  // Truncates to textCapacity - 1 UTF-16 units so the terminator fits: with capacity 4, "abcdef"
  // is written as "abc" and a null.
  const auto writeText = [data](const std::string& utf8) {
    const std::u16string text = ToUtf16(utf8);
    const size_t n = std::min<size_t>(text.size(), data->textCapacity - 1);
    std::copy_n(text.begin(), n, data->text);
    data->text[n] = u'\0';
  };
  switch (message) {
    // No outputPath, or one that answers nullopt, declines with 2 and the entry is skipped.
    case EGG_EVENT_OUTPUT_PATH: {
      const auto path = outputPath ? outputPath(data->index) : std::nullopt;
      if (path) {
        writeText(*path);
      } else {
        answer = 2;
      }
      break;
    }
    case EGG_EVENT_QUERY_PASSWORD:
      if (passwords.empty()) {
        answer = 2;
      } else {
        // The n-th question gets passwords[n], clamped to the last: with two passwords, questions
        // 0, 1 and 2 get the first, second and second.
        const size_t at = std::min<size_t>(static_cast<size_t>(passwordQuestions), passwords.size() - 1);
        writeText(passwords[at]);
      }
      // Counted even when declined, so passwordQuestions tells how often the library asked.
      ++passwordQuestions;
      break;
    case EGG_EVENT_ENTRY_FINISH:
      event.result = data->result;
      break;
    default:
      break;
  }
  events.push_back(event);
  return answer;
}

// Reads 1 MiB at a time; crc32(0, nullptr, 0) yields the starting value, and a file that cannot be
// opened reports size 0 and CRC 0.
FileDigest DigestFile(const std::filesystem::path& file) {
  FileDigest digest;
  std::ifstream in(file, std::ios::binary);
  std::string chunk(1 << 20, '\0');
  uLong crc = crc32(0, nullptr, 0);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The final short read sets the stream's failure state but gcount still holds the bytes read,
    // so they are counted before the loop ends.
    const auto n = static_cast<size_t>(in.gcount());
    if (n == 0) break;
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(chunk.data()), n);
    digest.size += n;
  }
  digest.crc = static_cast<uint32_t>(crc);
  return digest;
}

// The error_code overloads stop the walk quietly on a missing root or an unreadable folder,
// returning whatever was found before.
std::vector<std::filesystem::path> LeftoverPartFiles(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() == ".part") found.push_back(it->path());
  }
  return found;
}

}  // namespace velmor::test
