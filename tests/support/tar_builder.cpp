#include "support/tar_builder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace velmor::test {
namespace {

// width - 1 octal digits and a NUL; a value too large for the field keeps its low digits.
void PutOctal(char* field, size_t width, unsigned long long value) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%0*llo", static_cast<int>(width - 1), value);
  const size_t length = static_cast<size_t>(n);
  std::memcpy(field, digits + (length - (width - 1)), width - 1);
  field[width - 1] = '\0';
}

// A pax extended header's record carrying a name too long for the 100-byte field.
std::string PaxPathRecord(const std::string& name) {
  const std::string body = " path=" + name + "\n";
  // The record's length counts its own decimal digits.
  size_t length = body.size() + 1;
  while (std::to_string(length).size() + body.size() != length) ++length;
  return std::to_string(length) + body;
}

void AppendEntry(std::string& out, const TarEntrySpec& e) {
  const bool hasData = e.type == '0' || e.type == 'x';
  char h[512];
  std::memset(h, 0, sizeof h);
  std::strncpy(h, e.name.c_str(), 99);
  PutOctal(h + 100, 8, e.mode);
  PutOctal(h + 108, 8, 0);
  PutOctal(h + 116, 8, 0);
  PutOctal(h + 124, 12, hasData ? e.data.size() : 0);
  PutOctal(h + 136, 12, 1715941800);  // 2024-05-17
  h[156] = e.type;
  std::strncpy(h + 157, e.linkName.c_str(), 99);
  std::memcpy(h + 257, "ustar", 6);
  std::memcpy(h + 263, "00", 2);
  std::memset(h + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  std::snprintf(h + 148, 8, "%06o", sum);
  out.append(h, sizeof h);
  if (hasData) {
    out += e.data;
    out.append((512 - e.data.size() % 512) % 512, '\0');
  }
}

}  // namespace

std::string BuildTar(const std::vector<TarEntrySpec>& entries) {
  std::string out;
  for (const auto& e : entries) {
    if (e.name.size() > 99) AppendEntry(out, TarEntrySpec{"PaxHeader", PaxPathRecord(e.name), 'x'});
    AppendEntry(out, e);
  }
  out.append(1024, '\0');
  return out;
}

}  // namespace velmor::test
