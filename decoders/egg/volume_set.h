#pragma once
// Finding the volumes of a split archive and laying them out as one stream.
#include <filesystem>
#include <memory>

#include "byte_source.h"

namespace velmor::egg {

// Opens the archive that path belongs to, with all of its volumes that can be found.
// A single-volume archive is one segment. Throws DecodeError(TypeMismatch) for a file that
// is neither kind and DecodeError(Io) when the file cannot be read.
std::unique_ptr<VolumeSource> OpenVolumeSet(const std::filesystem::path& path);

// ALZ: name.alz, name.a00 ... name.a99, name.b00 ...; every volume but the first starts with
// an 8-byte header, every volume but the last ends with a 16-byte trailer ending in
// "CLZ\3". The stream is the first volume without its trailer, then each further volume
// without header and trailer, the last one keeping its trailer. Starting from a later
// volume finds name.alz first. A missing volume ends the stream there.
std::unique_ptr<VolumeSource> OpenAlzVolumes(const std::filesystem::path& path);

// EGG: each volume has a header ID and names its neighbours' IDs; they are found by name
// (name.volN.egg) and, failing that, by reading the IDs of the .egg files in the folder.
// The stream is the first volume whole, then the data after each further volume's header.
std::unique_ptr<VolumeSource> OpenEggVolumes(const std::filesystem::path& path);

// The file name of ALZ volume number index (0 = the .alz itself), upper case when upper.
std::string AlzVolumeExtension(unsigned index, bool upper);

}  // namespace velmor::egg
