#pragma once
// Names of a split archive's volumes: N.ext is written as N.001.ext, N.002.ext, ... and a new
// set must not share a single name with files already there.
#include <string>

namespace velmor::app {

// N.ext -> N.%.3d.ext (the pattern the engine expands into the volume names).
std::string VolumePattern(const std::string& path);

// Whether a file named like a volume of the set N.ext (N.001.ext, N.0042.ext: three or more
// digits) exists in N.ext's folder.
bool AnyVolumeExists(const std::string& path);

// The first of path, folder/N(2).ext, folder/N(3).ext, ... at which neither the name itself
// nor any volume of its set exists. The volume count is known only after writing, so every
// number counts as taken.
std::string FreeVolumeSetName(const std::string& path);

}  // namespace velmor::app
