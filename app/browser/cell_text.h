#pragma once
// Texts of the list's cells and of the status bar's size panel. Pure functions of numbers and
// entry paths; the window only places the results.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::browser {

// The separator between thousands when the locale gives none.
inline constexpr std::string_view kDefaultThousandsSeparator = ",";

// A size with the pattern "#,##0": digits grouped by thousands, no decimals ("1,234,567",
// "-1,234", "0"). The separator is the locale's, passed by the caller.
std::string FormatThousands(int64_t value, std::string_view separator = kDefaultThousandsSeparator);

// Compression ratio in percent: (uncompressed - packed) * 100 / uncompressed in 64-bit signed
// arithmetic, truncated toward zero; 0 when either size is 0. Negative when the packed size is
// the larger (1000 and 1200 give -20). Overflow wraps as two's-complement arithmetic does.
int64_t RatioPercent(int64_t uncompressed, int64_t packed);

// RatioPercent followed by "%".
std::string RatioText(int64_t uncompressed, int64_t packed);

// "True" or "False", never translated.
std::string_view EncryptedText(bool encrypted);

// The folder part of an entry path: everything before the last "/" ("docs/img" for
// "docs/img/a.png"), empty when the path has no "/".
std::string_view FolderPartOf(std::string_view entryPath);

// An entry name as the window shows it: every hidden control (C0 and C1 controls, DEL, the
// line separators, the bidirectional marks) as "<U+XXXX>", so a line feed reads "<U+000A>".
// Plain text rather than the control pictures of U+2400..U+2426, which the usual fonts
// (DejaVu, Noto CJK, Nanum) lack and would draw as empty boxes. Only for showing: the name on
// disk is the stored name, decided by the path-safety rules.
std::string VisibleName(std::string_view name);

// The CRC as exactly eight upper-case hexadecimal digits; empty when the entry has none.
std::string CrcText(bool hasCrc, uint32_t crc);

// The short size text: "B", "KB", "MB", "GB" by powers of 1024 with truncating division and
// no space (1023B, 1KB for 1536, 4MB for 5000000, 5GB). Values below 1024, negative ones
// included, stay in bytes ("-5B").
std::string SizeToText(int64_t bytes);

// The size panel of the status bar: SizeToText followed by four spaces.
std::string SizePanelText(int64_t bytes);

}  // namespace velmor::browser
