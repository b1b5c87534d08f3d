/*
 * Registers the ACE, LZX and EGG archive decoders with the engine. LoadDecoders tries each decoder
 * library in a folder. For each that loaded, a row naming its reader factory goes into the DLL
 * format table. Each decompress-archive class is then registered, but only when its row is in the
 * table and its class ID is not already registered, with factories that reach the decoder back
 * through the table. RegisterDecoderFormats updates the ACE fallback password on every call, but
 * loads and registers only once per process.
 */
#include "adapters/decoder_formats.h"

#include <memory>
#include <mutex>
#include <sstream>

#include "adapters/ace/ace_decoder.h"
#include "adapters/egg/egg_decoder.h"
#include "adapters/jcl_compression_ex.h"
#include "adapters/lzx/plugin_slots.h"
#include "adapters/ace/un_ace.h"
#include "adapters/egg/un_egg.h"
#include "adapters/lzx/un_plugin.h"
#include "common/platform_folders.h"
#include "common/text_utf.h"

namespace velmor::adapters {

using namespace velmor::engine;

namespace {

TDllArcInfo AceRow() {
  TDllArcInfo row;
  row.Name = L"ACE Archive";
  row.Ext = L"*.ace";
  row.ClassID = kAceClassID;
  row.KeepName = true;
  row.CreateInArchive = &CreateAceInArchive;
  return row;
}

TDllArcInfo LzxRow() {
  TDllArcInfo row;
  row.Name = L"(AMIGA) LZX archive";
  row.Ext = L"*.lzx";
  row.ClassID = kLzxClassID;
  row.KeepName = true;
  row.CreateInArchive = &CreatePluginInArchive;
  return row;
}

TDllArcInfo EggRow() {
  TDllArcInfo row;
  row.Name = L"AlZip archive";
  row.Ext = L"*.alz;*.egg";
  row.ClassID = kEggClassID;
  row.KeepName = true;
  row.CreateInArchive = &CreateEggInArchive;
  return row;
}

// "*.alz;*.egg" -> {"alz", "egg"}
std::vector<std::string> ExtensionsOf(const std::string& masks) {
  std::vector<std::string> out;
  std::istringstream in(masks);
  std::string mask;
  while (std::getline(in, mask, ';')) {
    // Only a leading "*." is stripped, and empty masks are dropped. Example: "*.ACE;;x" gives
    // {"ace", "x"}.
    if (mask.rfind("*.", 0) == 0) mask.erase(0, 2);
    if (!mask.empty()) out.push_back(common::AsciiLower(mask));
  }
  return out;
}

// A linear scan over the registered decompress formats.
bool Registered(const TJclCompressionArchiveFormats& registry, const GUID& classID) {
  for (size_t i = 0; i < registry.GetDecompressFormatCount(); ++i) {
    if (registry.GetDecompressFormat(i).ClassID == classID) return true;
  }
  return false;
}

template <class FormatClass>
void RegisterClass(TJclCompressionArchiveFormats& registry, const TDllFormatTable& table) {
  // A class is skipped when its decoder did not load (no row) or its ID is already registered, so
  // a repeat call adds nothing twice.
  if (!table.FindRow(FormatClass::kClassID, nullptr) || Registered(registry, FormatClass::kClassID)) return;
  TJclCompressionArchiveFormat format;
  format.Name = FormatClass::kFormatName;
  format.DisplayName = FormatClass::kArchiveName;
  format.Extensions = ExtensionsOf(FormatClass::kArchiveExtensions);
  format.ClassID = FormatClass::kClassID;
  format.CanUpdate = false;
  format.KeepName = true;
  // Both factories capture the table by pointer, so the table must outlive the registered format.
  const TDllFormatTable* rows = &table;
  format.CreateInArchive = [rows](TJclCompressionArchive& owner) {
    ComPtr<IInArchive> reader;
    rows->CreateObject(FormatClass::kClassID, owner, reader.Receive());
    return reader;
  };
  format.CreateDecompressArchive = [rows](const TJclCompressionArchiveFormat& f, const std::string& name,
                                          uint64_t size, bool mask) -> std::unique_ptr<TJclDecompressArchive> {
    return std::make_unique<FormatClass>(f, name, size, mask, *rows);
  };
  registry.RegisterFormat(std::move(format));
}

}  // namespace

void RegisterDecoderFormatsInto(TJclCompressionArchiveFormats& registry, TDllFormatTable& table,
                                const LoadedDecoders& loaded) {
  // Rows come first because RegisterClass registers only classes whose row exists.
  if (loaded.ace) table.RegisterDllFormat(AceRow());
  if (loaded.lzx) table.RegisterDllFormat(LzxRow());
  if (loaded.egg) table.RegisterDllFormat(EggRow());
  RegisterClass<TDLLEggDecompressArchive>(registry, table);
  RegisterClass<TDLLACEDecompressArchive>(registry, table);
  RegisterClass<TDLLLZXDecompressArchive>(registry, table);
}

LoadedDecoders LoadDecoders(const std::filesystem::path& folder) {
  LoadedDecoders loaded;
  loaded.ace = LoadAceDecoder(folder);
  // The LZX decoder loads as a plugin into slot 0.
  loaded.lzx = PluginSlots().LoadPlugin(0, folder, TPluginSlots::kLzxPlugin);
  loaded.egg = LoadEggDecoder(folder);
  return loaded;
}

void RegisterDecoderFormats(const std::string& aceRequestPassword) {
  SetAceRequestPassword(aceRequestPassword);
  // call_once keeps concurrent or repeated callers from loading and registering twice, while the
  // password above is still updated on every call.
  static std::once_flag once;
  std::call_once(once, [] {
    // The registry is filled from 7z.so on first use, so these come after its formats.
    TJclCompressionArchiveFormats& registry = TJclCompressionArchiveFormats::Instance();
    // Decoder libraries are looked for in the program's own folder.
    RegisterDecoderFormatsInto(registry, DllFormats(), LoadDecoders(common::ProgramDir()));
  });
}

}  // namespace velmor::adapters
