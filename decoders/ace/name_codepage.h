#pragma once
// ACE stores names and comments in the OEM code page of the machine that made the
// archive. The library hands out text in the system's ANSI code page, UTF-8 on Linux.
#include <string>
#include <string_view>

namespace velmor::ace {

// Text that is already valid UTF-8 (plain ASCII in practice) stays as it is. Otherwise it
// is read as CP949, the OEM code page of Korean Windows where most of our users' archives
// come from, and when it is not valid CP949 either, as CP437, the OEM page of Western
// DOS and Windows, which maps every byte.
std::string OemToUtf8(std::string_view stored);

}  // namespace velmor::ace
