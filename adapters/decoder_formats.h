#pragma once
// Joins the decoder libraries to the engine: a row in the DLL-format table for each decoder
// that loaded with every entry point, and its format class in the engine's format registry,
// after 7z.so's formats, in the order EGG/ALZ, ACE, LZX.
#include <filesystem>
#include <string>

#include "adapters/dll_zip.h"
#include "engine/format_registry.h"

namespace velmor::adapters {

// Which decoders loaded.
struct LoadedDecoders {
  bool ace = false;
  bool lzx = false;
  bool egg = false;
};

// Appends the table rows of the decoders that loaded (ACE, LZX, EGG, in this order), then
// registers each format class (EGG/ALZ, ACE, LZX, in this order) whose class identifier has a
// row in the table. A class already in the registry is not registered again.
void RegisterDecoderFormatsInto(engine::TJclCompressionArchiveFormats& registry, TDllFormatTable& table,
                                const LoadedDecoders& loaded);

// Loads the decoders from the folder, each only by its full path there; answers which loaded.
LoadedDecoders LoadDecoders(const std::filesystem::path& folder);

// Start-up: loads UNACEV2.so, Unlzx.wcx (plug-in slot 0) and UnEGG32.so from the program's own
// folder and registers what loaded into the process-wide table and registry, once per process.
// aceRequestPassword is what the ACE adapter offers when the decoder asks for a password that
// the archive's own password did not satisfy; it is updated on every call and never logged.
void RegisterDecoderFormats(const std::string& aceRequestPassword);

}  // namespace velmor::adapters
