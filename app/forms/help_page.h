#pragma once
// Which help page the Help command opens: the program's own path with ".html" (Korean, the
// interface's source language), or a page for the interface language beside it
// ("Velmor.en-US.html"). Languages without a page of their own get the English one.
#include <filesystem>
#include <string>

namespace velmor::forms {

// The help page for languageCode ("ko-KR", "en-US", ...; "_" counts as "-") beside program, of
// those that exist: "<program>.<code>.html" for a language other than Korean, then
// "<program>.en-US.html" for it, then "<program>.html". Empty when none exists.
std::filesystem::path HelpPagePath(const std::filesystem::path& program, const std::string& languageCode);

}  // namespace velmor::forms
